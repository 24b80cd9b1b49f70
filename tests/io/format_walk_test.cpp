// Walking formats against the items of whole statements: records, groups, reversion, the end of
// the statement, positioning and the modes that last through a statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/format.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

using Records = std::vector<std::string>;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(FormatWalk, RecordsOfTheSystemsFormats) {
  // A statement without items still writes one record. Its 1X stays pending and is dropped, so the
  // record is empty and does not hold a blank.
  EXPECT_EQ(write_records("(1X)", {}), Records{""});
  std::int32_t used = 1234, size = 50000;
  EXPECT_EQ(write_records("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)", {item(used), item(size)}),
            Records{"   1234 ELEMENTS OF X ARRAY USED OUT OF  50000"});
  // Positioning pending when the values run out is dropped; "/" still acts before that.
  float percent = 0.5f, rate = -1.25f;
  // ".50" has no zero before the point, so F20.2 puts 17 blanks before its 3 characters, and 15
  // before the 5 of "-1.25". The three slashes then end the text record and two empty ones, and
  // the statement's end writes a fourth.
  EXPECT_EQ(write_records("('0',15X,'PERCENT DISCREPANCY =',F20.2,30X,'PERCENT DISCREPANCY =',F20.2,/,/,/)",
                          {item(percent), item(rate)}),
            (Records{"0" + std::string(15, ' ') + "PERCENT DISCREPANCY =" + std::string(17, ' ') + ".50" +
                         std::string(30, ' ') + "PERCENT DISCREPANCY =" + std::string(15, ' ') + "-1.25",
                     "", "", ""}));
  EXPECT_EQ(write_records("('0',/,/,/,30X,'X')", {}), (Records{"0", "", "", std::string(30, ' ') + "X"}));
  // A doubled apostrophe gives one, and 3H takes exactly the next three characters, the blank
  // included.
  EXPECT_EQ(write_records("('IT''S',3HA B,1X,'\"Q\"')", {}), Records{"IT'SA B \"Q\""});
}

TEST(FormatWalk, BudgetLineWithLabelsAsWords) {
  const char label[] = "   CONSTANT HEAD";
  float volume = 1234.5f, rate = 0.0f;
  // The label is 16 characters, passed as four items of four, so each 4A4 uses up one whole label.
  Item items[] = {chars(label, 4, 4), item(volume), chars(label, 4, 4), item(rate)};
  StringSink sink;
  // G14.5 shows both values without an exponent, as ten columns followed by four blanks: 1234.5
  // keeps five digits in all, and zero gets five decimals.
  format_write(Format::system("(1X,18X,4A4,' =',G14.5,39X,4A4,' =',G14.5)"), items, sink);
  EXPECT_EQ(sink.records, Records{std::string(19, ' ') + "   CONSTANT HEAD =    1234.5    " + std::string(39, ' ') +
                                  "   CONSTANT HEAD =    .00000    "});
}

TEST(FormatWalk, ReversionToTheLastTopLevelGroupKeepsTheScaleFactor) {
  std::vector<float> values(25, 1.0e6f);
  StringSink sink;
  Item items[] = {real32_run(values.data(), 25)};
  // The last top-level group is the whole inner parenthesis, not the nested 9(1X,G12.5). Each pass
  // therefore takes 1 + 9 = 10 values, and 25 values give records of 10, 10 and 5.
  format_write(Format::system("((1X,1P,G12.5,9(1X,G12.5)))"), items, sink);
  std::string field = "  1.00000E+06";  // 1X and G12.5 in the exponent form with 1P
  EXPECT_EQ(sink.records, (Records{repeat(field, 10), repeat(field, 10), repeat(field, 5)}));
}

TEST(FormatWalk, WrappedRowRevertsToItsContinuationGroup) {
  std::int32_t row = 7;
  std::vector<float> values(20, 1.5f);
  Item items[] = {item(row), real32_run(values.data(), 20)};
  StringSink sink;
  // The 20 values split into 15 before "/" and 5 in the closing group. The 1X after the fifth is
  // still pending when the values run out, so it adds no blank.
  format_write(Format::system("('0',I3,1X,15(1X,F7.1),/,(5X,15(1X,F7.1)))"), items, sink);
  std::string field = "     1.5";
  EXPECT_EQ(sink.records, (Records{"0  7 " + repeat(field, 15), "     " + repeat(field, 5)}));
}

