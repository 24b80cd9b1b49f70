// End-to-end runs of whole models through the real programs.
//
// Every folder under tests/e2e/models/ is one model:
//   args      the command-line arguments, one per line (an empty line is an empty argument);
//   program   optional: kestrun (the default) or kestrun40;
//   stdin     optional: fed to standard input (else standard input is empty);
//   status    optional: the expected exit status (default 0);
//   expected/ every file there must equal, byte for byte, the file of the same name that the run
//             leaves in its directory; expected/.stdout and expected/.stderr, when present, are
//             compared with the process's standard output and error. expected/.stderr-prefix
//             stands for a fatal report whose last line (the message after "- ") is worded by
//             the program: standard error must start with these bytes and go on with exactly one
//             non-empty line ended by CR LF.
// Everything else in the folder is copied into a fresh directory in which the program runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_run.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

const fs::path kModelsDir = fs::path(KESTRUN_SOURCE_DIR) / "tests" / "e2e" / "models";
constexpr int kTimeoutSeconds = 60;                 // a run that waits at a prompt never ends
constexpr std::size_t kMaxCapture = 64u << 20;      // nor should it flood a console stream

// Whole files, by path.
std::string read_file(const fs::path& path) { return test_support::read_file(path.string()); }

std::string trimmed(std::string text) {
  auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

// One argument per line; a CR before the LF is not part of the argument.
std::vector<std::string> read_args(const fs::path& path) {
  std::string text = read_file(path);
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    args.push_back(line);
    start = end + 1;
  }
  return args;
}

std::vector<std::string> model_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kModelsDir, ec)) {
    if (entry.is_directory() && fs::exists(entry.path() / "args")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A byte string as it reads in a test log: CR as \r, other control bytes in hex.
std::string shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string hex_window(const std::string& bytes, std::size_t offset) {
  std::size_t first = offset < 8 ? 0 : offset - 8;
  std::size_t last = std::min(bytes.size(), offset + 8);
  std::string out;
  for (std::size_t i = first; i < last; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, i == offset ? "[%02X]" : " %02X ", static_cast<unsigned char>(bytes[i]));
    out += hex;
  }
  return out;
}

// The line (through its LF) that begins at `line_start` and holds `offset`; a long line (a
// binary file has few LFs) is cut to a window around the offset.
std::string line_at(const std::string& bytes, std::size_t line_start, std::size_t offset) {
  if (line_start >= bytes.size()) return "";
  std::size_t end = bytes.find('\n', line_start);
  end = end == std::string::npos ? bytes.size() : end + 1;
  if (end - line_start <= 200) return shown(bytes.substr(line_start, end - line_start));
  constexpr std::size_t kWindow = 60;
  std::size_t first = offset > line_start + kWindow ? offset - kWindow : line_start;
  std::size_t last = std::min(end, std::max(offset, first) + kWindow);
  return (first > line_start ? "..." : "") + shown(bytes.substr(first, last - first)) + (last < end ? "..." : "");
}

// Empty when equal; otherwise where and how the two first differ.
std::string difference(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::size_t offset = 0;
  while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset]) ++offset;
  std::size_t line_start = 0;  // just after the last LF before the difference (common to both)
  if (offset > 0) {
    std::size_t lf = expected.rfind('\n', offset - 1);
    line_start = lf == std::string::npos ? 0 : lf + 1;
  }
  std::size_t line_no = 1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + line_start, '\n'));
  std::ostringstream msg;
  msg << what << ": first difference at byte offset " << offset << ", line " << line_no << " (expected "
      << expected.size() << " bytes, got " << actual.size() << ")\n";
  msg << "  expected: " << (line_start < expected.size() ? "\"" + line_at(expected, line_start, offset) + "\"" : "<end of file>")
      << "\n";
  msg << "  actual:   " << (line_start < actual.size() ? "\"" + line_at(actual, line_start, offset) + "\"" : "<end of file>")
      << "\n";
  msg << "  bytes expected:" << hex_window(expected, offset) << "\n";
  msg << "  bytes actual:  " << hex_window(actual, offset) << "\n";
  return msg.str();
}

struct RunResult {
  bool started = false;
  bool timed_out = false;
  int wait_status = 0;
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `dir`, feeding `input` to standard input; standard output and
// error are collected through pipes.
RunResult run_program(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
                      const std::string& input) {
  RunResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return result;

  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string dir_text = dir.string();

  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    if (chdir(dir_text.c_str()) != 0) _exit(126);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  result.started = true;
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);

