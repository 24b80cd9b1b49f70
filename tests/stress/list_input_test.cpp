// The list packages' allotment and their reading phase: banners, options and usage lines, the
// count, header and echo of every entry, reuse of the last period's list, and the input that
// ends the run.
#include "tests/stress/list_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::list;

// Runs the allotment and the reading phase of the four list packages on scratch files and compares
// the listing, the list state and the stored entries with literal expected values. A case builds
// its own ListModel, start_with_input writes the package input and opens the units, and run turns
// the way the routine ended into a number. That number is -1 after a normal return, 0 after the
// stop for too many entries and 1 after an error that ends the run. The console and error streams
// are not restarted between the cases of a test, so checks on them look for the current case's
// text.
class ListAllocate : public ListRun {};

// The usage lines follow from XNEXT, the next free element of X. Five wells of 4 values take 5 x 4
// = 20 elements; with XNEXT at 101, 100 are already taken, so the total is 120 and XNEXT moves on
// to 121.
TEST_F(ListAllocate, BannerOptionsAndUsageOfEveryPackage) {
  // The unit is 14 throughout; X holds 50000 elements and 100 are taken before the package.
  const struct {
    const char* what;
    ListKind kind;
    // The sign of CBU picks the flow line: a positive value is the unit recorded on, a negative
    // one asks for printing, and 0 writes no line at all, which makes that listing one line
    // shorter.
    std::int32_t MXLIST, CBU;
    // The whole listing in order, compared character by character. The wording differs between
    // packages (WEL1 has no UNIT before 14, RIV1 has two blanks before the date), so these strings
    // must not be made uniform. The 0 or blank that opens a line is the Fortran carriage-control
    // character, kept as text.
    std::vector<std::string> listing;
  } cases[] = {
      {"WEL1, printing",
       ListKind::WEL1,
       5,
       -1,
       {"0WEL1 -- WELL PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM 14", " MAXIMUM OF    5 WELLS",
        " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0", "     20 ELEMENTS IN X ARRAY ARE USED FOR WELLS",
        "    120 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      {"WEL1, recording",
       ListKind::WEL1,
       5,
       30,
       {"0WEL1 -- WELL PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM 14", " MAXIMUM OF    5 WELLS",
        " CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT 30", "     20 ELEMENTS IN X ARRAY ARE USED FOR WELLS",
        "    120 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      {"DRN1, no code",
       ListKind::DRN1,
       2,
       0,
       {"0DRN1 -- DRAIN PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 14", " MAXIMUM OF    2 DRAINS",
        "     10 ELEMENTS IN X ARRAY ARE USED FOR DRAINS", "    110 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      {"DRN1, printing",
       ListKind::DRN1,
       2,
       -7,
       {"0DRN1 -- DRAIN PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 14", " MAXIMUM OF    2 DRAINS",
        " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0", "     10 ELEMENTS IN X ARRAY ARE USED FOR DRAINS",
        "    110 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      {"RIV1, recording",
       ListKind::RIV1,
       3,
       30,
       {"0RIV1 -- RIVER PACKAGE, VERSION 1,  12/08/83 INPUT READ FROM UNIT 14", " MAXIMUM OF    3 RIVER NODES",
        " CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT 30", "     18 ELEMENTS IN X ARRAY ARE USED FOR RIVERS",
        "    118 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      // RIV1's printing line has no condition after it.
      {"RIV1, printing",
       ListKind::RIV1,
       3,
       -1,
       {"0RIV1 -- RIVER PACKAGE, VERSION 1,  12/08/83 INPUT READ FROM UNIT 14", " MAXIMUM OF    3 RIVER NODES",
        " CELL-BY-CELL FLOWS WILL BE PRINTED", "     18 ELEMENTS IN X ARRAY ARE USED FOR RIVERS",
        "    118 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      // GHB1 says FLOW, not FLOWS.
      {"GHB1, recording",
       ListKind::GHB1,
       4,
       31,
       {"0GHB1 -- GHB PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 14",
        " MAXIMUM OF    4 HEAD-DEPENDENT BOUNDARY NODES", " CELL-BY-CELL FLOW WILL BE RECORDED ON UNIT 31",
        "     20 ELEMENTS IN X ARRAY ARE USED FOR HEAD-DEPENDENT BOUNDARIES",
        "    120 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
      {"GHB1, printing",
       ListKind::GHB1,
       4,
       -1,
       {"0GHB1 -- GHB PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 14",
        " MAXIMUM OF    4 HEAD-DEPENDENT BOUNDARY NODES", " CELL-BY-CELL FLOW WILL BE PRINTED WHEN ICBCFL NOT 0",
        "     20 ELEMENTS IN X ARRAY ARE USED FOR HEAD-DEPENDENT BOUNDARIES",
        "    120 ELEMENTS OF X ARRAY USED OUT OF  50000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(c.kind, {1, 1, 1}, 0);
    // A leftover count, so that the 0 expected below shows that the allotment resets NLIST rather
    // than finding it at 0 already.
    m.S.NLIST = 7;
    start_with_input(field(c.MXLIST) + field(c.CBU) + "\n");
    std::int32_t XNEXT = 101;
    const std::int32_t XSIZE = 50000;
    EXPECT_EQ(run([&] { m.allocate(XNEXT, XSIZE); }), -1);
    EXPECT_EQ(lines("listing.txt"), c.listing);
    EXPECT_EQ(m.S.NLIST, 0);
    EXPECT_EQ(m.S.MXLIST, c.MXLIST);
    EXPECT_EQ(m.S.CBU, c.CBU);
    // The list starts at the value XNEXT had on entry, before the allotment advanced it.
    EXPECT_EQ(m.S.LLIST, 101);
    EXPECT_EQ(XNEXT, 101 + list_package(c.kind).NVALUES * c.MXLIST);
  }
}

// The warning depends on the elements used, XNEXT - 1, against XSIZE: 118 of 118 still passes, 118
// of 117 adds the warning line. XNEXT advances to 119 in both cases, so a shortage does not undo
// the allotment.
TEST_F(ListAllocate, UseOfXAndItsWarning) {
  const struct {
    const char* what;
    // XSIZE is the size given to the allotment; XNEXT is the value expected after it, starting
    // from 101.
    std::int32_t MXRIVR, XSIZE, XNEXT;
    std::vector<std::string> usage;
  } cases[] = {
      {"a maximum of 0 takes no element", 0, 100, 101,
       {"      0 ELEMENTS IN X ARRAY ARE USED FOR RIVERS", "    100 ELEMENTS OF X ARRAY USED OUT OF    100"}},
      {"exactly full", 3, 118, 119,
       {"     18 ELEMENTS IN X ARRAY ARE USED FOR RIVERS", "    118 ELEMENTS OF X ARRAY USED OUT OF    118"}},
      // The routine returns normally; the driver stops the run after the last allotment.
      {"one element short", 3, 117, 119,
       {"     18 ELEMENTS IN X ARRAY ARE USED FOR RIVERS", "    118 ELEMENTS OF X ARRAY USED OUT OF    117",
        "    ***X ARRAY MUST BE DIMENSIONED LARGER***"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(ListKind::RIV1, {1, 1, 1}, 0);
    start_with_input(field(c.MXRIVR) + field(0) + "\n");
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run([&] { m.allocate(XNEXT, c.XSIZE); }), -1);
    const std::vector<std::string> listing = lines("listing.txt");
    EXPECT_EQ(slice(listing, 3, 5), c.usage);
    EXPECT_EQ(XNEXT, c.XNEXT);
    EXPECT_EQ(m.S.LLIST, 101);
  }
}

// The banner and the maximum are listed before the value is tested, so the message is the third
// and last line. No usage line follows.
TEST_F(ListAllocate, AMaximumThatCannotBeAllottedEndsTheRun) {
  const struct {
    const char* what;
    ListKind kind;
    std::int32_t MXLIST;
    // maximum_line is only the start of the line. In the overflow case the nine digits do not fit
    // the field of five, which Fortran fills with asterisks. There 4 x 536870911 = 2147483644
    // still fits in 32 bits; adding the 101 of XNEXT is what passes 2147483647.
    std::string maximum_line, message;
  } cases[] = {
      {"negative maximum", ListKind::RIV1, -2, " MAXIMUM OF   -2 RIVER NODES",
       " RIV1: MAXIMUM NUMBER OF ENTRIES MXRIVR IS -2; IT MUST BE 0 OR MORE"},
      {"negative maximum of wells", ListKind::WEL1, -1, " MAXIMUM OF   -1 WELLS",
       " WEL1: MAXIMUM NUMBER OF ENTRIES MXWELL IS -1; IT MUST BE 0 OR MORE"},
      {"negative maximum of drains", ListKind::DRN1, -30, " MAXIMUM OF  -30 DRAINS",
       " DRN1: MAXIMUM NUMBER OF ENTRIES MXDRN IS -30; IT MUST BE 0 OR MORE"},
      {"negative maximum of boundaries", ListKind::GHB1, -4, " MAXIMUM OF   -4 HEAD-DEPENDENT BOUNDARY NODES",
       " GHB1: MAXIMUM NUMBER OF ENTRIES MXBND IS -4; IT MUST BE 0 OR MORE"},
      // 4 x 536870911 elements from XNEXT 101 pass the largest 32-bit index.
      {"beyond the 32-bit range", ListKind::WEL1, 536870911, " MAXIMUM OF*****",
       " ARRAYS OF THIS MODEL EXCEED THE 32-BIT RANGE OF THE WORK ARRAY INDEX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(c.kind, {1, 1, 1}, 0);
    start_with_input(field(c.MXLIST) + field(0) + "\n");
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run([&] { m.allocate(XNEXT, 50000); }), 1);
    const std::vector<std::string> listing = lines("listing.txt");
    // A fatal check, because the lines below index the listing up to element 2.
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_EQ(listing[1].substr(0, c.maximum_line.size()), c.maximum_line);
    EXPECT_EQ(listing[2], c.message);
    // A refused maximum leaves XNEXT where it was.
    EXPECT_EQ(XNEXT, 101);
    // The console copy lacks the leading carriage-control blank, hence substr(1). The text is
    // searched for anywhere in the stream, which is enough because no two cases share a message.
    EXPECT_NE(err_text().find(c.message.substr(1)), std::string::npos);
  }
}

// Fixture for the reading phase. It differs from the allotment's in the order in which the units
// are opened and adds helpers that build entry records and run several periods.
class ListRead : public ListRun {
 protected:
  // Hides the base version so that the input file comes before the listing: this phase reads the
  // count before it writes anything. With the other order the files would be bound to the wrong
  // units.
  void start_with_input(const std::string& input) { ListRun::start_with_input(input, false); }
  // Runs read-and-prepare once per period on a 3-layer, 4-row, 5-column grid.
  int read_periods(ListModel& m, int periods) {
    // The periods share one run, so they read on through the same input file, and a stop or error
    // in one period keeps the later ones from running.
    return run([&] {
      for (int p = 0; p < periods; ++p) m.read_prepare();
    });
  }
  // Only the three indices are formatted here. The caller passes the values already laid out in
  // columns of 10 characters, as the F10.0 fields expect.
  static std::string record(int K, int I, int J, const std::string& values) {
    return field(K) + field(I) + field(J) + values + "\n";
  }
};

// Checks the exact columns of the header and echo lines along with the numbers stored. G editing
// chooses between fixed and exponent form by the size of the value, so the inputs are picked to
// reach both forms.
TEST_F(ListRead, CountHeaderAndEchoOfEveryPackage) {
  const struct {
    const char* what;
    ListKind kind;
    std::string input;
    std::vector<std::string> listing;
    // Layer, row and column come first, stored as floats like the package's own values after them;
    // the length is therefore the package's NVALUES.
    std::vector<float> entry1;
  } cases[] = {
      {"WEL1",
       ListKind::WEL1,
       field(2) + "\n" + record(1, 1, 1, "    -100.0") + record(3, 4, 5, "     2.5E3"),
       {"0" + blanks(10) + "   2 WELLS", " " + blanks(47) + "LAYER    ROW    COL    STRESS RATE   WELL NO.",
        blanks(48) + repeat('-', 45),
        // G16.5: -100.0 has 3 digits before the point, so 2 after; 2500.0 has 4, so 1 after.
        blanks(48) + "  1" + "       1" + "      1" + blanks(5) + "-100.00" + blanks(4) + "       1",
        blanks(48) + "  3" + "       4" + "      5" + blanks(6) + "2500.0" + blanks(4) + "       2"},
       {1, 1, 1, -100}},
      {"DRN1",
       ListKind::DRN1,
       field(1) + "\n" + record(2, 4, 1, "      12.5      0.05"),
       {"0", "", "     1 DRAINS",
        "0" + blanks(15) + "LAYER" + blanks(5) + "ROW" + blanks(5) + "COL   ELEVATION   CONDUCTANCE   DRAIN NO.",
        " " + blanks(15) + repeat('-', 60),
        // 0.05 lies below 0.1: the exponent form of G14.4 (E14.4).
        " " + blanks(15) + "   2" + "        4" + "       1" + "    12.50    " + "     .5000E-01" + "       1"},
       {2, 4, 1, 12.5f, 0.05f}},
      {"RIV1",
       ListKind::RIV1,
       field(2) + "\n" + record(1, 2, 3, "      10.5     200.0      8.25") +
           record(3, 1, 5, "         5         0      -1.0"),
       {"0", "", "     2 RIVER REACHES",
        "0" + blanks(15) + "LAYER" + blanks(5) + "ROW" + blanks(5) +
            "COL     STAGE     CONDUCTANCE   BOTTOM ELEVATION   RIVER REACH",
        " " + blanks(15) + repeat('-', 80),
        " " + blanks(15) + "   1" + "        2" + "       3" + "    10.50    " + "     200.0    " + blanks(10) + "8.250    " +
            blanks(9) + "1",
        // Fields without a decimal point read as whole numbers (F10.0); 0 shows as .0000.
        " " + blanks(15) + "   3" + "        1" + "       5" + "    5.000    " + "     .0000    " + blanks(9) + "-1.000    " +
            blanks(9) + "2"},
       {1, 2, 3, 10.5f, 200, 8.25f}},
      // GHB1 heads its boundary head ELEVATION.
      {"GHB1",
       ListKind::GHB1,
       field(1) + "\n" + record(3, 4, 5, "   123456.       7.0"),
       {"0", "", "     1 HEAD-DEPENDENT BOUNDARY NODES",
        "0" + blanks(15) + "LAYER" + blanks(5) + "ROW" + blanks(5) + "COL   ELEVATION   CONDUCTANCE   BOUND NO.",
        " " + blanks(15) + repeat('-', 60),
        // 123456 has 6 digits before the point, more than 4: the exponent form, rounded.
        " " + blanks(15) + "   3" + "        4" + "       5" + "    .1235E+06" + "     7.000    " + "       1"},
       {3, 4, 5, 123456, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Dims lists columns, rows, layers, so {5, 4, 3} is the grid in which layer 3, row 4, column 5
    // is the last cell. Swapping the order would put these entries outside the grid.
    ListModel m(c.kind, {5, 4, 3}, 3);
    start_with_input(c.input);
    EXPECT_EQ(read_periods(m, 1), -1);
    EXPECT_EQ(lines("listing.txt"), c.listing);
    std::vector<float> entry1;
    for (std::int32_t v = 1; v <= m.LIST.NVALUES(); ++v) entry1.push_back(m.LIST(v, 1));
    EXPECT_EQ(entry1, c.entry1);
  }
}

// Follows one river list over one or two periods. A negative count, whatever its size, keeps the
// last list, and 0 or more replaces it, so NLIST and the values left in X can disagree about what
// is in force.
TEST_F(ListRead, ReuseCountZeroAndTheMaximum) {
  const std::string reach_a = record(1, 1, 1, "       1.0       2.0       3.0");
  const std::string reach_b = record(2, 2, 2, "       4.0       5.0       6.0");
  const std::string reach_c = record(3, 3, 3, "       7.0       8.0       9.0");
  const std::string reuse = "0REUSING RIVER REACHES FROM LAST STRESS PERIOD";
  const struct {
    const char* what;
    std::string input;
    int periods;
    std::int32_t NRIVER;
    std::vector<float> values;  // values 1 to 6 of entries 1 and 2 after the last period
    // Lines over all periods. A list of two reaches writes 3 count lines, 2 header lines and 2
    // echoes, 7 in all; a reuse then adds 1 (8), a count of 0 adds 3 (10), and a list of one reach
    // adds 6 (13).
    std::size_t listing_lines;
    std::string last_line;
  } cases[] = {
      // Before any read the list is the zeros of X.
      {"reuse in the first period", field(-1) + "\n", 1, 0, std::vector<float>(12, 0.0f), 1, reuse},
      {"reuse keeps the last list", field(2) + "\n" + reach_a + reach_b + field(-5) + "\n", 2, 2,
       {1, 1, 1, 1, 2, 3, 2, 2, 2, 4, 5, 6}, 8, reuse},
      // A count of 0: the count line, no header; the entries stay in X but none is in force.
      {"count of 0", field(2) + "\n" + reach_a + reach_b + field(0) + "\n", 2, 0,
       {1, 1, 1, 1, 2, 3, 2, 2, 2, 4, 5, 6}, 10, "     0 RIVER REACHES"},
      // A shorter list overwrites its own entries only.
      {"a shorter list", field(2) + "\n" + reach_a + reach_b + field(1) + "\n" + reach_c, 2, 1,
       {3, 3, 3, 7, 8, 9, 2, 2, 2, 4, 5, 6}, 13,
       " " + blanks(15) + "   3        3       3    7.000    " + "     8.000    " + blanks(10) + "9.000    " + blanks(9) + "1"},
      // A count equal to the maximum of 2 is accepted.
      {"count at the maximum", field(2) + "\n" + reach_b + reach_a, 1, 2, {2, 2, 2, 4, 5, 6, 1, 1, 1, 1, 2, 3}, 7,
       " " + blanks(15) + "   1        1       1    1.000    " + "     2.000    " + blanks(10) + "3.000    " + blanks(9) + "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(ListKind::RIV1, {3, 3, 3}, 2);
    start_with_input(c.input);
    EXPECT_EQ(read_periods(m, c.periods), -1);
    EXPECT_EQ(m.S.NLIST, c.NRIVER);
    std::vector<float> values;
    // Reads both entries whatever NLIST says, so that values left over from a longer list show up
    // as well.
    for (std::int32_t e = 1; e <= 2; ++e)
      for (std::int32_t v = 1; v <= 6; ++v) values.push_back(m.LIST(v, e));
    EXPECT_EQ(values, c.values);
    const std::vector<std::string> listing = lines("listing.txt");
    EXPECT_EQ(listing.size(), c.listing_lines);
    // Fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), c.last_line);
  }
}

TEST_F(ListRead, ReuseLineOfEveryPackage) {
  const struct {
    ListKind kind;
    std::string line;
  } cases[] = {
      {ListKind::WEL1, "0REUSING WELLS FROM LAST STRESS PERIOD"},
      {ListKind::DRN1, "0REUSING DRAINS FROM LAST STRESS PERIOD"},
      {ListKind::RIV1, "0REUSING RIVER REACHES FROM LAST STRESS PERIOD"},
      {ListKind::GHB1, "0REUSING HEAD-DEPENDENT BOUNDS FROM LAST STRESS PERIOD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ListModel m(c.kind, {1, 1, 1}, 1);
    start_with_input(field(-1) + "\n");
    EXPECT_EQ(read_periods(m, 1), -1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{c.line});
    // The negative count itself is not stored: NLIST stays at the 0 it had before.
    EXPECT_EQ(m.S.NLIST, 0);
  }
}

// The count is tested before any entry is read or any count line is written, so the input needs no
// entry records and the message is the whole listing.
TEST_F(ListRead, MoreEntriesThanTheMaximumStopTheRun) {
  const struct {
    ListKind kind;
    std::int32_t MXLIST;
    std::string line;
  } cases[] = {
      {ListKind::WEL1, 2, "0NWELLS(   3) IS GREATER THAN MXWELL(   2)"},
      {ListKind::DRN1, 0, "0NDRAIN(   3) IS GREATER THAN MXDRN(   0)"},
      {ListKind::RIV1, 1, "0NRIVER(   3) IS GREATER THAN MXRIVR(   1)"},
      {ListKind::GHB1, 2, "0NBOUND(   3) IS GREATER THAN MXBND(   2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ListModel m(c.kind, {1, 1, 1}, c.MXLIST);
    start_with_input(field(3) + "\n");
    // 0 marks this as the program's ordinary stop, unlike the 1 of a faulty entry or maximum.
    EXPECT_EQ(read_periods(m, 1), 0);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{c.line});
    // The count is stored before the test.
    EXPECT_EQ(m.S.NLIST, 3);
    // The console streams run on over the cases: this case's stop is the last line.
    EXPECT_TRUE(out_text().ends_with("Stop - Program terminated.\r\n"));
  }
}

// Two entries cover both ends of the three ranges: (1, 4, 5) has the lowest layer with the highest
// row and column, (3, 1, 1) the reverse. A test that excluded a bound would refuse one of them.
TEST_F(ListRead, EntriesOnTheEdgesOfTheGridAreAccepted) {
  // Layers 1 and 3, rows 1 and 4, columns 1 and 5 of a 3 x 4 x 5 grid.
  ListModel m(ListKind::WEL1, {5, 4, 3}, 2);
  start_with_input(field(2) + "\n" + field(1) + field(4) + field(5) + "       1.0\n" + field(3) + field(1) + field(1) +
                   "       2.0\n");
  EXPECT_EQ(run([&] { m.read_prepare(); }), -1);
  EXPECT_EQ(m.LIST.cell(1).K, 1);
  EXPECT_EQ(m.LIST.cell(1).I, 4);
  EXPECT_EQ(m.LIST.cell(1).J, 5);
  EXPECT_EQ(m.LIST.cell(2).K, 3);
  EXPECT_EQ(m.LIST.cell(2).I, 1);
  EXPECT_EQ(m.LIST.cell(2).J, 1);
}

TEST_F(ListRead, AnEntryOutsideTheGridEndsTheRunAfterItsEcho) {
  // The grid has 3 layers, 4 rows and 5 columns; the second entry is the faulty one.
  const struct {
    const char* what;
    ListKind kind;
    // Just one index is out of range in each case, so the message can name only that one.
    int K, I, J;
    std::string message;
  } cases[] = {
      {"layer 0", ListKind::WEL1, 0, 1, 1, " WEL1: WELL 2 LIES OUTSIDE THE GRID: LAYER 0 IS NOT IN 1 TO 3"},
      {"layer below the grid", ListKind::DRN1, 4, 1, 1,
       " DRN1: DRAIN 2 LIES OUTSIDE THE GRID: LAYER 4 IS NOT IN 1 TO 3"},
      {"row beyond the grid", ListKind::RIV1, 1, 5, 1, " RIV1: REACH 2 LIES OUTSIDE THE GRID: ROW 5 IS NOT IN 1 TO 4"},
      {"negative row", ListKind::GHB1, 1, -1, 1,
       " GHB1: BOUNDARY 2 LIES OUTSIDE THE GRID: ROW -1 IS NOT IN 1 TO 4"},
      {"column 0", ListKind::RIV1, 1, 1, 0, " RIV1: REACH 2 LIES OUTSIDE THE GRID: COLUMN 0 IS NOT IN 1 TO 5"},
      {"column beyond the grid", ListKind::GHB1, 3, 4, 6,
       " GHB1: BOUNDARY 2 LIES OUTSIDE THE GRID: COLUMN 6 IS NOT IN 1 TO 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(c.kind, {5, 4, 3}, 3);
    // Three values suit RIV1, the longest record; the shorter packages leave the rest of the line
    // unread.
    const std::string values = "       1.0       1.0       1.0";
    // The count equals the maximum of 3, so the count test passes, and a valid third record
    // follows the faulty one to show that reading ends there.
    start_with_input(field(3) + "\n" + record(1, 1, 1, values) + record(c.K, c.I, c.J, values) +
                     record(1, 1, 1, values));
    EXPECT_EQ(read_periods(m, 1), 1);
    const std::vector<std::string> listing = lines("listing.txt");
    ASSERT_GE(listing.size(), 2u);
    // The count lines, the header, both echoes and the message: the third entry is not read.
    EXPECT_EQ(listing.size(), (c.kind == ListKind::WEL1 ? 1u : 3u) + 2 + 2 + 1);
    EXPECT_EQ(listing.back(), c.message);
    // The error stream runs on over the cases: this case's message is its last line.
    const std::string err = "\n" + err_text();
    // The newline put before the stream anchors the match at the start of a line, even when the
    // message is the first line, so a longer line that merely ends in the message does not pass.
    EXPECT_TRUE(err.ends_with("\n" + c.message.substr(1) + "\r\n")) << err;
    // Nothing of the faulty entry's cell was stored.
    EXPECT_EQ(m.LIST(1, 2), 0.0f);
  }
}

}  // namespace
}  // namespace kestrun