TEST(FormatWalk, RowOfExactlyPerlineValuesEndsWithAnEmptyRecord) {
  std::int32_t row = 1;
  std::vector<float> values(10, 2.0f);
  Item items[] = {item(row), real32_run(values.data(), 10)};
  StringSink sink;
  // After the tenth value the walk goes on until a descriptor needs an item. It passes "/", which
  // opens a second record, and the 5X and 1X behind it are dropped, which leaves that record
  // empty. 1P does not change 2.000, because G shows it without an exponent.
  format_write(Format::system("('0',I3,2X,1P,G11.4,9(1X,G11.4),/,(5X,10(1X,G11.4)))"), items, sink);
  EXPECT_EQ(sink.records, (Records{"0  1  " + std::string("  2.000    ") + repeat("   2.000    ", 9), ""}));
}

TEST(FormatWalk, ReversionWithoutGroupGoesToTheStart) {
  std::vector<std::int32_t> values = {1, 2, 3, 4, 5};
  Item items[] = {int32_run(values.data(), 5)};
  // With no inner group the whole format is used again, so 1X puts its blank at the head of every
  // record.
  EXPECT_EQ(write_records("(1X,2I3)", {items[0]}), (Records{"   1  2", "   3  4", "   5"}));
  // The last top-level group is entered again with its repeat count, and what follows it acts.
  EXPECT_EQ(write_records("(I2,2(I2),'|')", {items[0]}), (Records{" 1 2 3|", " 4 5|"}));
  // With four values the second I2 of the repeated group finds no item. The statement ends there,
  // before '|' is reached.
  EXPECT_EQ(write_records("(I2,2(I2),'|')", {int32_run(values.data(), 4)}), (Records{" 1 2 3|", " 4"}));
}

TEST(FormatWalk, StatementEndsAtColon) {
  std::int32_t v = 5;
  // A colon ends the statement when no item is left. Without it, literals are still written up to
  // the next data descriptor or the end of the format.
  EXPECT_EQ(write_records("(I2,' A',:,' B')", {item(v)}), Records{" 5 A"});
  EXPECT_EQ(write_records("(I2,' A',' B')", {item(v)}), Records{" 5 A B"});
}

