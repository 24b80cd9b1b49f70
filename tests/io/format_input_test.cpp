// Input editing: each row is one descriptor (with the modes before it), the record that holds
// its field and the value read, or the error the field raises.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "io/format.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

template <class T>
T read_one(std::string_view descriptors, std::string record) {
  T value{};
  StringSource source({std::move(record)});
  Item items[] = {item(static_cast<const T&>(value))};
  format_read(Format::runtime("(" + std::string(descriptors) + ")"), items, source);
  return value;
}

struct RealCase {
  const char* descriptors;
  const char* record;
  float value;
};

TEST(FormatInput, EdgeCasesOfTheNotation) {
  const RealCase reals[] = {
      {"F10.0", "       1.5", 1.5f},
      {"F10.2", "       150", 1.5f},
      {"F10.2", "      1.50", 1.5f},
      {"F10.0", "    1.0E-3", 0.001f},
      {"F10.0", "    1.0D-3", 0.001f},
      {"F10.0", "     1.0-3", 0.001f},
      {"F10.0", "     .1E-2", 0.001f},
  };
  for (const RealCase& c : reals) EXPECT_EQ(read_one<float>(c.descriptors, c.record), c.value) << c.record;
  EXPECT_EQ(read_one<std::int32_t>("I10", "       1 2"), 12);
  EXPECT_EQ(read_one<std::int32_t>("BZ,I3", "1 2"), 102);
  EXPECT_EQ(read_one<std::int32_t>("I10", "          "), 0);
  EXPECT_EQ(read_one<std::int32_t>("I10", "     16#FF"), 255);
}

// A comma ends a numeric field wherever it stands within the field's width, and the next field
// starts right after it; a field without a comma takes its whole width.
TEST(FormatInput, CommaEndsANumericFieldAtEveryPlace) {
  for (int w = 1; w <= 20; ++w) {
    for (int c = 0; c <= w; ++c) {
      // c characters before the comma (blanks, then a 7); c == w is a field with no comma.
      std::string before = c == 0 ? "" : std::string(static_cast<std::size_t>(c - 1), ' ') + "7";
      std::string record = before + (c < w ? "," : "") + "42";
      std::int32_t first = -1;
      std::int32_t second = -1;
      StringSource source({record});
      Item items[] = {item(static_cast<const std::int32_t&>(first)), item(static_cast<const std::int32_t&>(second))};
      format_read(Format::runtime("(I" + std::to_string(w) + ",I2)"), items, source);
      EXPECT_EQ(first, c == 0 ? 0 : 7) << "I" << w << " '" << record << "'";
      EXPECT_EQ(second, 42) << "I" << w << " '" << record << "'";
    }
  }
}

TEST(FormatInput, Reals) {
  const RealCase reals[] = {
      {"F10.0", "", 0.0f},            // the record ends before the field
      {"F10.0", "    -", 0.0f},       // a sign alone
      {"F10.0", "    .", 0.0f},       // a point alone
      {"F10.2", "5", 0.05f},          // implied decimals
      {"F10.0", "1.0+3", 1000.0f},    // exponent by a sign alone
      {"E10.2", "  1.5e2", 150.0f},   // either case; the point overrides d
      {"F10.2", "    15E1", 1.5f},    // implied decimals also with an exponent
      {"2P,F10.0", "       150", 1.5f},   // the scale factor divides
      {"2P,F10.0", "     1.5E2", 150.0f},  // but not a field with an exponent
      {"-1P,G10.0", "       1.5", 15.0f},
      {"BZ,F5.2", "15   ", 150.0f},   // trailing blanks are zeros
      {"BZ,F6.0", "1.0E 2", 100.0f},  // but not right after the exponent letter
      {"BZ,F6.0", "   1.5", 1.5f},    // nor before the first character
      {"F10.0", "  00001.25", 1.25f},
      {"F10.0", "1E-50", 0.0f},       // too small: the nearest value, zero
      {"F10.0", "1.4E-45", 1.4e-45f},  // the smallest 32-bit value
      {"F15.0", "3.4028234E38", FLT_MAX},
      {"D10.0", "-2.5D0", -2.5f},
  };
  for (const RealCase& c : reals) EXPECT_EQ(read_one<float>(c.descriptors, c.record), c.value) << c.descriptors << " " << c.record;
  // Only the first 18 significant digits count: the digits after them cannot break the tie
  // between the two 64-bit values nearest to 9007199254740993.
  EXPECT_EQ(read_one<double>("F30.0", "9007199254740993.0001"), 9007199254740992.0);
  EXPECT_EQ(read_one<double>("F30.0", "0.1"), 0.1);
}

TEST(FormatInput, Integers) {
  const std::pair<const char*, std::int32_t> rows[] = {
      {"2147483647", 2147483647}, {"-2147483647", -2147483647}, {"   -7", -7}, {"+", 0}, {"-", 0},
      {"00012", 12}, {"#ff", 255}, {"2#1010", 10}, {"36#Z", 35}, {"-8#17", -15}, {"16#", 0},
  };
  for (const auto& [record, value] : rows) EXPECT_EQ(read_one<std::int32_t>("I11", record), value) << record;
}

struct ErrorCase {
  const char* descriptors;
  const char* record;
  ItemKind kind;
  int error;
};

