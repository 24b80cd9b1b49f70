// The narrowing of extended-precision values to 32-bit reals inside a run.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "util/real32.h"
#include "io/io.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

volatile long double too_large = 1.0e39L;
float narrowed = 0.0f;

void narrow_beyond_range() {
  io_write_formatted(4, FMT("(1X,'BEFORE')"));
  narrowed = to_real32(too_large);
  io_write_formatted(4, FMT("(1X,'AFTER')"));
  io_stop();
}

// A value beyond the 32-bit range ends the run at the narrowing itself with the arithmetic-fault
// report, instead of storing a meaningless value and going on.
TEST(ToReal32, OverflowEndsTheRunAtTheNarrowing) {
  ScratchDir dir;
  Console console{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  EXPECT_EQ(io_run_program({dir / "list.lst"}, narrow_beyond_range, console), 1);
  EXPECT_EQ(read_file(dir / "list.lst"), " BEFORE\r\n");
  std::rewind(console.err);
  char text[200] = {};
  std::fread(text, 1, sizeof text - 1, console.err);
  EXPECT_EQ(std::string(text), "\r\nrun-time error F6700: ARITH()\r\n- floating-point overflow\r\n");
  std::fclose(console.in);
  std::fclose(console.out);
  std::fclose(console.err);
}

TEST(ToReal32, RoundsToNearest) {
  EXPECT_EQ(to_real32(1.0L + 0x1p-24L), 1.0f);  // a tie goes to even
  EXPECT_EQ(to_real32(1.0L + 0x1p-24L + 0x1p-60L), 1.0f + 0x1p-23f);
}

}  // namespace
}  // namespace kestrun
