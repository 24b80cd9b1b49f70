// Output editing: each row is one descriptor (with the modes before it), one value and the
// characters of the field it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/edit_output.h"
#include "io/format.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// The descriptors come without the outer parentheses, which expect_fields adds. The field is the
// entire record, so its blanks check the width too.
struct OutputCase {
  const char* descriptors;
  Value value;
  const char* field;
};

// The ASSERT guards records[0]: when it fails it leaves this helper and skips the remaining rows,
// while a wrong field is reported and the loop goes on.
void expect_fields(const std::vector<OutputCase>& cases) {
  for (OutputCase c : cases) {
    std::string format = std::string("(") + c.descriptors + ")";
    auto records = write_records(format, {c.value.item()});
    ASSERT_EQ(records.size(), 1u) << format;
    EXPECT_EQ(records[0], c.field) << format;
  }
}

// G picks its form from the value before rounding to d digits: 999.96 is below 1000 and stays
// fixed although it prints as 1000., while 0.099996 is below 0.1 and takes an exponent although it
// prints as .100. The 1PG11.5 field would need twelve characters (sign, digit, point, five
// decimals, E+30), hence the asterisks.
TEST(FormatOutput, EdgeCasesOfTheNotation) {
  expect_fields({
      {"I6", int32(12345), " 12345"},
      {"I3", int32(1000), "***"},
      {"F7.3", real32(0.5f), "   .500"},
      {"F10.3", real32(-0.0004f), "      .000"},
      {"F5.0", real32(0.3f), "   0."},
      {"F20.2", real32(123456789.0f), "        123456800.00"},
      {"G15.7", real32(0.0f), "   .0000000    "},
      {"G10.3", real32(0.1f), "  .100    "},
      {"G10.3", real32(999.96f), " 1000.    "},
      {"G10.3", real32(0.099996f), "  .100E+00"},
      {"1PG10.3", real32(12345.0f), " 1.235E+04"},
      {"1PG10.3", real32(-0.5f), " -.500    "},
      {"1PG11.5", real32(-1.0e30f), "***********"},
      {"E15.5", real32(0.001f), "     .10000E-02"},
      {"A1", word("9   "), "9"},
  });
}

// The 3 in I6.3 is a minimum digit count, met with leading zeros; a minimum of 0 leaves the value
// 0 blank.
TEST(FormatOutput, Integers) {
  expect_fields({
      {"I6.3", int32(5), "   005"},
      {"I3", int32(-12), "-12"},
      {"I2", int32(-12), "**"},
      {"I4", int32(0), "   0"},
      {"I5.0", int32(0), "     "},
      {"I11", int32(-2147483647 - 1), "-2147483648"},
      {"SP,I4", int32(5), "  +5"},
      {"SP,I3", int32(0), " +0"},
      {"SP,SS,I4", int32(5), "   5"},
  });
}

// The scale factor changes the printed value here: 1.5 shows as 15.000 under 1P and as .150 under
// -1P. The sign is settled after rounding, so 0.001 under SP,F6.2 gets no plus.
TEST(FormatOutput, FixedForm) {
  expect_fields({
      {"F7.1", real32(1.5f), "    1.5"},
      {"F7.1", real32(-2.25f), "   -2.3"},     // half up on the first digit cut
      {"F5.0", real32(0.6f), "   1."},         // a carry from no kept digit
      {"F10.3", real32(-0.0006f), "     -.001"},
      {"F6.2", real64(-0.0), "   .00"},        // negative zero has no sign
      {"1PF10.3", real32(1.5f), "    15.000"},
      {"-1PF10.3", real32(1.5f), "      .150"},
      {"F4.1", real32(123.0f), "****"},
      {"SP,F6.2", real32(1.5f), " +1.50"},
      {"SP,F6.2", real32(0.001f), "   .00"},
      {"F20.8", real64(123456789.123456789), "  123456789.12345680"},  // 16 digits, then zeros
      {"F20.15", real64(0.1), "    .100000000000000"},
  });
}