  int in_fd = in_pipe[1];
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  while (out_fd >= 0 || err_fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || result.out.size() + result.err.size() > kMaxCapture) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, n, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t k = write(in_fd, input.data() + written, input.size() - written);
        if (k > 0) written += static_cast<std::size_t>(k);
        if (k < 0 && errno != EAGAIN) written = input.size();
        if (written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
      if (k > 0) {
        sink.append(buffer, static_cast<std::size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  while (waitpid(pid, &result.wait_status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// A fatal report whose message line the program words: the fixed bytes, then one line.
std::string report_difference(const std::string& prefix, const std::string& actual) {
  std::string head = actual.substr(0, std::min(prefix.size(), actual.size()));
  if (head != prefix || actual.size() < prefix.size()) return difference("standard error (fixed part)", prefix, head);
  std::string rest = actual.substr(prefix.size());
  bool one_line = rest.size() > 2 && rest.compare(rest.size() - 2, 2, "\r\n") == 0 &&
                  rest.find_first_of("\r\n") == rest.size() - 2;
  if (one_line) return "";
  return "standard error: after \"" + shown(prefix) + "\" expected one message line ended by CR LF, got \"" +
         shown(rest) + "\"\n";
}

class E2e : public ::testing::TestWithParam<std::string> {};

TEST_P(E2e, Run) {
  const fs::path model = kModelsDir / GetParam();
  std::string program_name = fs::exists(model / "program") ? trimmed(read_file(model / "program")) : "kestrun";
  ASSERT_TRUE(program_name == "kestrun" || program_name == "kestrun40") << "unknown program " << program_name;
  const fs::path program = fs::path(KESTRUN_BIN_DIR) / program_name;
  if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
  int expected_status = fs::exists(model / "status") ? std::atoi(trimmed(read_file(model / "status")).c_str()) : 0;
  std::string input = fs::exists(model / "stdin") ? read_file(model / "stdin") : "";
  std::vector<std::string> args = read_args(model / "args");

  std::string dir_template = (fs::temp_directory_path() / ("kestrun-e2e-" + GetParam() + "-XXXXXX")).string();
  ASSERT_NE(mkdtemp(dir_template.data()), nullptr) << "cannot make a run directory";
  const fs::path dir = dir_template;
  for (const auto& entry : fs::directory_iterator(model)) {
    if (entry.path().filename() == "expected") continue;
    fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::recursive);
  }

  RunResult run = run_program(program, args, dir, input);
  ASSERT_TRUE(run.started) << "cannot start " << program;
  std::string failures;
  if (run.timed_out) failures += "the run did not end within " + std::to_string(kTimeoutSeconds) + " s\n";
  if (WIFSIGNALED(run.wait_status)) {
    failures += "the run was ended by signal " + std::to_string(WTERMSIG(run.wait_status)) + "\n";
  } else if (WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != expected_status) {
    failures += "exit status " + std::to_string(WEXITSTATUS(run.wait_status)) + ", expected " +
                std::to_string(expected_status) + "\n";
  }

  const fs::path expected_dir = model / "expected";
  std::vector<fs::path> expected_files;
  for (const auto& entry : fs::directory_iterator(expected_dir)) expected_files.push_back(entry.path());
  std::sort(expected_files.begin(), expected_files.end());
  for (const auto& path : expected_files) {
    const std::string name = path.filename().string();
    const std::string expected = read_file(path);
    if (name == ".stdout") {
      failures += difference("standard output", expected, run.out);
    } else if (name == ".stderr") {
      failures += difference("standard error", expected, run.err);
    } else if (name == ".stderr-prefix") {
      failures += report_difference(expected, run.err);
    } else if (!fs::exists(dir / name)) {
      failures += name + ": not written by the run\n";
    } else {
      failures += difference(name, expected, read_file(dir / name));
    }
  }

  if (failures.empty()) {
    fs::remove_all(dir);
  } else {
    ADD_FAILURE() << "model " << GetParam() << " (" << program_name << ", run directory kept: " << dir.string()
                  << ")\n"
                  << failures << (run.err.empty() || fs::exists(expected_dir / ".stderr") ? "" : "standard error: \"" + shown(run.err) + "\"\n");
  }
}

std::string param_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Models, E2e, ::testing::ValuesIn(model_names()), param_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2e);

}  // namespace
}  // namespace kestrun
