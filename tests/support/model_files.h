// What tests that run whole models read back: the records of an unformatted save file, the
// 32-bit reals of a record, and the figures of a listing's budget tables.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kestrun::test_support {

// The records of an unformatted save file: after the file mark, each record is a run of blocks
// (length byte, data, length byte; 81h means 128 bytes and more to come).
inline std::vector<std::string> save_records(const std::string& data) {
  std::vector<std::string> records;
  if (data.empty() || static_cast<unsigned char>(data[0]) != 0x4B) return records;
  std::size_t pos = 1;
  while (pos < data.size() && static_cast<unsigned char>(data[pos]) != 0x82) {
    std::string record;
    for (;;) {
      const unsigned length = static_cast<unsigned char>(data[pos]);
      const std::size_t size = length == 0x81 ? 128 : length;
      record += data.substr(pos + 1, size);
      pos += size + 2;
      if (length != 0x81) break;
    }
    records.push_back(record);
  }
  return records;
}

// The 32-bit reals of a record.
inline std::vector<float> reals_of(const std::string& record) {
  std::vector<float> values(record.size() / 4);
  std::memcpy(values.data(), record.data(), values.size() * 4);
  return values;
}

// Every "PERCENT DISCREPANCY =" figure of a listing (cumulative, then rate, per table).
inline std::vector<double> discrepancies(const std::string& listing) {
  std::vector<double> found;
  const std::string key = "PERCENT DISCREPANCY =";
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1))
    found.push_back(std::strtod(listing.c_str() + at + key.size(), nullptr));
  return found;
}

}  // namespace kestrun::test_support
