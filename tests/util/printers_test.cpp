// Layer printers and column-number headings, compared record by record with listings written out
// by hand from the layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "util/layouts.h"
#include "util/util.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr std::int32_t kList = 4;
const std::string kHead = "            HEAD";

// The page header of a layer: the new-page line with the label and numbers, then the dashes.
std::vector<std::string> page_header(const std::string& label, int layer, int step, int period) {
  return {"1" + blanks(10) + label + " IN LAYER" + right(std::to_string(layer), 3) + " AT END OF TIME STEP" +
              right(std::to_string(step), 3) + " IN STRESS PERIOD" + right(std::to_string(period), 3),
          blanks(11) + repeat('-', 71)};
}

class Printers : public RunFixture {
 protected:
  // Runs `body` with a new listing as the only file and returns the listing.
  std::string listing_of(const std::function<void()>& body) {
    std::filesystem::remove(path("listing"));
    EXPECT_EQ(run({"listing"}, body), -1);
    return bytes("listing");
  }
};

struct HeadingCase {
  std::int32_t FIRSTCOL, LASTCOL, LEADCELLS, PERLINE, CELLWIDTH;
  std::vector<std::string> lines;
};

TEST_F(Printers, ColumnNumberHeadings) {
  const std::vector<HeadingCase> cases = {
      // Columns 1 to 3 under layout 12: digits in cells 12, 24 and 36, 41 dots.
      {1, 3, 0, 10, 12, {"", " " + blanks(11) + "1" + blanks(11) + "2" + blanks(11) + "3", " " + repeat('.', 41)}},
      // Columns 1 to 12 under layout 3: units digits in cells 3 + 8j, tens digits in 82, 90, 98.
      {1, 12, 3, 15, 8,
       {"",
        " " + blanks(3) + "       1       2       3       4       5       6       7       8       9      10      11      12",
        " " + repeat('.', 104)}},
      // Cell width 2: each hundreds digit replaces the units digit of the column before.
      {99, 101, 4, 60, 2, {"", " " + blanks(4) + "910101", " " + repeat('.', 15)}},
      // A line longer than 130 cells: no number line, 130 dots.
      {1, 20, 0, 20, 7, {"", " " + repeat('.', 130)}},
      // Column numbers above 999 show their last three digits.
      {998, 1001, 0, 10, 5, {"", " " + std::string("  998  999  000  001"), " " + repeat('.', 25)}},
      // No columns: no heading at all.
      {5, 4, 0, 10, 12, {}},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "columns " << c.FIRSTCOL << " to " << c.LASTCOL);
    EXPECT_EQ(listing_of([&] {
                util_print_column_numbers(c.FIRSTCOL, c.LASTCOL, c.LEADCELLS, c.PERLINE, c.CELLWIDTH, kList);
              }),
              records(c.lines));
  }
}

// One value 1.5 in a layer of one column and one row, under every print code.
struct CodeCase {
  std::int32_t code;
  std::size_t number_blanks;  // blanks before the digit 1 on the number line
  std::size_t dots;
  std::string field;          // the value's field
};

TEST_F(Printers, EveryPrintCodeInBothForms) {
  const std::string g114 = "  1.500    ";
  const std::vector<CodeCase> cases = {
      {1, 10, 16, "  1.50    "},   {2, 13, 19, "  1.50000    "}, {3, 10, 16, "    1.5"},
      {4, 10, 16, "   1.50"},      {5, 10, 16, "  1.500"},       {6, 10, 16, " 1.5000"},
      {7, 8, 14, "   2."},         {8, 8, 14, "  1.5"},          {9, 8, 14, " 1.50"},
      {10, 8, 14, "1.500"},        {11, 8, 14, "*****"},         {12, 11, 17, g114},
      {0, 11, 17, g114},           {13, 11, 17, g114},           {-5, 11, 17, g114},
  };
  Storage s(1);
  s.reals().set(1, 1.5f);
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "print code " << c.code);
    const std::vector<std::string> body = {"", " " + blanks(c.number_blanks) + "1", " " + repeat('.', c.dots),
                                           "0  1  " + c.field};
    std::vector<std::string> with_header = page_header(kHead, 2, 3, 4);
    append(with_header, body);
    EXPECT_EQ(listing_of([&] { util_print_layer_wrapped(s.reals(), kHead, 3, 4, 1, 1, 0, c.code, kList); }),
              records(body));
    EXPECT_EQ(listing_of([&] { util_print_layer_wrapped(s.reals(), kHead, 3, 4, 1, 1, 2, c.code, kList); }),
              records(with_header));
    EXPECT_EQ(listing_of([&] { util_print_layer_strips(s.reals(), kHead, 3, 4, 1, 1, 2, c.code, kList); }),
              records(with_header));
  }
}

// 25 columns and 2 rows under print code 2; the value of column j in row I is 100 I + j, which
// G13.6 prints with three decimals.
class Code2Layer : public Printers {
 protected:
  Code2Layer() : s(50) {
    for (int I = 1; I <= 2; ++I)
      for (int j = 1; j <= 25; ++j) s.reals().set((I - 1) * 25 + j, static_cast<float>(100 * I + j));
  }
  static std::string field(int I, int j) { return "  " + std::to_string(100 * I + j) + ".000    "; }
  // Column numbers first..last, 14 cells each.
  static std::string number_line(int first, int last) {
    std::string line = " ";
    for (int j = first; j <= last; ++j) line += right(std::to_string(j), 14);
    return line;
  }
  Storage s;
};