TEST(FormatOutput, ExponentForm) {
  expect_fields({
      {"E12.4", real32(1.5f), "   .1500E+01"},
      {"D12.4", real32(1.5f), "   .1500D+01"},
      {"1PE12.4", real32(1.5f), "  1.5000E+00"},
      {"-1PE12.4", real32(1.5f), "   .0150E+02"},
      {"E10.3", real32(0.0f), "  .000E+00"},
      {"E12.4", real64(1.0e-101), "   .1000-100"},  // three-digit exponent without the letter
      {"E12.4", real64(1.0e300), "   .1000+301"},
      {"E12.4E3", real64(1.0e-101), "  .1000E-100"},
      {"E12.4E1", real64(1.0e-101), "************"},
      {"E12.4E1", real32(1.5f), "    .1500E+1"},
      {"E8.4", real32(1.5f), "********"},
      {"E25.17", real64(1.0 / 3.0), "   .33333333333333330E+00"},  // at most 16 digits
      {"E15.9", real32(1.0f / 3.0f), " .333333300E+00"},            // at most 7 digits
  });
}

TEST(FormatOutput, ExponentOfFourDigits) {
  // -999P leaves one digit after 999 zeros, so 1.5 shows .000...02 and the exponent 1 + 999.
  std::string zeros(999, '0');
  // The width is exact: the point, 1000 decimals and the six characters of E+1000 make 1007.
  EXPECT_EQ(write_records("(-999P,E1007.1000E4)", {real32(1.5f).item()})[0], "." + zeros + "2E+1000");
  EXPECT_EQ(write_records("(-999P,E1007.1000E3)", {real32(1.5f).item()})[0], std::string(1007, '*'));
  EXPECT_EQ(write_records("(-999P,E1007.1000)", {real32(1.5f).item()})[0], std::string(1007, '*'));
}

// The decimals are d minus the digits before the point: 365.25 under G15.7 has three of those,
// which leaves four.
TEST(FormatOutput, GeneralForm) {
  expect_fields({
      {"G10.3", real32(9.9996f), "  10.0    "},       // after a carry one decimal fewer
      {"G12.4", real32(99999.5f), "   .1000E+06"},    // x > d: exponent form
      {"G12.5", real32(-0.0f), "  .00000    "},
      {"G15.6", real32(31557600.0f), "    .315576E+08"},
      {"G15.7", real32(365.25f), "   365.2500    "},
      {"G12.3E3", real32(1.5f), "   1.50     "},  // e + 2 blanks after the fixed form
  });
}

TEST(FormatOutput, NotANumberAndInfinityAreAsterisks) {
  expect_fields({
      {"F10.3", real32(std::numeric_limits<float>::quiet_NaN()), "**********"},
      {"G12.4", real64(std::numeric_limits<double>::infinity()), "************"},
      {"E12.4", real64(-std::numeric_limits<double>::infinity()), "************"},
  });
}

// Short text is padded on the left and long text loses its end; a bare A takes its width from the
// item.
TEST(FormatOutput, Characters) {
  expect_fields({
      {"A6", text("ABCD"), "  ABCD"},
      {"A2", text("ABCD"), "AB"},
      {"A", text("HELLO"), "HELLO"},
      {"A", word("WXYZ"), "WXYZ"},
      {"A2", word("WXYZ"), "WX"},
  });
}

TEST(FormatOutput, EditorsArePureFunctionsOfTheirArguments) {
  char out[32] = "ab";
  // Each editor returns the position just past its field, where the next one starts. Beginning at
  // out + 2 shows that the characters before a field stay untouched.
  char* end = edit_real_output(out + 2, 0.001f, RealForm::Exponent, 15, 5, 2, 0, false);
  end = edit_integer_output(end, -7, 3, 1, false);
  end = edit_chars_output(end, "XY", 3);
  end = edit_real_output(end, 0.5, RealForm::Fixed, 0, 2, 2, 0, false);  // w = 0 writes nothing
  EXPECT_EQ(std::string(out, end), "ab     .10000E-02 -7 XY");
}

}  // namespace
}  // namespace kestrun
