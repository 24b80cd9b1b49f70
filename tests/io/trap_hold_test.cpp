// Holding the floating-point traps inside a run.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "io/io.h"
#include "io/trap_hold.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

volatile long double huge_extended = 1.0e4000L;
volatile float huge_real = 3.0e38f;
volatile float zero_real = 0.0f;
volatile float stored = 0.0f;

// Faults raised while held give their IEEE results and leave nothing behind that could trap
// later; once the hold ends, the same fault ends the run.
void faults_held_then_not() {
  {
    TrapHold hold;
    stored = static_cast<float>(huge_extended);  // x87 overflow, reported only at the next x87 op
    stored = huge_real * huge_real;              // SSE overflow
    stored = 1.0f / zero_real;                   // SSE division by zero
  }
  volatile long double after = huge_extended * 0.5L;  // an x87 operation after the hold: no trap
  (void)after;
  io_write_formatted(4, FMT("(1X,'HELD')"));
  stored = 1.0f / zero_real;
  io_write_formatted(4, FMT("(1X,'NOT REACHED')"));
}

TEST(TrapHold, FaultsWhileHeldDoNotTrapAndTrapsComeBack) {
  ScratchDir dir;
  Console console{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  EXPECT_EQ(io_run_program({dir / "list.lst"}, faults_held_then_not, console), 1);
  EXPECT_EQ(read_file(dir / "list.lst"), " HELD\r\n");
  std::rewind(console.err);
  char text[200] = {};
  std::fread(text, 1, sizeof text - 1, console.err);
  EXPECT_EQ(std::string(text), "\r\nrun-time error F6700: ARITH()\r\n- floating-point division by zero\r\n");
  std::fclose(console.in);
  std::fclose(console.out);
  std::fclose(console.err);
}

}  // namespace
}  // namespace kestrun
