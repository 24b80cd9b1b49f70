// Array readers: control records, the three sources, multipliers, announcements and prints,
// compared with listings written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "util/util.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr std::int32_t kIn = 1;
constexpr std::int32_t kList = 4;
const std::string kTitle = blanks(11) + "STARTING HEAD";  // 24 characters

std::vector<std::string> unformatted_announcement(const std::string& title, int layer, const std::string& unit3) {
  if (layer > 0) {
    return {"0", "", "",
            blanks(30) + title + ", LAYER" + right(std::to_string(layer), 3) + " WILL BE READ UNFORMATTED ON UNIT" + unit3,
            blanks(30) + repeat('-', 73)};
  }
  return {"0", "", "", blanks(30) + title + " WILL BE READ UNFORMATTED ON UNIT" + unit3, blanks(30) + repeat('-', 60)};
}

// A file of unformatted records (file mark, one block per record of at most 128 bytes, end mark).
std::string unformatted_file(const std::vector<std::string>& recs) {
  std::string f = byte(0x4B);
  for (const std::string& r : recs) f += byte(static_cast<unsigned>(r.size())) + r + byte(static_cast<unsigned>(r.size()));
  return f + byte(0x82);
}
std::string header44() { return std::string(44, 'h'); }

const float kSentinel = -777.0f;

class Readers : public RunFixture {};

struct RealConstantCase {
  std::string mult;
  int layer;
  float value;
  std::string field;  // G15.7 of the value
};

TEST_F(Readers, RealConstantIsNeitherMultipliedNorPrinted) {
  const std::vector<RealConstantCase> cases = {
      {"2.5", 3, 2.5f, "   2.500000    "},
      {"1.5", 0, 1.5f, "   1.500000    "},
      {"15", 1, 15.0f, "   15.00000    "},  // F10.0 takes a number without a point as it stands
      {"", -2, 0.0f, "   .0000000    "},   // a blank multiplier makes the layer zero
      {"0", 2, 0.0f, "   .0000000    "},
  };
  for (const RealConstantCase& c : cases) {
    SCOPED_TRACE(c.mult);
    write_file("input", control("0", c.mult, "(3F10.0)", "3"));
    Storage s(6, 0x12345678u);
    EXPECT_EQ(run({"input", "listing"}, [&] {
                RealView a = s.reals();
                util_read_real_2d(a, kTitle, 2, 3, c.layer, kIn, kList);
              }),
              -1);
    EXPECT_EQ(bytes("listing"), records({constant_line(kTitle, c.field, c.layer)}));
    EXPECT_EQ(s.real_values(), std::vector<float>(6, c.value));
  }
}

TEST_F(Readers, IntegerConstant) {
  for (int layer : {2, 0}) {
    write_file("input", control("0", "-12", "", "1"));
    Storage s(4, 99);
    EXPECT_EQ(run({"input", "listing"}, [&] {
                IntView a = s.ints();
                util_read_int_2d(a, kTitle, 2, 2, layer, kIn, kList);
              }),
              -1);
    EXPECT_EQ(bytes("listing"), records({constant_line(kTitle, right("-12", 15), layer)}));
    EXPECT_EQ(s.int_values(), std::vector<std::int32_t>(4, -12));
  }
}

TEST_F(Readers, IntegerMultiplierWithAPointIsFatal) {
  write_file("input", control("0", "1.5", "", "1"));
  Storage s(4);
  EXPECT_EQ(run({"input", "listing"}, [&] {
              IntView a = s.ints();
              util_read_int_2d(a, kTitle, 2, 2, 1, kIn, kList);
            }),
            1);
  EXPECT_EQ(err_text().rfind("\r\nrun-time error F6101: READ(" + path("input") + ")\r\n- ", 0), 0u) << err_text();
}

