// Model definition and the allotment of arrays in the work array.
#include <limits>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Checks how a model is set up: bas1_define reads the title, dimensions, time unit and unit table,
// then bas1_allocate hands out start indexes in the work array X. Allotment works by a running
// index, XNEXT, which is both the start of the next array and one more than the elements used so
// far. The fixtures write the input records, run the routine and compare the stored values with
// the echoed listing. The last test drives the Allotment helper directly, with XNEXT already
// advanced by an earlier user of X.
constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t BASUNIT = 1;

class Bas1Define : public RunFixture {
 protected:
  // Runs bas1_define on a basic input file with these contents.
  void define(const std::string& basic) {
    write_file("basic.txt", basic);
    start({"listing.txt", "basic.txt"});
    bas1_define(XNEXT, TITLE, NPERIODS, TIMEUNIT, SIMTIME, dims, NCELLS, BASUNIT, LISTUNIT, IUNIT);
  }
  // XNEXT and SIMTIME start at values that are wrong on purpose, so the test can see bas1_define
  // reset them to 1 and 0.
  std::int32_t XNEXT = 77, NPERIODS = 0, TIMEUNIT = 0, NCELLS = 0;
  float SIMTIME = 5.0f;
  Title TITLE{};
  Dims dims;
  UnitTable IUNIT;
};

