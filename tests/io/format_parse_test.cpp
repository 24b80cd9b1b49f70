// Parsing the notation: what a format may hold, and where each error of a format held in a
// variable is placed and raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/format.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

using Records = std::vector<std::string>;

TEST(FormatParse, BlanksCaseCommasAndTrailingText) {
  std::int32_t v = 42;
  float f = 1.5f;
  // Blanks and tabs drop out even inside a number, so 1 0 X is 10X; commas may be missing or
  // doubled, and text after the closing parenthesis is ignored.
  const char* same[] = {"(10X,I5,F6.2)", "( 1 0 X , I 5 , F 6 . 2 )", "(\t1\t0X,i5,f6.2)", "(10XI5F6.2)",
                        "(10X,I5,F6.2) anything", "(1 0X,,I5,F6.2)"};
  for (const char* text : same) {
    EXPECT_EQ(write_records(text, {item(v), item(f)}), Records{std::string(10, ' ') + "   42  1.50"}) << text;
  }
  // kP directly before D, E, F or G, and signed or zero.
  EXPECT_EQ(write_records("(1PE10.3,-1PE10.3,0PE10.3)", {item(f), item(f), item(f)}),
            Records{" 1.500E+00  .015E+02  .150E+01"});
  EXPECT_EQ(write_records("(+2P,F6.1)", {item(f)}), Records{" 150.0"});
}

// The outer parentheses make no nodes, so node 4 opens 2(I3), the last group at the top level, and
// reversion starts there with its repeat count. Without an inner group it starts at node 0. The
// group (1X) holds no data descriptor, so going back to it could never take another item.
TEST(FormatParse, NodesAndReversionPoint) {
  using Op = FormatNode::Op;
  Format format = Format::runtime("(I5,(F5.1),2(I3))");
  std::vector<Op> ops;
  for (const FormatNode& node : format.nodes()) ops.push_back(node.op);
  EXPECT_EQ(ops, (std::vector<Op>{Op::IntEdit, Op::GroupOpen, Op::FixedEdit, Op::GroupClose, Op::GroupOpen,
                                  Op::IntEdit, Op::GroupClose, Op::End}));
  EXPECT_EQ(format.reversion_point(), 4u);
  EXPECT_EQ(format.nodes()[4].repeat, 2);
  EXPECT_TRUE(format.reversion_has_data());
  EXPECT_EQ(Format::runtime("(I5)").reversion_point(), 0u);
  EXPECT_FALSE(Format::runtime("(I5,(1X))").reversion_has_data());
}

TEST(FormatParse, GroupsNestSixteenDeep) {
  // The outer pair does not count towards the depth: this format has 17 opening parentheses in
  // all.
  std::string sixteen = "(" + std::string(16, '(') + "I2" + std::string(16, ')') + ")";
  std::string seventeen = "(" + std::string(17, '(') + "I2" + std::string(17, ')') + ")";
  std::int32_t v = 7;
  EXPECT_EQ(write_records(sixteen, {item(v)}), Records{" 7"});
  EXPECT_EQ(error_of([&] { write_records(seventeen, {item(v)}); }), 6986);
}

struct ErrorRow {
  const char* format;
  int error;
};

// Each format is walked with one integer item; the error is raised where the walk reaches it.
TEST(FormatParse, ErrorsOfAFormatHeldInAVariable) {
  // Rows are grouped by error. In rows such as (I5,2) the single item is used up by I5, yet the
  // walk goes on past it and meets the fault. I5.6 asks for six digits in five columns.
  const ErrorRow rows[] = {
      {"(I)", 6980}, {"(I5.)", 6980}, {"(F.2)", 6980}, {"(F10.)", 6980}, {"(E10.3E)", 6980},
      {"(G10.3E)", 6980}, {"(D)", 6980}, {"(L)", 6980}, {"(T)", 6980}, {"(TL)", 6980},
      {"(TR)", 6980}, {"(-P)", 6980}, {"(+)", 6980},
      {"I5)", 6981}, {"  X(I5)", 6981}, {"", 6981},
      {"(0I5)", 6982}, {"(0(I5))", 6982}, {"(-2I5)", 6982}, {"(0X)", 6982}, {"(+1X)", 6982},
      {"(3'AB')", 6983}, {"(2/)", 6983}, {"(2:)", 6983}, {"(2$)", 6983}, {"(2S)", 6983},
      {"(2BN)", 6983}, {"(2T5)", 6983}, {"(I5,2)", 6983}, {"(2,I5)", 6983},
      {"(X)", 6984}, {"(H)", 6984}, {"(P)", 6984},
      {"(BX)", 6985}, {"(B)", 6985},
      {"(F10)", 6987}, {"(E10,I5)", 6987}, {"(D10)", 6987}, {"(G10)", 6987},
      {"('ABC", 6988}, {"(5HAB", 6988}, {"(I5", 6988}, {"(I5,", 6988}, {"(I5,(1X)", 6988},
      {"(Q5)", 6989}, {"(I5,*)", 6989}, {"(\"A\")", 6989},
      {"(I5.6)", 6990},
      {"(I32768)", 6991}, {"(32768X)", 6991}, {"(F10.99999)", 6991},
  };
  for (const ErrorRow& row : rows) {
    // A new v for each row, since the read below may store 12345 in it before the fault is met.
    std::int32_t v = 1;
    EXPECT_EQ(error_of([&] { write_records(row.format, {item(v)}); }), row.error) << row.format;
    StringSource source({"12345"});
    Item items[] = {item(v)};
    EXPECT_EQ(error_of([&] { format_read(Format::runtime(row.format), items, source); }), row.error) << row.format;
  }
  std::int32_t v = 1;
  // 32767 is the largest count accepted; 32768X in the rows above gives 6991.
  EXPECT_EQ(error_of([&] { write_records("(32767X,I1)", {item(v)}); }), 0);
}

TEST(FormatParse, ErrorIsRaisedOnlyWhenTheWalkReachesIt) {
  std::int32_t v[2] = {1, 2};
  Format format = Format::runtime("(2I3,Q)");
  // Parsing stores the fault as the last node instead of raising it. With one item the walk stops
  // at the second I3, before that node; with two, both are used up and the search for the next
  // descriptor meets it, after 8 and 9 are stored.
  ASSERT_EQ(format.nodes().back().op, FormatNode::Op::Error);
  StringSource one({"  7"});
  Item first[] = {int32_run(v, 1)};
  EXPECT_EQ(error_of([&] { format_read(format, first, one); }), 0);
  EXPECT_EQ(v[0], 7);
  StringSource two({"  8  9"});
  Item both[] = {int32_run(v, 2)};
  EXPECT_EQ(error_of([&] { format_read(format, both, two); }), 6989);
  EXPECT_EQ(v[1], 9);
}

TEST(FormatParseDeathTest, FaultInABuiltInFormatAborts) {
  // A built-in format does not defer its error: the call itself aborts, with the number a runtime
  // format would raise, here 6988 for the missing parenthesis.
  EXPECT_DEATH(Format::system("(I5"), "F6988");
}

}  // namespace
}  // namespace kestrun