// Data that follow the control record in the caller's own file; the next control record follows
// the data, and what is left of a data record is skipped.
TEST_F(Readers, TextLayerFromTheInputUnitMultipliedAndPrinted) {
  write_file("input", control("1", "2.0", "(3F10.0)", "3") + "       1.5       2.0       3.0  junk\r\n" +
                          "       4.0       5.0       6.0\r\n" + control("0", "4.0", "", "-1"));
  Storage first(6), second(6);
  EXPECT_EQ(run({"input", "listing"}, [&] {
              RealView a = first.reals(), b = second.reals();
              util_read_real_2d(a, kTitle, 2, 3, 1, kIn, kList);
              util_read_real_2d(b, kTitle, 2, 3, 1, kIn, kList);
            }),
            -1);
  std::vector<std::string> expected = text_announcement(kTitle, 1, 1, "(3F10.0)");
  append(expected, {"", " " + blanks(3) + "       1       2       3", " " + repeat('.', 32),
                    "0  1  " + std::string("    3.0") + " " + "    4.0" + " " + "    6.0",
                    "0  2  " + std::string("    8.0") + " " + "   10.0" + " " + "   12.0",
                    constant_line(kTitle, "   4.000000    ", 1)});
  EXPECT_EQ(bytes("listing"), records(expected));
  EXPECT_EQ(first.real_values(), (std::vector<float>{3, 4, 6, 8, 10, 12}));
  EXPECT_EQ(second.real_values(), std::vector<float>(6, 4.0f));
}

// Ten fields and no inner group, 25 columns: three records per row (10, 10, 5 values), the rest
// of the third ignored, the next row on a new record; a blank multiplier leaves the values.
TEST_F(Readers, TextLayerRowsRunOverRecordsByReversion) {
  std::string data;
  for (int I = 0; I < 2; ++I) {
    for (int r = 0; r < 3; ++r) {
      const int count = r < 2 ? 10 : 5;
      for (int k = 1; k <= count; ++k) data += right(std::to_string(25 * I + 10 * r + k), 8);
      if (r == 2) data += "    99.0    98.0";
      data += "\r\n";
    }
  }
  write_file("input", control("7", "", "(10F8.0)", "-1"));
  write_file("data", data);
  Storage s(50);
  EXPECT_EQ(run({"input", "listing", "data"}, [&] {
              RealView a = s.reals();
              util_read_real_2d(a, kTitle, 2, 25, 0, kIn, kList);
            }),
            -1);
  EXPECT_EQ(bytes("listing"), records(text_announcement(kTitle, 0, 7, "(10F8.0)")));
  std::vector<float> expected;
  for (int v = 1; v <= 50; ++v) expected.push_back(static_cast<float>(v));
  EXPECT_EQ(s.real_values(), expected);
}

// Real print codes 0 and 13 print with layout 12, like 12 itself; a multiplier of 0 leaves the
// values as read.
TEST_F(Readers, RealPrintCodesOutsideTheirRangeUseLayout12) {
  for (const char* code : {"0", "13", "12"}) {
    SCOPED_TRACE(code);
    write_file("input", control("1", "0", "(2F5.0)", code) + "  1.5  2.5\r\n");
    Storage s(2);
    EXPECT_EQ(run({"input", "listing"}, [&] {
                RealView a = s.reals();
                util_read_real_2d(a, kTitle, 1, 2, 0, kIn, kList);
              }),
              -1);
    std::vector<std::string> expected = text_announcement(kTitle, 0, 1, "(2F5.0)");
    append(expected, {"", " " + blanks(11) + "1" + blanks(11) + "2", " " + repeat('.', 29),
                      "0  1  " + std::string("  1.500    ") + " " + "  2.500    "});
    EXPECT_EQ(bytes("listing"), records(expected));
    EXPECT_EQ(s.real_values(), (std::vector<float>{1.5f, 2.5f}));
  }
}

TEST_F(Readers, IntegerPrintCodesAboveFiveUseLayout0) {
  for (const char* code : {"0", "7"}) {
    SCOPED_TRACE(code);
    write_file("input", control("1", "", "(3I5)", code) + "    5  -12  300\r\n");
    Storage s(3);
    EXPECT_EQ(run({"input", "listing"}, [&] {
                IntView a = s.ints();
                util_read_int_2d(a, kTitle, 1, 3, 0, kIn, kList);
              }),
              -1);
    std::vector<std::string> expected = text_announcement(kTitle, 0, 1, "(3I5)");
    append(expected, {"", " " + blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3", " " + repeat('.', 41),
                      "0  1  " + right("5", 11) + " " + right("-12", 11) + " " + right("300", 11)});
    EXPECT_EQ(bytes("listing"), records(expected));
    EXPECT_EQ(s.int_values(), (std::vector<std::int32_t>{5, -12, 300}));
  }
}