// Reverting to a part without a data descriptor would never use up an item and would go on for
// ever. The error number follows the kind of the waiting item: 6207 for an integer, 6206 for a
// real and 6205 for characters.
TEST(FormatWalk, NoReversionWithoutDataDescriptorIsFatalByKind) {
  std::int32_t i = 1;
  float f = 1;
  char c[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(error_of([&] { write_records("(1X,'A')", {item(i)}); }), 6207);
  EXPECT_EQ(error_of([&] { write_records("('0')", {item(f)}); }), 6206);
  EXPECT_EQ(error_of([&] { write_records("(1X)", {chars(c, 4)}); }), 6205);
  // A top-level group with no data descriptor after which none follows.
  EXPECT_EQ(error_of([&] { write_records("(I3,(1X))", {item(i), item(i)}); }), 6207);
}

TEST(FormatWalk, DescriptorThatCannotEditTheItemIsFatalByKind) {
  std::int32_t i = 1;
  float f = 1;
  double d = 1;
  char c[4] = {'A', 'B', 'C', 'D'};
  const std::pair<const char*, Item> rows[] = {
      {"(I4)", chars(c, 4)}, {"(F8.2)", item(i)}, {"(I4)", item(f)}, {"(A4)", item(d)},
      {"(L4)", item(i)},     {"(L4)", item(f)},   {"(Z8)", item(i)}, {"(L4)", chars(c, 4)},
  };
  // Matched to rows by index, so both must change together. The number depends on the item and not
  // on the descriptor: an integer gives 6207 under F8.2, L4 and Z8 alike.
  const int expected[] = {6205, 6207, 6206, 6206, 6207, 6206, 6207, 6205};
  for (std::size_t n = 0; n < std::size(rows); ++n) {
    EXPECT_EQ(error_of([&] { write_records(rows[n].first, {rows[n].second}); }), expected[n]) << rows[n].first;
    EXPECT_EQ(error_of([&] {
                // A new source for each row gives every read its own unread record. Reading must
                // fail with the same number as writing.
                StringSource source({"1234567890"});
                format_read(Format::runtime(rows[n].first), {&rows[n].second, 1}, source);
              }),
              expected[n])
        << rows[n].first;
  }
}

TEST(FormatWalk, NoLineEndOnTheLastRecord) {
  std::int32_t v = 42;
  StringSink sink;
  Item items[] = {item(v)};
  format_write(Format::runtime("(I3,$)"), items, sink);
  EXPECT_EQ(sink.records, Records{" 42"});
  EXPECT_EQ(sink.line_ends, std::vector<bool>{false});
  sink = {};
  format_write(Format::runtime("('A',$,/,'B')"), {}, sink);  // "$" counts in the record it is met in
  EXPECT_EQ(sink.records, (Records{"A", "B"}));
  EXPECT_EQ(sink.line_ends, (std::vector<bool>{true, true}));

  StringSource source({"123456", "789"});
  std::int32_t read = 0;
  Item read_items[] = {item(read)};
  // I3 uses 3 of the 6 characters, and "$" asks the source to keep the others. The next read has
  // no "$" and must take that request back.
  format_read(Format::runtime("(I3,$)"), read_items, source);
  EXPECT_EQ(read, 123);
  EXPECT_TRUE(source.keep_rest);
  EXPECT_EQ(source.consumed, 3u);
  format_read(Format::runtime("(I3)"), read_items, source);
  EXPECT_FALSE(source.keep_rest);
}

TEST(FormatWalk, TabsMoveBothWaysAndOverwrite) {
  EXPECT_EQ(write_records("(T5,'AB',T2,'XY')", {}), Records{" XY AB"});
  EXPECT_EQ(write_records("(5X,'ABC',TL2,'Z')", {}), Records{"     AZC"});
  EXPECT_EQ(write_records("(1X,'ABC',T10)", {}), Records{" ABC"});
  // TL10 from column 7 would pass the start of the record, so it stops at column 1 and 'E'
  // replaces 'A'.
  EXPECT_EQ(write_records("('ABC',TR2,'D',TL10,'E')", {}), Records{"EBC  D"});
  std::int32_t v = 7;
  // The leading blanks of a number overwrite too: I3 at column 2 replaces "BCD" with "  7".
  EXPECT_EQ(write_records("('ABCDEF',T2,I3)", {item(v)}), Records{"A  7EF"});

  std::int32_t a = 0, b = 0;
  StringSource source({"1234"});
  Item items[] = {item(a), item(b)};
  // T3 and I2 read columns 3 and 4, which leaves the position at column 5. TL4 goes back to column
  // 1, so the second I2 reads "12".
  format_read(Format::runtime("(T3,I2,TL4,I2)"), items, source);
  EXPECT_EQ(a, 34);
  EXPECT_EQ(b, 12);
}

TEST(FormatWalk, ModesLastThroughTheStatementOnly) {
  std::vector<float> values = {1.0e6f, 1.0e6f};
  Item items[] = {real32_run(values.data(), 2)};
  // 1P lasts across "/" within the statement, and is gone in the next one.
  EXPECT_EQ(write_records("(1P,E10.3,/,E10.3)", {items[0]}), (Records{" 1.000E+06", " 1.000E+06"}));
  // Without the scale factor the same value has no digit before the point, and its exponent is one
  // higher.
  EXPECT_EQ(write_records("(E10.3)", {items[0]}), (Records{"  .100E+07", "  .100E+07"}));
  std::int32_t v = 5;
  EXPECT_EQ(write_records("(SP,I3,/,I3)", {item(v), item(v)}), (Records{" +5", " +5"}));
  EXPECT_EQ(write_records("(I3)", {item(v)}), Records{"  5"});

  // Every read starts in the BN mode.
  std::int32_t r = 0;
  Item read_items[] = {item(r)};
  StringSource source({"1 2", "1 2"});
  // BZ reads the blank within "1 2" as a zero, giving 102. In the BN mode it is ignored, giving
  // 12.
  format_read(Format::runtime("(BZ,I3)"), read_items, source);
  EXPECT_EQ(r, 102);
  format_read(Format::runtime("(I3)"), read_items, source);
  EXPECT_EQ(r, 12);
}

TEST(FormatWalk, ReadingFieldsAndRecords) {
  // Three values separated by commas in one record read under 3I10.
  std::int32_t v[3] = {9, 9, 9};
  StringSource commas({"1,2,3"});
  Item items[] = {int32_run(v, 3)};
  // A comma ends a field before its full width of ten is used, and the next field starts after it.
  format_read(Format::system("(3I10)"), items, commas);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
  // A record that ends within a field leaves every further field of the record empty.
  StringSource short_record({"12"});
  // I1 takes "1", the first I5 gets only "2", and the second I5 gets nothing. An empty field
  // stores 0 and does not leave the 3 of the read before.
  format_read(Format::runtime("(I1,I5,I5)"), items, short_record);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 0);
  // "/" goes to the next record; the rest of the last record is skipped.
  StringSource slash({"1 junk", "2", "3", "after"});
  // Three records are taken by one statement, and the fourth must stay unread.
  format_read(Format::runtime("(I1,/,I1,/,I1)"), items, slash);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(slash.next, 3u);
  EXPECT_EQ(slash.statements, 1);
  // Reading past the last record is the source's end of file.
  StringSource ends({"1"});
  EXPECT_EQ(error_of([&] { format_read(Format::runtime("(I1,/,I1)"), items, ends); }), 6501);
  // A read with no items still takes one record.
  StringSource skip({"a", "b"});
  format_read(Format::runtime("(I5)"), {}, skip);
  EXPECT_EQ(skip.next, 1u);
}

