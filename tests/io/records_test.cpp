// Formatted records of disk files and the run of a whole program, in this process.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "io_test_support.h"

namespace kestrun::test {
namespace {

off_t size_on_disk(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(DiskRecords, ReachTheFileInBuffersOf1024Bytes) {
  ScratchDir dir;
  std::string list = dir / "list.lst";
  const std::string line(98, 'x');  // 100 bytes with CR LF
  InProcessRun run({list});
  run.run([&] {
    for (int k = 0; k < 10; ++k) io_write_formatted(4, FMT("(A)"), {chars(line.data(), 98)});
    EXPECT_EQ(size_on_disk(list), 0);
    io_write_formatted(4, FMT("(A)"), {chars(line.data(), 98)});
    EXPECT_EQ(size_on_disk(list), 1024);
    io_close_all();
  });
  EXPECT_EQ(size_on_disk(list), 1100);
  // Closing twice changes nothing.
  io_close_all();
  EXPECT_EQ(size_on_disk(list), 1100);
}

TEST(DiskRecords, TooManyFilesOpenInTheSystemEndTheRun) {
  ScratchDir dir;
  InProcessRun run({dir / "list.lst"});
  // Allow no descriptor beyond those open now.
  struct rlimit saved;
  ::getrlimit(RLIMIT_NOFILE, &saved);
  int lowest_free = ::dup(0);
  ::close(lowest_free);
  struct rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ::setrlimit(RLIMIT_NOFILE, &tight);
  int status = run.run([] { io_write_formatted(4, FMT("(A)"), {chars(" X", 2)}); });
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.err(), report("6417", "OPEN", dir / "list.lst", "too many open files"));
}

float volatile zero = 0.0f;
float volatile result;
void divide_by_zero() {
  io_write_formatted(4, FMT("(A)"), {chars(" BEFORE", 7)});
  result = 1.0f / zero;
  io_write_formatted(4, FMT("(A)"), {chars(" AFTER", 6)});
}
void stop_at_once() { io_stop(); }

int previous_signal_seen = 0;
extern "C" void previous_handler(int) { previous_signal_seen = 1; }

TEST(RunProgram, TrapReportsAndRestoresTheEnvironmentAndTheHandler) {
  ScratchDir dir;
  Console console{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  struct sigaction mine {}, before {}, after {};
  mine.sa_handler = previous_handler;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGFPE, &mine, &before);
  std::feclearexcept(FE_ALL_EXCEPT);

  EXPECT_EQ(io_run_program({dir / "list.lst"}, divide_by_zero, console), 1);
  EXPECT_EQ(fegetexcept(), 0);
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &previous_handler);
  EXPECT_EQ(read_file(dir / "list.lst"), " BEFORE\r\n");
  std::rewind(console.err);
  char text[200] = {};
  std::fread(text, 1, sizeof text - 1, console.err);
  EXPECT_EQ(std::string(text), "\r\nrun-time error F6700: ARITH()\r\n- floating-point division by zero\r\n");

  // Without a fault the status of the run's end comes back, and the traps are off again.
  EXPECT_EQ(io_run_program({dir / "list.lst"}, stop_at_once, console), 0);
  EXPECT_EQ(fegetexcept(), 0);
  result = 1.0f / zero;  // no trap outside the run
  EXPECT_EQ(previous_signal_seen, 0);

  sigaction(SIGFPE, &before, nullptr);
  std::fclose(console.in);
  std::fclose(console.out);
  std::fclose(console.err);
}

}  // namespace
}  // namespace kestrun::test