// Integer layout 1 over 101 columns: two heading lines, the second with overlapping three-digit
// numbers; the row continues on a second line after 5 blanks.
TEST_F(Readers, IntegerCode1WithMoreThan99Columns) {
  std::string digits;
  for (int j = 1; j <= 101; ++j) digits += static_cast<char>('0' + j % 10);
  write_file("input", control("1", "", "(101I1)", "1") + digits + "\r\n");
  Storage s(101);
  EXPECT_EQ(run({"input", "listing"}, [&] {
              IntView a = s.ints();
              util_read_int_2d(a, kTitle, 1, 101, 0, kIn, kList);
            }),
            -1);
  std::string line1 = " " + blanks(4) + " 1 2 3 4 5 6 7 8 9";
  for (int j = 10; j <= 60; ++j) line1 += std::to_string(j);
  std::string line2 = " " + blanks(4);
  for (int j = 61; j <= 98; ++j) line2 += std::to_string(j);
  line2 += "910101";
  std::string row1 = "0  1 ", row2 = blanks(5);
  for (int j = 1; j <= 60; ++j) row1 += std::string(" ") + digits[j - 1];
  for (int j = 61; j <= 101; ++j) row2 += std::string(" ") + digits[j - 1];
  std::vector<std::string> expected = text_announcement(kTitle, 0, 1, "(101I1)");
  append(expected, {"", line1, line2, " " + repeat('.', 129), row1, row2});
  EXPECT_EQ(bytes("listing"), records(expected));
}

// Saved layer records read back unformatted: the layer exactly, bit for bit; an integer layer
// gets the bit patterns; successive reads take successive record pairs; bytes beyond the layer in
// a data record are passed over.
TEST_F(Readers, UnformattedLayersFromSavedRecords) {
  const std::uint32_t bits1[6] = {0x3DCCCCCDu, 0x80000000u, 0x000116C2u, 0x7F7FC99Eu, 0xC0E80000u, 0x7FC00001u};
  const std::uint32_t bits2[7] = {0x3F800000u, 0xBF800000u, 0x00000001u, 0x41200000u, 0x00000000u, 0x42C80000u, 0xDEADBEEFu};
  std::string data1, data2;
  for (std::uint32_t b : bits1) data1 += le32(b);
  for (std::uint32_t b : bits2) data2 += le32(b);
  write_file("saved", unformatted_file({header44(), data1, header44(), data2}));
  write_file("input", control("-9", "", "", "-1") + control("-9", "", "", "-1"));
  Storage reals(6), ints(6);
  EXPECT_EQ(run({"input", "listing", "saved"}, [&] {
              RealView a = reals.reals();
              IntView b = ints.ints();
              util_read_real_2d(a, kTitle, 2, 3, 1, kIn, kList);
              util_read_int_2d(b, kTitle, 2, 3, 0, kIn, kList);
            }),
            -1);
  std::vector<std::string> expected = unformatted_announcement(kTitle, 1, "  9");
  append(expected, unformatted_announcement(kTitle, 0, "  9"));
  EXPECT_EQ(bytes("listing"), records(expected));
  EXPECT_EQ(reals.words(), std::vector<std::uint32_t>(bits1, bits1 + 6));
  EXPECT_EQ(ints.words(), std::vector<std::uint32_t>(bits2, bits2 + 6));
}

// The integer multiplier keeps the low 32 bits of each product.
TEST_F(Readers, IntegerMultiplierWrapsInTwosComplement) {
  const std::int32_t values[6] = {2147483647, std::numeric_limits<std::int32_t>::min(), 3, 0x40000000, -5, 0};
  std::string data;
  for (std::int32_t v : values) data += le32(v);
  write_file("saved", unformatted_file({header44(), data}));
  write_file("input", control("-9", "2", "", "0"));
  Storage s(6);
  EXPECT_EQ(run({"input", "listing", "saved"}, [&] {
              IntView a = s.ints();
              util_read_int_2d(a, kTitle, 2, 3, 1, kIn, kList);
            }),
            -1);
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(s.int_values(), (std::vector<std::int32_t>{-2, 0, 6, min, -10, 0}));
  std::vector<std::string> expected = unformatted_announcement(kTitle, 1, "  9");
  append(expected, {"", " " + blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3", " " + repeat('.', 41),
                    "0  1  " + right("-2", 11) + " " + right("0", 11) + " " + right("6", 11),
                    "0  2  " + right("-2147483648", 11) + " " + right("-10", 11) + " " + right("0", 11)});
  EXPECT_EQ(bytes("listing"), records(expected));
}

