// Runs array utilities in-process over files in a temporary directory, as a run of the program
// would: the units are bound by the file names given in order of first use, a run that ends is
// caught, every unit is closed, and the files are read back for byte comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "io/io.h"
#include "tests/support/scratch_run.h"
#include "util/util.h"
#include "util/work_array.h"

namespace kestrun::testing {

// Listing records as they stand in a disk file: each record followed by CR LF.
inline std::string records(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}
inline std::string records(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }
inline std::string repeat(char c, std::size_t n) { return std::string(n, c); }
// Text right-justified in `w` columns, as a field of a formatted record.
inline std::string right(const std::string& text, std::size_t w) {
  return text.size() >= w ? text : blanks(w - text.size()) + text;
}

class UtilRun : public ::testing::Test {
 protected:
  void TearDown() override { io_close_all(); }

  std::string path(const std::string& name) const { return dir_ / name; }
  void write_file(const std::string& name, const std::string& bytes) const {
    test_support::write_file(path(name), bytes);
  }
  std::string read_file(const std::string& name) const { return test_support::read_file(path(name)); }

  // Runs `body` with the files `names` (in the directory) as the command-line arguments. Returns
  // the exit status of a run that ended, or -1 when the body returned. Standard error is kept in
  // err_text().
  int run(const std::vector<std::string>& names, const std::function<void()>& body) {
    std::vector<std::string> arguments;
    for (const std::string& n : names) arguments.push_back(path(n));
    test_support::ScratchConsole console;
    io_start(arguments, console.console());
    const int status = test_support::run_catching(body);
    io_close_all();
    err_ = console.err();
    out_ = console.out();
    return status;
  }

  const std::string& err_text() const { return err_; }
  const std::string& out_text() const { return out_; }

 private:
  test_support::ScratchDir dir_;
  std::string err_;
  std::string out_;
};

// Storage for a small array, seen through the views the utilities take.
struct Storage {
  std::vector<std::uint32_t> words;
  explicit Storage(std::size_t n, std::uint32_t fill = 0) : words(n, fill) {}
  RealView reals() { return RealView(words.data(), static_cast<std::int64_t>(words.size())); }
  IntView ints() { return IntView(words.data(), static_cast<std::int64_t>(words.size())); }
  std::vector<float> real_values() const {
    std::vector<float> v(words.size());
    std::memcpy(v.data(), words.data(), 4 * words.size());
    return v;
  }
  std::vector<std::int32_t> int_values() const {
    std::vector<std::int32_t> v(words.size());
    std::memcpy(v.data(), words.data(), 4 * words.size());
    return v;
  }
};

// Little-endian images of the values of an unformatted record.
inline std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string le32(std::int32_t v) { return le32(static_cast<std::uint32_t>(v)); }
inline std::string le32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return le32(bits);
}
inline std::string byte(unsigned v) { return std::string(1, static_cast<char>(v)); }

}  // namespace kestrun::testing
