// String-backed record sink and source for the format engine's tests, and a value type that
// builds the item of one value of any kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/format.h"

namespace kestrun::test_support {

class StringSink : public RecordSink {
 public:
  void put_record(std::string_view record, bool line_end) override {
    records.emplace_back(record);
    line_ends.push_back(line_end);
  }
  std::vector<std::string> records;
  std::vector<bool> line_ends;
};

// Hands out the given records in order; past the last it raises the end-of-file error, as a unit
// does.
class StringSource : public RecordSource {
 public:
  explicit StringSource(std::vector<std::string> lines) : records(std::move(lines)) {}
  std::string_view next_record() override {
    if (next >= records.size()) throw EditError{6501};
    return records[next++];
  }
  void end_statement(std::size_t used, bool keep) override {
    consumed = used;
    keep_rest = keep;
    ++statements;
  }
  std::vector<std::string> records;
  std::size_t next = 0;
  std::size_t consumed = 0;
  bool keep_rest = false;
  int statements = 0;
};

// One value of any of the item kinds, with storage of its own.
struct Value {
  ItemKind kind;
  std::int32_t i = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Item item() {
    switch (kind) {
      case ItemKind::Int32: return kestrun::item(i);
      case ItemKind::Real32: return kestrun::item(f);
      case ItemKind::Real64: return kestrun::item(d);
      case ItemKind::Chars: break;
    }
    return chars(s.data(), static_cast<std::int32_t>(s.size()));
  }
};
inline Value int32(std::int32_t v) { return {ItemKind::Int32, v, 0, 0, {}}; }
inline Value real32(float v) { return {ItemKind::Real32, 0, v, 0, {}}; }
inline Value real64(double v) { return {ItemKind::Real64, 0, 0, v, {}}; }
inline Value text(std::string v) { return {ItemKind::Chars, 0, 0, 0, std::move(v)}; }
// A 32-bit integer word that holds four characters, first character first.
inline Value word(const char (&four)[5]) {
  Value v{ItemKind::Int32, 0, 0, 0, {}};
  std::memcpy(&v.i, four, 4);
  return v;
}

// The records that a runtime format writes with the items.
inline std::vector<std::string> write_records(std::string_view format, std::vector<Item> items) {
  StringSink sink;
  format_write(Format::runtime(format), items, sink);
  return sink.records;
}

// The error number that `run` throws, or 0 when it throws none.
inline int error_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const EditError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace kestrun::test_support