TEST_F(Code2Layer, StripsArePagesOfNineColumns) {
  std::vector<std::string> expected;
  const int strips[3][2] = {{1, 9}, {10, 18}, {19, 25}};
  const std::size_t dots[3] = {130, 130, 103};
  for (int k = 0; k < 3; ++k) {
    append(expected, page_header(kHead, 1, 2, 3));
    append(expected, {"", number_line(strips[k][0], strips[k][1]), " " + repeat('.', dots[k])});
    for (int I = 1; I <= 2; ++I) {
      std::string row = "0" + right(std::to_string(I), 3) + "  " + field(I, strips[k][0]);
      for (int j = strips[k][0] + 1; j <= strips[k][1]; ++j) row += " " + field(I, j);
      expected.push_back(row);
    }
  }
  EXPECT_EQ(listing_of([&] { util_print_layer_strips(s.reals(), kHead, 2, 3, 25, 2, 1, 2, kList); }),
            records(expected));
}

TEST_F(Code2Layer, WrappedRowsTakeThreeLines) {
  std::vector<std::string> expected = page_header(kHead, 1, 2, 3);
  append(expected, {"", number_line(1, 9), number_line(10, 18), number_line(19, 25), " " + repeat('.', 130)});
  for (int I = 1; I <= 2; ++I) {
    std::string first = "0" + right(std::to_string(I), 3) + "  " + field(I, 1);
    for (int j = 2; j <= 9; ++j) first += " " + field(I, j);
    std::string second = blanks(5), third = blanks(5);
    for (int j = 10; j <= 18; ++j) second += " " + field(I, j);
    for (int j = 19; j <= 25; ++j) third += " " + field(I, j);
    append(expected, {first, second, third});
  }
  EXPECT_EQ(listing_of([&] { util_print_layer_wrapped(s.reals(), kHead, 2, 3, 25, 2, 1, 2, kList); }),
            records(expected));
}

// 10 columns under print code 12 (as many as a line holds): each wrapped row is followed by an
// empty line. Layer numbers of 0 or less print no header in the wrapped form; strips always do.
TEST_F(Printers, FullLineRowsAndHeadersByLayerNumber) {
  Storage s(20);
  for (int v = 11; v <= 30; ++v) s.reals().set(v - 10, static_cast<float>(v));
  auto field = [](int v) { return "  " + std::to_string(v) + ".00    "; };
  std::string numbers = " ";
  for (int j = 1; j <= 10; ++j) numbers += right(std::to_string(j), 12);
  std::vector<std::string> heading = {"", numbers, " " + repeat('.', 125)};
  std::vector<std::string> rows;
  for (int I = 1; I <= 2; ++I) {
    std::string row = "0" + right(std::to_string(I), 3) + "  " + field(10 * I + 1);
    for (int j = 2; j <= 10; ++j) row += " " + field(10 * I + j);
    rows.push_back(row);
  }
  std::vector<std::string> wrapped = heading;
  for (const std::string& row : rows) append(wrapped, {row, ""});
  std::vector<std::string> strip = page_header("     SOME VALUES", 0, 5, 6);
  append(strip, heading);
  append(strip, rows);

  for (std::int32_t layer : {0, -1}) {
    EXPECT_EQ(listing_of([&] { util_print_layer_wrapped(s.reals(), "     SOME VALUES", 5, 6, 10, 2, layer, 12, kList); }),
              records(wrapped));
  }
  EXPECT_EQ(listing_of([&] { util_print_layer_strips(s.reals(), "     SOME VALUES", 5, 6, 10, 2, 0, 12, kList); }),
            records(strip));
}

TEST_F(Printers, LayerWithoutValuesPrintsNothing) {
  Storage s(4);
  const std::int32_t dims[][2] = {{0, 2}, {2, 0}, {-3, 2}, {2, -1}};
  for (const auto& d : dims) {
    EXPECT_EQ(listing_of([&] {
                util_print_layer_wrapped(s.reals(), kHead, 1, 1, d[0], d[1], 1, 12, kList);
                util_print_layer_strips(s.reals(), kHead, 1, 1, d[0], d[1], 1, 12, kList);
              }),
              "");
  }
}

// The layout table follows the rules that tie its parameters together.
TEST(PrintLayouts, ParametersFollowTheirRules) {
  for (std::int32_t code = 1; code <= 12; ++code) {
    const PrintLayout& l = real_print_layout(code);
    EXPECT_EQ(l.CELLWIDTH, 129 / l.PERLINE) << code;
    EXPECT_EQ(l.LEADCELLS, l.PERLINE > 12 ? 3 : 0) << code;
    EXPECT_NE(l.strip, nullptr);
  }
  EXPECT_EQ(&real_print_layout(0), &real_print_layout(12));
  EXPECT_EQ(&real_print_layout(13), &real_print_layout(12));
  for (std::int32_t c = 1; c <= 5; ++c) {
    const PrintLayout& l = int_print_layout(c);
    EXPECT_EQ(l.PERLINE, ((125 / (c + 1)) / 5) * 5) << c;
    EXPECT_EQ(l.CELLWIDTH, c + 1) << c;
    EXPECT_EQ(l.LEADCELLS, 4) << c;
  }
  const PrintLayout& zero = int_print_layout(0);
  EXPECT_EQ(zero.PERLINE, 10);
  EXPECT_EQ(zero.CELLWIDTH, 12);
  EXPECT_EQ(zero.LEADCELLS, 0);
  EXPECT_EQ(&int_print_layout(6), &zero);
  EXPECT_EQ(&int_print_layout(7), &zero);
}

}  // namespace
}  // namespace kestrun