// Unit numbers far outside the usual range are ordinary file units of the unit layer; their
// numbers are too wide for the announcement's I3 field.
TEST_F(Readers, UnformattedSourceAtTheEndsOfTheIntegerRange) {
  struct Case {
    std::string source, unit3;
  };
  for (const Case& c : {Case{"-999999999", "***"}, Case{"-40000", "***"}}) {
    SCOPED_TRACE(c.source);
    write_file("saved", unformatted_file({header44(), le32(1.25f)}));
    write_file("input", control(c.source, "", "", "-1"));
    Storage s(1);
    EXPECT_EQ(run({"input", "listing", "saved"}, [&] {
                RealView a = s.reals();
                util_read_real_2d(a, kTitle, 1, 1, 0, kIn, kList);
              }),
              -1);
    EXPECT_EQ(bytes("listing"), records(unformatted_announcement(kTitle, 0, c.unit3)));
    EXPECT_EQ(s.real_values(), std::vector<float>{1.25f});
  }
}

// The real multiplier: each product rounded to 32 bits.
TEST_F(Readers, RealMultiplierRoundsEachProductTo32Bits) {
  const float values[2] = {0.1f, 3.3333333f};
  write_file("saved", unformatted_file({header44(), le32(values[0]) + le32(values[1])}));
  write_file("input", control("-9", "0.3", "", "-1"));
  Storage s(2);
  EXPECT_EQ(run({"input", "listing", "saved"}, [&] {
              RealView a = s.reals();
              util_read_real_2d(a, kTitle, 1, 2, 1, kIn, kList);
            }),
            -1);
  const double mult = 0.3f;  // the 32-bit multiplier; each product of two 32-bit reals is exact in 64 bits
  EXPECT_EQ(s.real_values(), (std::vector<float>{static_cast<float>(mult * values[0]), static_cast<float>(mult * values[1])}));
}

// A product beyond the 32-bit range is an arithmetic fault of the run: the fatal report, with the
// listing holding the announcement of the array.
Storage fault_layer(2);
void read_with_overflowing_multiplier() {
  RealView a = fault_layer.reals();
  util_read_real_2d(a, kTitle, 1, 2, 1, kIn, kList);
}