TEST(FormatWalk, TitleOfThirtyTwoWordsOverTwoRecords) {
  std::string first(80, ' '), second = "SECOND";
  for (int i = 0; i < 80; ++i) first[i] = static_cast<char>('A' + i % 26);
  char title[128];
  StringSource source({first, second, "not read"});
  Item items[] = {chars(title, 4, 32)};
  // One pass of 20A4 fills 80 characters. Reversion takes the second record for the other 12
  // words, 48 characters, where blanks fill what follows "SECOND".
  format_read(Format::system("(20A4)"), items, source);
  EXPECT_EQ(std::string(title, 80), first);
  EXPECT_EQ(std::string(title + 80, 48), "SECOND" + std::string(42, ' '));
  EXPECT_EQ(source.next, 2u);
}

TEST(FormatWalk, ArrayFormatReadsARowOverSeveralRecords) {
  std::vector<std::string> records;
  for (int r = 0; r < 3; ++r) {
    std::string record;
    // Each field is 8 wide, four blanks and four characters: for r = 1 and c = 2 it is "    1.25".
    // The written point decides the value, not the .2 of F8.2.
    for (int c = 0; c < (r < 2 ? 10 : 5); ++c) record += "    " + std::to_string(r) + "." + std::to_string(c) + "5";
    records.push_back(record + (r == 2 ? "  999.99 rest" : ""));
  }
  // What follows the matching parenthesis, blanks or an X, is ignored. In the second format
  // reversion enters the group again with its count of 10, so it also takes ten values a record.
  for (const char* text : {"(10F8.2)            ", "(10(F8.2))          ", "(10F8.2)X           "}) {
    std::vector<float> row(25, -1.0f);
    StringSource source(records);
    Item items[] = {real32_run(row.data(), 25)};
    format_read(Format::runtime(text), items, source);
    for (int n = 0; n < 25; ++n) {
      EXPECT_EQ(row[n], std::stof(std::to_string(n / 10) + "." + std::to_string(n % 10) + "5")) << text << n;
    }
    // The third record has a sixth field that could be read, 999.99, but the walk stops at the
    // 25th value.
    EXPECT_EQ(source.next, 3u);
  }
  // Without its opening parenthesis the format fails at the first value.
  std::vector<float> row(25, -1.0f);
  StringSource source(records);
  Item items[] = {real32_run(row.data(), 25)};
  EXPECT_EQ(error_of([&] { format_read(Format::runtime("10F8.2)             "), items, source); }), 6981);
  EXPECT_EQ(row[0], -1.0f);
}

TEST(FormatWalk, LiteralInReadIsFatal) {
  std::int32_t v = 0;
  StringSource source({"12345"});
  Item items[] = {item(v)};
  // The error comes when the walk meets the literal, not before the read starts, so the first I2
  // has already stored 12.
  EXPECT_EQ(error_of([&] { format_read(Format::runtime("(I2,'X',I2)"), items, source); }), 6509);
  EXPECT_EQ(v, 12);
  StringSource again({"12345"});
  EXPECT_EQ(error_of([&] { format_read(Format::runtime("(I2,3HABC)"), items, again); }), 6509);
}

}  // namespace
}  // namespace kestrun
