// A run of a test program as a separate process with its standard streams captured, the console
// texts that the I/O layer writes, and an in-process run of the layer on scratch console streams.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "io/io.h"
#include "tests/support/scratch_run.h"

namespace kestrun::test_support {


inline bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a test program in `dir` with `arguments`, the environment variables `env` added and
// `input` on its standard input.
inline ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& input, const std::string& dir) {
  std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  write_file(in_path, input);
  std::string program = std::string(KESTRUN_TOOLS_DIR) + "/" + tool;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::unsetenv("IOTOOL_OPS");
    ::unsetenv("IOTOOL_TAIL");
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  ToolRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

// iotool with the statement script `ops`.
inline ToolRun run_iotool(const std::string& dir, const std::vector<std::string>& arguments,
                          const std::string& ops, const std::string& input = "",
                          std::vector<std::pair<std::string, std::string>> env = {}) {
  env.emplace_back("IOTOOL_OPS", ops);
  return run_tool("iotool", arguments, env, input, dir);
}

inline std::string prompt_for(const std::string& unit) {
  return "File name missing or blank - please enter file name\r\nUNIT " + unit + "? ";
}

inline const std::string kStopMessage = "Stop - Program terminated.\r\n";

inline std::string report(const std::string& number, const std::string& word, const std::string& name,
                          const std::string& message) {
  return "\r\nrun-time error F" + number + ": " + word + "(" + name + ")\r\n- " + message + "\r\n";
}

// The layer run in this process on scratch console streams.
class InProcessRun {
 public:
  explicit InProcessRun(std::vector<std::string> arguments, const std::string& input = "") : console_(input) {
    io_start(std::move(arguments), console_.console());
  }
  // Closes every unit while the scratch streams stand, then hands the layer back to the
  // process's own console.
  ~InProcessRun() {
    io_close_all();
    io_start({});
  }
  // Runs `body`; returns the status of the run's end, or -1 when it did not end.
  int run(const std::function<void()>& body) { return run_catching(body); }
  std::string out() const { return console_.out(); }
  std::string err() const { return console_.err(); }

 private:
  ScratchConsole console_;
};

}  // namespace kestrun::test_support