TEST_F(Readers, ProductBeyondTheRealRangeEndsTheRun) {
  write_file("input", control("1", "1.0E10", "(2F10.0)", "0") + "       1.0    3.0E38\r\n");
  Console console{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  EXPECT_EQ(io_run_program({path("input"), path("listing")}, read_with_overflowing_multiplier, console), 1);
  EXPECT_EQ(bytes("listing"), records(text_announcement(kTitle, 1, 1, "(2F10.0)")));
  std::rewind(console.err);
  char text[200] = {};
  EXPECT_GT(std::fread(text, 1, sizeof text - 1, console.err), 0u);
  EXPECT_EQ(std::string(text), "\r\nrun-time error F6700: ARITH()\r\n- floating-point overflow\r\n");
  for (std::FILE* f : {console.in, console.out, console.err}) std::fclose(f);
}

TEST_F(Readers, OneDimensionalArrays) {
  // Text: announcement with its empty line, values over three records, multiplier, ten per line;
  // then ARRSOURCE -1 and 0 are constants, announced with the constant line and not printed.
  write_file("input", control("1", "2", "(5F10.0)", "0") +
                          "       0.5       1.0       1.5       2.0       2.5\r\n"
                          "       3.0       3.5       4.0       4.5       5.0\r\n"
                          "       5.5       6.0\r\n" +
                          control("-1", "3.5", "(5F10.0)", "0") + control("0", "", "", "0") +
                          control("1", "", "(5F10.0)", "-1") + "         7\r\n");
  Storage text(12), minus(4, 1), zero(4, 1), quiet(1);
  EXPECT_EQ(run({"input", "listing"}, [&] {
              RealView a = text.reals(), b = minus.reals(), c = zero.reals(), d = quiet.reals();
              util_read_real_1d(a, kTitle, 12, kIn, kList);
              util_read_real_1d(b, kTitle, 4, kIn, kList);
              util_read_real_1d(c, kTitle, 4, kIn, kList);
              util_read_real_1d(d, kTitle, 1, kIn, kList);
            }),
            -1);
  auto field = [](int v) { return v < 10 ? "  " + std::to_string(v) + ".0000    " : "  " + std::to_string(v) + ".000    "; };
  std::string line1 = " " + field(1), line2 = " " + field(11) + " " + field(12);
  for (int v = 2; v <= 10; ++v) line1 += " " + field(v);
  std::vector<std::string> expected = {"0", "", "",
                                       blanks(30) + kTitle + " WILL BE READ ON UNIT  1 USING FORMAT: (5F10.0)            ",
                                       blanks(30) + repeat('-', 79), "", line1, line2,
                                       constant_line(kTitle, "   3.500000    ", 0),
                                       constant_line(kTitle, "   .0000000    ", 0),
                                       "0", "", "",
                                       blanks(30) + kTitle + " WILL BE READ ON UNIT  1 USING FORMAT: (5F10.0)            ",
                                       blanks(30) + repeat('-', 79), ""};
  EXPECT_EQ(bytes("listing"), records(expected));
  std::vector<float> values;
  for (int v = 1; v <= 12; ++v) values.push_back(static_cast<float>(v));
  EXPECT_EQ(text.real_values(), values);
  EXPECT_EQ(minus.real_values(), std::vector<float>(4, 3.5f));
  EXPECT_EQ(zero.real_values(), std::vector<float>(4, 0.0f));
  EXPECT_EQ(quiet.real_values(), std::vector<float>{7.0f});
}

// Arrays without values: the control record is read and the array announced, but no data are
// read and nothing is printed, so the next control record follows at once.
TEST_F(Readers, ArraysWithoutValuesReadNoData) {
  write_file("input", control("1", "", "(3F10.0)", "0") + control("1", "", "(3I10)", "0") +
                          control("-9", "", "", "0") + control("1", "", "(3F10.0)", "0") +
                          control("0", "5.0", "", "0"));
  Storage s(2, 0x11111111u);
  EXPECT_EQ(run({"input", "listing"}, [&] {
              RealView r = s.reals().sub(1, 0);
              IntView i = s.ints().sub(1, 0);
              util_read_real_2d(r, kTitle, 2, 0, 1, kIn, kList);
              util_read_int_2d(i, kTitle, 0, 3, 0, kIn, kList);
              util_read_real_2d(r, kTitle, -1, 2, 0, kIn, kList);
              util_read_real_1d(r, kTitle, 0, kIn, kList);
              RealView whole = s.reals();
              util_read_real_2d(whole, kTitle, 1, 2, 0, kIn, kList);
            }),
            -1);
  std::vector<std::string> expected = text_announcement(kTitle, 1, 1, "(3F10.0)");
  append(expected, text_announcement(kTitle, 0, 1, "(3I10)"));
  append(expected, unformatted_announcement(kTitle, 0, "  9"));
  append(expected, {"0", "", "", blanks(30) + kTitle + " WILL BE READ ON UNIT  1 USING FORMAT: (3F10.0)            ",
                    blanks(30) + repeat('-', 79), ""});
  append(expected, {constant_line(kTitle, "   5.000000    ", 0)});
  EXPECT_EQ(bytes("listing"), records(expected));
  EXPECT_EQ(s.real_values(), std::vector<float>(2, 5.0f));
}

// The announcement stands in the listing before the data are read, so a run that ends on bad
// data names the array, its unit and its format.
TEST_F(Readers, AnnouncementPrecedesAFailedRead) {
  struct Case {
    std::string format, data, report;
  };
  const std::vector<Case> cases = {
      {"(3F10.0)", "", "\r\nrun-time error F6501: READ("},      // no record for the row
      {"3F10.0)", "       1.0\r\n", "\r\nrun-time error F6981: READ("},  // no opening parenthesis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    write_file("input", control("7", "", c.format, "-1"));
    write_file("data", c.data);
    Storage s(3);
    EXPECT_EQ(run({"input", "listing", "data"}, [&] {
                RealView a = s.reals();
                util_read_real_2d(a, kTitle, 1, 3, 2, kIn, kList);
              }),
              1);
    EXPECT_EQ(bytes("listing"), records(text_announcement(kTitle, 2, 7, c.format)));
    EXPECT_EQ(err_text().rfind(c.report + path("data") + ")\r\n- ", 0), 0u) << err_text();
  }
}

}  // namespace
}  // namespace kestrun
