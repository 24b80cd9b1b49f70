// Output editing of reals against the slow reference (tests/io/edit_reference_support.h): random
// 32-bit and 64-bit values, and the values where rounding is closest, under every real descriptor
// of the system's formats, under scale factors and the plus-sign mode, and at the limits of the
// field width. bench/edit_reference_bench runs the same comparison over a few million values.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/io/edit_reference_support.h"

namespace kestrun {
namespace {

// A sample broad enough to meet every descriptor with every kind of value, smaller in the
// unoptimized build (which also carries the sanitizers).
#ifdef NDEBUG
constexpr std::uint64_t kValues = 60000;
#else
constexpr std::uint64_t kValues = 4000;
#endif

TEST(FormatEditReference, ReferenceFollowsTheEditingRules) {
  // The reference itself, on cases whose fields are written out from the rules.
  using reference::Form;
  EXPECT_EQ(reference::exact_decimal(0.1f).digits, "100000001490116119384765625");
  EXPECT_EQ(reference::exact_decimal(0.1f).x, 0);
  EXPECT_EQ(reference::decimal_form_of(0.1f).digits, "1000000014901161");
  EXPECT_EQ(reference::exact_decimal(1024.0).digits, "1024");
  EXPECT_EQ(reference::exact_decimal(1024.0).x, 4);
  EXPECT_EQ(reference::edit(0.5, true, Form::F, 7, 3, 2, 0, false), "   .500");
  EXPECT_EQ(reference::edit(999.96f, true, Form::G, 10, 3, 2, 0, false), " 1000.    ");
  EXPECT_EQ(reference::edit(0.099996f, true, Form::G, 10, 3, 2, 0, false), "  .100E+00");
  EXPECT_EQ(reference::edit(12345.0f, true, Form::G, 10, 3, 2, 1, false), " 1.235E+04");
  EXPECT_EQ(reference::edit(-1.0e30f, true, Form::G, 11, 5, 2, 1, false), "***********");
  EXPECT_EQ(reference::edit(1.0e-101, false, Form::E, 12, 4, 2, 0, false), "   .1000-100");
}

TEST(FormatEditReference, FieldsMatchTheReference) {
  int reported = 0;
  std::uint64_t compared = reference::compare_with_reference(
      kValues, 20240611,
      [&](const std::string& descriptor, double value, bool real32, const std::string& got, const std::string& want) {
        if (++reported > 20) return;
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.17g", value);
        ADD_FAILURE() << descriptor << " of the " << (real32 ? "32" : "64") << "-bit value " << shown << ": |" << got
                      << "| instead of |" << want << "|";
      });
  EXPECT_EQ(reported, 0) << "fields that differ, of " << compared;
}

}  // namespace
}  // namespace kestrun