TEST(FormatInput, FieldErrors) {
  const ErrorCase rows[] = {
      {"I10", "2147483648", ItemKind::Int32, 6100},
      {"I11", "-2147483648", ItemKind::Int32, 6100},
      {"I12", "99999999999", ItemKind::Int32, 6100},
      {"I12", "16#80000000", ItemKind::Int32, 6100},
      {"I10", "1.5", ItemKind::Int32, 6101},
      {"I10", "12A", ItemKind::Int32, 6101},
      {"I10", "1-2", ItemKind::Int32, 6101},
      {"I10", "2#2", ItemKind::Int32, 6101},
      {"I10", "16#F#F", ItemKind::Int32, 6302},
      {"I10", "37#1", ItemKind::Int32, 6303},
      {"I10", "1#1", ItemKind::Int32, 6303},
      {"F10.0", "..5", ItemKind::Real32, 6102},
      {"F10.0", "-..5", ItemKind::Real32, 6102},
      {"F10.0", "1.5.2", ItemKind::Real32, 6103},
      {"F10.0", "1.5X", ItemKind::Real32, 6103},
      {"F10.0", "1E", ItemKind::Real32, 6103},
      {"F10.0", "1.0E+", ItemKind::Real32, 6103},
      {"F10.0", "1+", ItemKind::Real32, 6103},
      {"F10.0", "E5", ItemKind::Real32, 6103},
      {"F10.0", "1E5.0", ItemKind::Real32, 6103},
      {"F10.0", "1E39", ItemKind::Real32, 6104},
      {"F15.0", "3.4028235E38", ItemKind::Real32, 6104},  // above the largest, though it rounds to it
      {"F10.0", "1E309", ItemKind::Real64, 6104},
      {"F30.0", "1.7976931348623158E308", ItemKind::Real64, 6104},
  };
  for (const ErrorCase& c : rows) {
    int error = error_of([&] {
      if (c.kind == ItemKind::Int32) read_one<std::int32_t>(c.descriptors, c.record);
      else if (c.kind == ItemKind::Real32) read_one<float>(c.descriptors, c.record);
      else read_one<double>(c.descriptors, c.record);
    });
    EXPECT_EQ(error, c.error) << c.descriptors << " " << c.record;
  }
}

TEST(FormatInput, Characters) {
  struct Row {
    const char* descriptors;
    const char* record;
    const char* value;  // of a 4-character item
  };
  const Row rows[] = {
      {"A6", "ABCDEF", "CDEF"},  // the rightmost characters of a longer field
      {"A2", "ABCDEF", "AB  "},  // a shorter field fills the front
      {"A4", "AB", "AB  "},      // the record ends within the field
      {"A", "ABCDEF", "ABCD"},   // w is the item's length
      {"A8", "ABC", "ABC "},
      {"A4", "A,BC", "A,BC"},    // a comma is data here
  };
  for (const Row& r : rows) {
    char value[4] = {'?', '?', '?', '?'};
    StringSource source({r.record});
    Item items[] = {chars(value, 4)};
    format_read(Format::runtime(std::string("(") + r.descriptors + ")"), items, source);
    EXPECT_EQ(std::string(value, 4), r.value) << r.descriptors << " " << r.record;
    // A 32-bit word takes the same four characters in order.
    std::int32_t held = 0;
    StringSource again({r.record});
    Item word_item[] = {item(static_cast<const std::int32_t&>(held))};
    format_read(Format::runtime(std::string("(") + r.descriptors + ")"), word_item, again);
    EXPECT_EQ(std::memcmp(&held, r.value, 4), 0) << r.descriptors << " " << r.record;
  }
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

// Random fields of the usual shapes (digits with or without a point, a sign, an exponent, up to 18
// significant digits, blanks before them) read under F: each value is the nearest value to
// the field's decimal number, as the standard library's conversion of the same number gives it.
TEST(FormatInput, FieldsReadAsTheNearestValue) {
  std::mt19937_64 random(7);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
#ifdef NDEBUG
  constexpr int kFields = 200000;
#else
  constexpr int kFields = 20000;
#endif
  for (int n = 0; n < kFields; ++n) {
    std::string digits;
    for (int k = pick(1, 18); k > 0; --k) digits += static_cast<char>('0' + pick(0, 9));
    std::string number = digits;
    if (pick(0, 3) != 0) number.insert(static_cast<std::size_t>(pick(0, static_cast<int>(digits.size()))), ".");
    std::string exponent;
    if (pick(0, 3) == 0) exponent = "E" + std::to_string(pick(-45, 38));
    std::string sign = pick(0, 2) == 0 ? "-" : pick(0, 1) ? "+" : "";
    std::string field = std::string(static_cast<std::size_t>(pick(0, 3)), ' ') + sign + number + exponent;
    std::string plain = sign == "+" ? number + exponent : sign + number + exponent;
    float expected = 0;
    auto result = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    if (result.ec != std::errc()) continue;  // out of the 32-bit range: a fatal field, tested elsewhere
    float value = -1;
    int error = error_of([&] { value = read_one<float>("F" + std::to_string(field.size()) + ".0", field); });
    ASSERT_EQ(error, 0) << field;
    ASSERT_EQ(value, expected) << "|" << field << "|";
    if (expected == 0) {
      ASSERT_FALSE(std::signbit(value)) << "|" << field << "|";  // no significant digit reads as +0
    }
  }
}

}  // namespace
}  // namespace kestrun