TEST_F(Bas1Define, EchoesTitleDimensionsTimeUnitAndUnitTable) {
  const std::string first = "FIRST LINE " + repeat('a', 69);                // 80 characters
  // The title keeps 128 characters, 80 from the first line and 48 from the second. "SECOND LINE "
  // and the 36 b's make up those 48, so the 12 c's must disappear.
  const std::string second = "SECOND LINE " + repeat('b', 36) + repeat('c', 12);  // 60 characters
  // The record gives layers, rows, columns, periods and time unit in fields of ten, while Dims is
  // written columns first. Unit code 9 is out of range and is stored as 0. In the unit table each
  // field is three wide, so the final 999 touches the zero before it.
  define(first + "\n" + second + "\n" + "         2        10        15         3         7         9\n" +
         " 11 -1  0  0  0  0  0  0  0  0  0 22  0  0  0  0  0  0  0  0  0  0  0999\n");

  const std::string title = first + second.substr(0, 48);
  EXPECT_EQ(std::string(TITLE.data(), 128), title);
  EXPECT_EQ(dims.NLAYERS, 2);
  EXPECT_EQ(dims.NROWS, 10);
  EXPECT_EQ(dims.NCOLS, 15);
  EXPECT_EQ(NPERIODS, 3);
  EXPECT_EQ(TIMEUNIT, 0);
  EXPECT_EQ(NCELLS, 300);
  EXPECT_EQ(XNEXT, 1);
  EXPECT_EQ(SIMTIME, 0.0f);
  EXPECT_EQ(IUNIT(1), 11);
  EXPECT_EQ(IUNIT(2), -1);
  EXPECT_EQ(IUNIT(12), 22);
  EXPECT_EQ(IUNIT(24), 999);

  std::string elements, units;
  // Each number is padded to three columns, matching the width of the unit numbers printed beneath
  // it.
  for (int e = 1; e <= 24; ++e) elements += (e < 10 ? "  " : " ") + std::to_string(e);
  units = " 11 -1";
  for (int e = 3; e <= 11; ++e) units += "  0";
  units += " 22";
  for (int e = 13; e <= 23; ++e) units += "  0";
  units += "999";
  const std::vector<std::string> expected = {
      "1" + blanks(20) + "BRELLOX TOLVARIX",
      "0" + title,
      "    2 LAYERS        10 ROWS        15 COLUMNS",
      "   3 STRESS PERIOD(S) IN SIMULATION",
      " MODEL TIME UNITS ARE UNDEFINED",
      "0I/O UNITS:",
      " ELEMENT OF IUNIT:" + elements,
      "         I/O UNIT:" + units,
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1Define, TimeUnitCodesOutsideZeroToFiveBecomeUndefined) {
  const struct {
    int code;
    int stored;
    const char* line;
  } cases[] = {
      {-1, 0, " MODEL TIME UNITS ARE UNDEFINED"}, {0, 0, " MODEL TIME UNITS ARE UNDEFINED"},
      {1, 1, " MODEL TIME UNIT IS SECONDS"},      {2, 2, " MODEL TIME UNIT IS MINUTES"},
      {3, 3, " MODEL TIME UNIT IS HOURS"},        {4, 4, " MODEL TIME UNIT IS DAYS"},
      {5, 5, " MODEL TIME UNIT IS YEARS"},        {6, 0, " MODEL TIME UNITS ARE UNDEFINED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    char dims_record[64];
    std::snprintf(dims_record, sizeof dims_record, "%10d%10d%10d%10d%10d\n", 1, 1, 1, 1, c.code);
    // The empty second title line and the empty unit table line still have to be there, because
    // each is read as a record of its own.
    define(std::string("T\n\n") + dims_record + "\n");
    EXPECT_EQ(TIMEUNIT, c.stored);
    // Index 4 follows the page heading, title, dimensions and period count.
    EXPECT_EQ(lines("listing.txt").at(4), c.line);
  }
}

class Bas1Allocate : public RunFixture {
 protected:
  // Runs bas1_allocate on an options record; returns the exit status of a run's end, or -1.
  int allocate(const std::string& options, Dims dims, std::int32_t XSIZE) {
    write_file("basic.txt", options + "\n");
    start({"listing.txt", "basic.txt"});
    XNEXT = 1;
    // A result of -1 means bas1_allocate returned normally; any other value is the status with
    // which it ended the run.
    return run([&] { bas1_allocate(XNEXT, XSIZE, starts, BASUNIT, SAVESTART, dims, LISTUNIT); });
  }
  std::int32_t XNEXT = 0;
  std::int32_t SAVESTART = 0;
  BasicArrays starts;
  const std::string banner = "0BAS1 -- BASIC MODEL PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT  1";
};

TEST_F(Bas1Allocate, WorkedAllotment) {
  // Dims lists columns, rows, layers, so there are 300 cells. Double-precision heads take two
  // elements each, which moves the index from 1 to 601; LCONDVERT needs one layer fewer than the
  // grid, 150 elements; the output flags take four per layer, 8.
  ASSERT_EQ(allocate("         0         1", Dims{15, 10, 2}, 50000), -1);
  EXPECT_EQ(starts.LHEADCUR, 1);
  EXPECT_EQ(starts.LHEADPREV, 601);
  EXPECT_EQ(starts.LIBOUND, 901);
  EXPECT_EQ(starts.LCONDROW, 1201);
  EXPECT_EQ(starts.LCONDCOL, 1501);
  EXPECT_EQ(starts.LCONDVERT, 1801);
  EXPECT_EQ(starts.LDIAGCOEF, 1951);
  EXPECT_EQ(starts.LRHS, 2251);
  EXPECT_EQ(starts.LDELR, 2551);
  EXPECT_EQ(starts.LDELC, 2566);
  EXPECT_EQ(starts.LIOFLG, 2576);
  // The first option, 0, makes BUFF share the start of RHS and take no room. The saved heads
  // therefore follow IOFLG directly, and 2584 + 300 = 2884 is the next free index.
  EXPECT_EQ(starts.LBUFF, 2251);
  EXPECT_EQ(starts.LHEADSTART, 2584);
  EXPECT_EQ(XNEXT, 2884);
  EXPECT_EQ(SAVESTART, 1);
  const std::vector<std::string> expected = {
      banner,
      " ARRAYS RHS AND BUFF WILL SHARE MEMORY.",
      " START HEAD WILL BE SAVED",
      "   2883 ELEMENTS IN X ARRAY ARE USED BY BAS",
      "   2883 ELEMENTS OF X ARRAY USED OUT OF  50000",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1Allocate, OneLayerSeparateBufferAndNoStartingHeads) {
  ASSERT_EQ(allocate("         1         0", Dims{3, 2, 1}, 40000), -1);
  // With one layer there is nothing between layers, so LCONDVERT takes 0 * 6 elements and the next
  // array gets the same start. Equal start indexes are normal for an empty array.
  EXPECT_EQ(starts.LCONDVERT, starts.LDIAGCOEF);
  EXPECT_EQ(starts.LIOFLG, 54);
  EXPECT_EQ(starts.LBUFF, 58);       // after IOFLG
  EXPECT_EQ(starts.LHEADSTART, 64);  // the next free element, taking no room
  EXPECT_EQ(XNEXT, 64);
  const std::vector<std::string> expected = {
      banner,
      " START HEAD WILL NOT BE SAVED -- DRAWDOWN CANNOT BE CALCULATED",
      "     63 ELEMENTS IN X ARRAY ARE USED BY BAS",
      "     63 ELEMENTS OF X ARRAY USED OUT OF  40000",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1Allocate, WarnsOnlyWhenTheArraysPassTheEndOfX) {
  // XNEXT ends at 2884, so 2883 elements are in use: the first size fits exactly and must not
  // warn, the second is one short. Even then the result is -1, since the warning does not end the
  // run.
  for (std::int32_t XSIZE : {2883, 2882}) {
    SCOPED_TRACE(XSIZE);
    ASSERT_EQ(allocate("         0         1", Dims{15, 10, 2}, XSIZE), -1);
    const std::vector<std::string> listing = lines("listing.txt");
    ASSERT_GE(listing.size(), 5u);
    EXPECT_EQ(listing[4], "   2883 ELEMENTS OF X ARRAY USED OUT OF" + std::string(XSIZE == 2883 ? "   2883" : "   2882"));
    if (XSIZE == 2883)
      EXPECT_EQ(listing.size(), 5u);
    else
      EXPECT_EQ(listing.back(), "    ***X ARRAY MUST BE DIMENSIONED LARGER***");
  }
}

TEST_F(Bas1Allocate, DimensionBelowOneEndsTheRunAfterTheOptionLines) {
  // Each dimension takes a turn at being too small. The options are echoed before the dimensions
  // are checked, and no usage line follows because nothing is allotted.
  const Dims cases[] = {{0, 10, 2}, {15, -1, 2}, {15, 10, 0}};
  for (const Dims& dims : cases) {
    ASSERT_EQ(allocate("         0         0", dims, 50000), 1);
    const std::vector<std::string> expected = {
        banner,
        " ARRAYS RHS AND BUFF WILL SHARE MEMORY.",
        " START HEAD WILL NOT BE SAVED -- DRAWDOWN CANNOT BE CALCULATED",
        " NLAYERS, NROWS AND NCOLS MUST EACH BE AT LEAST 1",
    };
    EXPECT_EQ(lines("listing.txt"), expected);
  }
  EXPECT_NE(err_text().find("NLAYERS, NROWS AND NCOLS MUST EACH BE AT LEAST 1\r\n"), std::string::npos);
}

TEST_F(Bas1Allocate, TotalsBeyondTheIndexRangeEndTheRun) {
  // The first grid passes the range with its first array; the second only after four arrays
  // (500,000,000 cells: 1e9, 1.5e9, 2e9, then 2.5e9 elements); the third overflows any product.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const Dims cases[] = {{40000, 40000, 1}, {500, 1000, 1000}, {big, big, big}};
  for (const Dims& dims : cases) {
    ASSERT_EQ(allocate("         0         1", dims, 50000), 1);
    const std::vector<std::string> listing = lines("listing.txt");
    // Banner, two option lines and the message: the run ends before usage is reported, so no
    // wrapped count can reach the listing.
    EXPECT_EQ(listing.size(), 4u);
    EXPECT_EQ(listing.back(), " ARRAYS OF THIS MODEL EXCEED THE 32-BIT RANGE OF THE WORK ARRAY INDEX");
  }
}

class AllotmentProtocol : public RunFixture {};

TEST_F(AllotmentProtocol, UsageLinesAndTheOtherWarningWording) {
  start({"listing.txt"});
  std::int32_t XNEXT = 101;
  // The usage line counts from the XNEXT found here: 157 - 101 = 56. The second line counts from
  // the start of X, 157 - 1 = 156, and that is the figure compared with the size of 120.
  Allotment allot(XNEXT, LISTUNIT);
  EXPECT_EQ(allot.take(50), 101);
  // A request for nothing returns the current index and leaves it where it is, so the following
  // request also gets 151.
  EXPECT_EQ(allot.take(0), 151);
  EXPECT_EQ(allot.take(elements_of(2, 3)), 151);
  EXPECT_EQ(XNEXT, 157);
  allot.report(FMT("(1X,I6,' ELEMENTS OF X ARRAY USED FOR RECHARGE')"), XArrayWarning::MadeLarger, 120);
  const std::vector<std::string> expected = {
      "     56 ELEMENTS OF X ARRAY USED FOR RECHARGE",
      "    156 ELEMENTS OF X ARRAY USED OUT OF    120",
      "    ***X ARRAY MUST BE MADE LARGER***",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

}  // namespace
}  // namespace kestrun
