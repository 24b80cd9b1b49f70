// Formatted records of disk files and the run of a whole program, in this process.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Gives -1 for a file that does not exist, which keeps it apart from an empty file with size 0.
off_t size_on_disk(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(DiskRecords, ReachTheFileInBuffersOf1024Bytes) {
  ScratchDir dir;
  std::string list = dir / "list.lst";
  const std::string line(98, 'x');  // 100 bytes with CR LF
  // Names go to units in the order in which the units are first used, so unit 4 gets the only name
  // here.
  InProcessRun run({list});
  run.run([&] {
    for (int k = 0; k < 10; ++k) io_write_formatted(4, FMT("(A)"), {chars(line.data(), 98)});
    // Ten lines are 1000 bytes and stay in the buffer, though the file already exists. The
    // eleventh makes 1100: 1024 go out, and the other 76 wait for the close.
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
  // dup returns the lowest free number. As the soft limit it makes the next open fail, since every
  // descriptor below it is in use. The hard limit stays, so the old soft limit can be set again.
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

TEST(DiskRecords, DollarLeavesTheRestOfTheRecordForTheNextRead) {
  ScratchDir dir;
  write_file(dir / "in.dat", "ABCDEF\r\nGHI\r\nJKL\n");
  char a[3], b[3], c[3], d[3];
  InProcessRun run({dir / "in.dat"});
  int status = run.run([&] {
    // "$" leaves "DEF" for the second read. The third has no "$", so its unread "I" is dropped and
    // the fourth starts at "JKL".
    io_read_formatted(1, Format::runtime("(A3,$)"), {chars(a, 3)});
    io_read_formatted(1, FMT("(A3)"), {chars(b, 3)});
    io_read_formatted(1, FMT("(A2)"), {chars(c, 3)});
    io_read_formatted(1, FMT("(A3)"), {chars(d, 3)});
  });
  // The body returned without stopping the program or failing, which gives -1 and not an exit
  // status.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(std::string(a, 3), "ABC");
  EXPECT_EQ(std::string(b, 3), "DEF");
  EXPECT_EQ(std::string(c, 3), "GH ");  // the rest of GHI is passed over
  EXPECT_EQ(std::string(d, 3), "JKL");
}

// Volatile keeps the compiler from working out the division in advance or leaving it out, so it
// really happens at run time, where the trap can see it.
float volatile zero = 0.0f;
float volatile result;
void divide_by_zero() {
  io_write_formatted(4, FMT("(A)"), {chars(" BEFORE", 7)});
  result = 1.0f / zero;
  io_write_formatted(4, FMT("(A)"), {chars(" AFTER", 6)});
}
void stop_at_once() { io_stop(); }

// Editing extreme values inside a run with the traps on: the editing reports its own errors and
// never ends the run through a trap.
float read_value = 0.0f;
void edit_extremes() {
  // Includes a value near the 32-bit maximum, two below the smallest normal number and a negative
  // zero, whose editing could raise floating-point exceptions.
  float values[6] = {-1.0e30f, 3.4e38f, 1.0e-45f, -0.0f, 1.0e30f, 1.17e-38f};
  io_write_formatted(4, FMT("(1X,1P,G11.4,2E15.5,G15.7,F20.2,G12.5)"), {real32_run(values, 6)});
  double big = 1.0e300;
  io_write_formatted(4, FMT("(1X,F20.2,E12.4)"), {item(big), item(big)});
  io_read_formatted(1, FMT("(F10.0)"), {item(read_value)});
}

void out_of_memory_after_a_line() {
  io_write_formatted(4, FMT("(A)"), {chars(" BEFORE", 7)});
  io_write_unformatted(30, {item(read_value)});
  // Thrown outside any input or output statement, so the report names MEMORY and no file.
  throw std::bad_alloc();
}

TEST(RunProgram, AnAllocationThatFailsEndsTheRunWithAReportAfterClosingEveryUnit) {
  ScratchDir dir;
  test_support::ScratchConsole console;
  EXPECT_EQ(io_run_program({dir / "list.lst", dir / "save.dat"}, out_of_memory_after_a_line, console.console()), 1);
  EXPECT_EQ(console.err(), "\r\nrun-time error F6701: MEMORY()\r\n- not enough memory\r\n");
  EXPECT_EQ(read_file(dir / "list.lst"), " BEFORE\r\n");
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(read_file(dir / "save.dat"), std::string("\x4B\x04\0\0\0\0\x04\x82", 8));
}

int previous_signal_seen = 0;
extern "C" void previous_handler(int) { previous_signal_seen = 1; }

TEST(RunProgram, TrapReportsAndRestoresTheEnvironmentAndTheHandler) {
  ScratchDir dir;
  Console console{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  struct sigaction mine {}, before {}, after {};
  mine.sa_handler = previous_handler;
  sigemptyset(&mine.sa_mask);
  // Puts a handler of the test's own in place first, so that the run has something to restore. The
  // handler found here is kept for the end of the test.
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

  // Editing inside the run does not trap: a real input beyond the 32-bit range is F6104.
  write_file(dir / "in.dat", "    1.0E39\n");
  // Empties the stream so that the second report is read without the first.
  std::freopen(nullptr, "w+", console.err);
  EXPECT_EQ(io_run_program({dir / "list.lst", dir / "in.dat"}, edit_extremes, console), 1);
  std::rewind(console.err);
  std::memset(text, 0, sizeof text);
  std::fread(text, 1, sizeof text - 1, console.err);
  EXPECT_EQ(std::string(text), report("6104", "READ", dir / "in.dat", "real input out of range"));
  // Checks lengths only: the field widths of both lines, the 1X of each and two bytes for each
  // line end, 91 + 35 = 126.
  EXPECT_EQ(read_file(dir / "list.lst").size(), (1u + 11 + 2 * 15 + 15 + 20 + 12 + 2) + (1 + 20 + 12 + 2));

  // Without a fault the status of the run's end comes back, and the traps are off again.
  EXPECT_EQ(io_run_program({dir / "list.lst"}, stop_at_once, console), 0);
  EXPECT_EQ(fegetexcept(), 0);
  result = 1.0f / zero;  // no trap outside the run
  EXPECT_EQ(previous_signal_seen, 0);

  // Gives the process back the handler it had before the test, for the tests that follow.
  sigaction(SIGFPE, &before, nullptr);
  std::fclose(console.in);
  std::fclose(console.out);
  std::fclose(console.err);
}

}  // namespace
}  // namespace kestrun
