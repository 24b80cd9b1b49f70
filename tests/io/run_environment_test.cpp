// The real program run under faults of its environment: an input that is a pipe or a FIFO, a
// record that never ends (with and without a memory limit), a file-size limit, and standard
// streams closed when the run starts. Each run is a child process with its limits set before the
// program starts; an alarm ends a child that hangs, so a hang shows as a wrong status.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// A model of one layer of 6 rows and 4 columns with output control: heads printed and saved on
// unit 30 at every step, three steps (the run stops after the first, which does not converge).
// Its listing is a little over 4096 bytes, the heads being saved after its third 1024 bytes.
const std::string kBasic =
    "ENVIRONMENT FAULTS: ONE LAYER OF 6 ROWS AND 4 COLUMNS\n"
    "BASIC PACKAGE WITH OUTPUT CONTROL\n"
    "         1         6         4         1         4\n"
    "  0  0  0  0  0  0  0  0  0  0  0 22  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "         0         0\n"
    "         1         1(4I3)                        3\n"
    " -1  1  1  1\n"
    " -1  1  1  0\n"
    " -1  1  1  1\n"
    " -1  1  1  1\n"
    " -1  1  1  1\n"
    " -1  1  1  1\n"
    "    -999.0\n"
    "         1       1.0(4F6.1)                      4\n"
    " 100.0  99.5  99.0  98.5\n"
    " 100.0  99.4  98.8   0.0\n"
    " 100.0  99.3  98.6  97.9\n"
    " 100.0  99.2  98.4  97.6\n"
    " 100.0  99.1  98.2  97.3\n"
    " 100.0  99.0  98.0  97.0\n"
    "      30.0         3       1.2\n";
const std::string kOutputControl =
    "         4         0        30         0\n"
    "         0         1         1         0\n"
    "         1         0         1         0\n"
    "        -1         1         1         0\n"
    "        -1         1         1         0\n";
const std::vector<std::string> kArguments = {"model.lst", "basic.dat", "oc.dat", "heads.sav"};

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves more address space than any memory limit of these tests allows.
constexpr bool kMemoryLimitsWork = false;
#else
constexpr bool kMemoryLimitsWork = true;
#endif

constexpr unsigned kAlarmSeconds = 30;

enum class Stdin { Empty, Closed, Pipe, Zero };

struct Child {
  std::vector<std::string> arguments{};
  Stdin in = Stdin::Empty;
  std::string input{};         // the bytes of the pipe on standard input
  bool close_stdout = false;
  bool close_stderr = false;
  int resource = -1;           // a limit set in the child before the program starts
  rlim_t limit = 0;
  std::string fifo{};          // a FIFO in the directory that is fed `input` once the run opens it
};

// Runs the real program in `dir` as `child` says. Standard output and error are kept in files.
ToolRun run_kestrun(const std::string& dir, const Child& child) {
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  write_file(out_path, "");
  write_file(err_path, "");
  int pipe_ends[2] = {-1, -1};
  if (child.in == Stdin::Pipe) {
    // Small enough for the pipe's buffer: the pipe is filled and its writer closed before the run.
    EXPECT_LT(child.input.size(), 4096u);
    EXPECT_EQ(::pipe(pipe_ends), 0);
    EXPECT_EQ(::write(pipe_ends[1], child.input.data(), child.input.size()),
              static_cast<ssize_t>(child.input.size()));
    ::close(pipe_ends[1]);
  }
  if (!child.fifo.empty()) {
    EXPECT_EQ(::mkfifo((dir + "/" + child.fifo).c_str(), 0644), 0);
  }
  std::string program = std::string(KESTRUN_BIN_DIR) + "/kestrun";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    switch (child.in) {
      case Stdin::Empty: ::dup2(::open("/dev/null", O_RDONLY), 0); break;
      case Stdin::Closed: ::close(0); break;
      case Stdin::Pipe: ::dup2(pipe_ends[0], 0); ::close(pipe_ends[0]); break;
      case Stdin::Zero: ::dup2(::open("/dev/zero", O_RDONLY), 0); break;
    }
    int out = ::open(out_path.c_str(), O_WRONLY | O_TRUNC);
    int err = ::open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (child.close_stdout) ::close(1); else ::dup2(out, 1);
    if (child.close_stderr) ::close(2); else ::dup2(err, 2);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    if (child.resource >= 0) {
      struct rlimit limit = {child.limit, child.limit};
      ::setrlimit(child.resource, &limit);
    }
    ::signal(SIGXFSZ, SIG_DFL);
    ::alarm(kAlarmSeconds);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : child.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);
  if (!child.fifo.empty()) {
    // The FIFO's writer: waits until the run opens the FIFO for reading (or ends), then writes
    // the input and closes, as a program feeding the run would.
    std::string fifo = dir + "/" + child.fifo;
    int fd = -1;
    int wait_status = 0;
    for (int tries = 0; tries < 20000 && fd < 0; ++tries) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0 && ::waitpid(pid, &wait_status, WNOHANG) == pid) {
        ADD_FAILURE() << "the run ended before it opened the FIFO";
        return ToolRun{};
      }
      if (fd < 0) ::usleep(1000);
    }
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, 0);
      EXPECT_EQ(::write(fd, child.input.data(), child.input.size()), static_cast<ssize_t>(child.input.size()));
      ::close(fd);
    }
  }
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ToolRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

