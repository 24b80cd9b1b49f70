// A scratch directory, whole-file reads and writes, scratch console streams, and a run of the
// program's routines that catches the run's end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/io.h"

namespace kestrun::test_support {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Everything written to a scratch stream so far.
inline std::string read_stream(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  return text;
}

// A fresh directory, removed with its files when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrun-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Console streams of the I/O layer in scratch files: standard input holds `input`.
class ScratchConsole {
 public:
  explicit ScratchConsole(const std::string& input = "") {
    console_.in = std::tmpfile();
    console_.out = std::tmpfile();
    console_.err = std::tmpfile();
    if (!console_.in || !console_.out || !console_.err) throw std::runtime_error("cannot make scratch console streams");
    reset(input);
  }
  ~ScratchConsole() {
    for (std::FILE* f : {console_.in, console_.out, console_.err})
      if (f) std::fclose(f);
  }
  ScratchConsole(const ScratchConsole&) = delete;
  ScratchConsole& operator=(const ScratchConsole&) = delete;

  // Empties the three streams (they stay the same streams, so an I/O layer started on them may
  // go on using them) and puts `input` on standard input.
  void reset(const std::string& input = "") {
    for (std::FILE* f : {console_.in, console_.out, console_.err}) {
      std::fflush(f);
      if (::ftruncate(::fileno(f), 0) != 0) throw std::runtime_error("cannot empty a scratch console stream");
      std::rewind(f);
    }
    std::fwrite(input.data(), 1, input.size(), console_.in);
    std::rewind(console_.in);
  }

  const Console& console() const { return console_; }
  std::string out() const { return read_stream(console_.out); }
  std::string err() const { return read_stream(console_.err); }

 private:
  Console console_;
};

// Runs `body`; returns the exit status of the run's end, or -1 when the body returns.
template <class Body>
int run_catching(Body&& body) {
  try {
    body();
  } catch (const RunEnd& end) {
    return end.status;
  }
  return -1;
}

}  // namespace kestrun::test_support
