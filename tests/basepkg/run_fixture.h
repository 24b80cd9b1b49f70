// A test fixture that runs routines of the program in-process on files of its own: input files
// are written into a fresh directory, the I/O layer is started with their names as the
// command-line arguments (in the order in which the run first uses each unit), and the files
// that the run writes are read back once every unit is closed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/io.h"
#include "tests/support/scratch_run.h"

namespace kestrun::bas_test {

class RunFixture : public ::testing::Test {
 protected:
  void TearDown() override { io_close_all(); }

  std::string path(const std::string& name) const { return dir_ / name; }

  void write_file(const std::string& name, const std::string& contents) {
    test_support::write_file(path(name), contents);
  }

  // Starts the I/O layer with these files (names in this test's directory) as the arguments.
  void start(const std::vector<std::string>& names) {
    std::vector<std::string> arguments;
    for (const std::string& name : names) arguments.push_back(path(name));
    io_start(arguments, console_);
  }

  // Runs `body`, returning the exit status of the run's end, or -1 when the body returns.
  template <class Body>
  int run(Body body) {
    return test_support::run_catching(body);
  }

  std::string bytes(const std::string& name) {
    io_close_all();
    return test_support::read_file(path(name));
  }

  // The records of a formatted file, each without its CR LF.
  std::vector<std::string> lines(const std::string& name) {
    const std::string text = bytes(name);
    std::vector<std::string> records;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        records.push_back(text.substr(at));
        break;
      }
      records.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return records;
  }

  std::string out_text() { return scratch_.out(); }
  std::string err_text() { return scratch_.err(); }

  test_support::ScratchDir dir_;
  test_support::ScratchConsole scratch_;
  const Console& console_ = scratch_.console();
};

// n blanks, and a character repeated n times: the X and repeat counts of the formats.
inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
inline std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Lines first .. first + count - 1 (from 1) of a listing, or fewer when it ends before.
inline std::vector<std::string> slice(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
  std::vector<std::string> part;
  for (std::size_t i = first; i < first + count && i <= lines.size(); ++i) part.push_back(lines[i - 1]);
  return part;
}

}  // namespace kestrun::bas_test