class RunEnvironment : public ::testing::Test {
 protected:
  RunEnvironment() {
    write_file(dir / "basic.dat", kBasic);
    write_file(dir / "oc.dat", kOutputControl);
  }
  std::string file(const std::string& name) { return read_file(dir / name); }
  // Removes the files that a run writes, before the next run.
  void clear_outputs() {
    ::unlink((dir / "model.lst").c_str());
    ::unlink((dir / "heads.sav").c_str());
  }
  // The run with every argument given and nothing in its way, and the files it leaves.
  void good_run() {
    ToolRun run = run_kestrun(dir.path(), {.arguments = kArguments});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out, kStopMessage);
    ASSERT_EQ(run.err, "");
    good_listing = file("model.lst");
    good_heads = file("heads.sav");
    ASSERT_FALSE(good_heads.empty());
    clear_outputs();
  }
  ScratchDir dir;
  std::string good_listing;
  std::string good_heads;
};

std::string first_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int k = 0; k < count; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST_F(RunEnvironment, InputFromAPipeOrFifoMeetsTheEndOfTheFileWhereItsRecordsRunOut) {
  // The first three records of the basic file: the run asks for the unit table next.
  const std::string three = first_lines(kBasic, 3);
  write_file(dir / "three.dat", three);
  ToolRun from_file = run_kestrun(dir.path(), {.arguments = {"model.lst", "three.dat"}});
  ASSERT_EQ(from_file.status, 1);
  ASSERT_EQ(from_file.err, report("6501", "READ", "three.dat", "end of file"));
  const std::string listing = file("model.lst");

  struct Case {
    const char* what;
    Child child;
    std::string name;
  };
  const Case cases[] = {
      {"pipe on standard input", {.arguments = {"model.lst", "/dev/stdin"}, .in = Stdin::Pipe, .input = three},
       "/dev/stdin"},
      {"FIFO named on the command line", {.arguments = {"model.lst", "in.fifo"}, .input = three, .fifo = "in.fifo"},
       "in.fifo"},
  };
  for (const Case& c : cases) {
    clear_outputs();
    ToolRun run = run_kestrun(dir.path(), c.child);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, report("6501", "READ", c.name, "end of file")) << c.what;
    EXPECT_EQ(file("model.lst"), listing) << c.what;
  }
}

TEST_F(RunEnvironment, ARecordWithoutLineEndEndsTheRunWithItsReport) {
  // The listing of a basic file that holds no record: the banner, written before the first read.
  write_file(dir / "empty.dat", "");
  ToolRun empty = run_kestrun(dir.path(), {.arguments = {"model.lst", "empty.dat"}});
  ASSERT_EQ(empty.status, 1);
  const std::string banner = file("model.lst");
  ASSERT_FALSE(banner.empty());

  const std::string too_long = "record longer than 16777216 characters";
  struct Case {
    const char* what;
    Child child;
    std::string error;
    bool needs_memory_limit;
  };
  const Case cases[] = {
      {"endless file", {.arguments = {"model.lst", "/dev/zero"}}, report("6510", "READ", "/dev/zero", too_long), false},
      {"endless console", {.arguments = {"model.lst", "con"}, .in = Stdin::Zero}, report("6510", "READ", "CON", too_long),
       false},
      // A limit that leaves room for the whole record: the bound ends the run, not the memory.
      {"endless file, memory to spare",
       {.arguments = {"model.lst", "/dev/zero"}, .resource = RLIMIT_AS, .limit = rlim_t{256} << 20},
       report("6510", "READ", "/dev/zero", too_long), true},
      // Too little memory for the bound: the allocation that fails ends the run with a report.
      {"endless file, memory short",
       {.arguments = {"model.lst", "/dev/zero"}, .resource = RLIMIT_AS, .limit = rlim_t{16} << 20},
       report("6701", "READ", "/dev/zero", "not enough memory"), true},
  };
  for (const Case& c : cases) {
    if (c.needs_memory_limit && !kMemoryLimitsWork) continue;
    clear_outputs();
    ToolRun run = run_kestrun(dir.path(), c.child);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
    EXPECT_EQ(file("model.lst"), banner) << c.what;
  }
}

TEST_F(RunEnvironment, FileSizeLimitIsTheDiskFullReportWithEveryOtherUnitClosed) {
  good_run();
  const std::size_t saved_at = good_listing.find("0HEAD WILL BE SAVED ON UNIT 30");
  ASSERT_GT(saved_at, 3072u);
  ASSERT_GT(good_listing.size(), 4096u);
  struct Case {
    const char* what;
    rlim_t limit;
    std::string out;
    bool heads_saved;
  };
  const Case cases[] = {
      // The listing meets the limit while the run goes on: the run ends at that write.
      {"during the run, before the save", 2048, "", false},
      {"during the run, after the save", saved_at + 1, "", true},
      // The listing's last bytes meet it when the units are closed after the stop.
      {"at the stop", good_listing.size() - 1, kStopMessage, true},
  };
  for (const Case& c : cases) {
    clear_outputs();
    ToolRun run = run_kestrun(dir.path(), {.arguments = kArguments, .resource = RLIMIT_FSIZE, .limit = c.limit});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, report("6422", "WRITE", "model.lst", "disk full")) << c.what;
    // The listing holds what fitted, an exact prefix of the good run's.
    EXPECT_EQ(file("model.lst"), good_listing.substr(0, c.limit)) << c.what;
    // The save file, bound before the end, holds the record saved and its end mark.
    EXPECT_EQ(file_exists(dir / "heads.sav"), c.heads_saved) << c.what;
    if (c.heads_saved) {
      EXPECT_EQ(file("heads.sav"), good_heads) << c.what;
    }
  }
}

TEST_F(RunEnvironment, ClosedStandardStreamsKeepTheConsoleOutOfTheFiles) {
  good_run();
  struct Case {
    const char* what;
    Child child;
    int status;
  };
  const Case cases[] = {
      // A fatal report with standard error closed goes nowhere, not into the listing.
      {"standard error closed, input missing", {.arguments = {"model.lst", "missing.dat"}, .close_stderr = true}, 1},
      // The prompts with standard output closed go nowhere; the replies name the files.
      {"standard output closed, names at the prompt",
       {.arguments = {"model.lst"}, .in = Stdin::Pipe, .input = "basic.dat\noc.dat\nheads.sav\n", .close_stdout = true},
       0},
      {"standard input closed", {.arguments = kArguments, .in = Stdin::Closed}, 0},
      {"all three closed",
       {.arguments = kArguments, .in = Stdin::Closed, .close_stdout = true, .close_stderr = true}, 0},
  };
  // The reference of a missing input: the banner and nothing after it.
  ToolRun missing = run_kestrun(dir.path(), {.arguments = {"model.lst", "missing.dat"}});
  ASSERT_EQ(missing.status, 1);
  ASSERT_EQ(missing.err, report("6416", "OPEN", "missing.dat", "file not found"));
  const std::string banner = file("model.lst");
  for (const Case& c : cases) {
    clear_outputs();
    ToolRun run = run_kestrun(dir.path(), c.child);
    EXPECT_EQ(run.status, c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(file("model.lst"), good_listing) << c.what;
      EXPECT_EQ(file("heads.sav"), good_heads) << c.what;
      if (!c.child.close_stdout) {
        EXPECT_EQ(run.out, kStopMessage) << c.what;
      }
    } else {
      EXPECT_EQ(file("model.lst"), banner) << c.what;
    }
    if (!c.child.close_stderr) {
      EXPECT_EQ(run.err, "") << c.what;
    }
  }
}

}  // namespace
}  // namespace kestrun
