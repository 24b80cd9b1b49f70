// Head and drawdown output, drawdown error measures, and the end-of-step output.
#include <algorithm>
#include <cstring>

#include "basepkg/bas1.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Checks the output side of a time step: drawdowns and their error measures, printed and saved
// heads, and the routine that combines them with the budget and time summary. Arrays supplies a
// small model whose grids are views into one work array, and each test fills in just the cells and
// flags it needs. The columns of IOFLG select, per layer, head print, drawdown print, head save
// and drawdown save. Results are read back from the listing, from the bytes of the unformatted
// file, and from PRINTED, which reports whether any layer was printed.
constexpr std::int32_t LISTUNIT = 4;

// One model's grid arrays in a work array of their own.
struct Arrays {
  // Places the views one after another so that they cannot overlap. With n cells, the
  // double-precision heads take elements 1 to 2n, and the three 32-bit grids and the flags follow;
  // for n = 4 they start at 9, 13, 17 and 21. The views use 5n + 4 * NLAYERS elements, so X has 5n
  // to spare.
  Arrays(Dims d) : dims(d), X(static_cast<std::int32_t>(10 * grid_cells(d) + 4 * d.NLAYERS)) {
    const std::int64_t n = grid_cells(d);
    HEADCUR = Grid<double>(X.doubles(1, n), d.NCOLS, d.NROWS);
    HEADSTART = Grid<float>(X.reals(2 * n + 1, n), d.NCOLS, d.NROWS);
    IBOUND = Grid<std::int32_t>(X.ints(3 * n + 1, n), d.NCOLS, d.NROWS);
    BUFF = Grid<float>(X.reals(4 * n + 1, n), d.NCOLS, d.NROWS);
    IOFLG = OutputFlags(X.ints(5 * n + 1, 4 * d.NLAYERS), d.NLAYERS);
    // Every cell starts as variable head; tests overwrite the codes where they need constant-head
    // or no-flow cells.
    IBOUND.values().fill(1);
  }
  Dims dims;
  WorkArray X;
  Grid<double> HEADCUR;
  Grid<float> HEADSTART;
  Grid<std::int32_t> IBOUND;
  Grid<float> BUFF;
  OutputFlags IOFLG;
};

TEST(Bas1DrawdownLayer, CellsByTheirBoundaryCode) {
  Arrays a(Dims{2, 2, 1});
  const std::int32_t bounds[] = {1, 1, -1, 0};
  const double heads[] = {9.0, 12.0, 7.0, 999.0};
  // The linear index runs along columns first: cells 1 to 4 are (1,1), (2,1), (1,2) and (2,2).
  for (std::int64_t i = 1; i <= 4; ++i) {
    a.IBOUND.values().set(i, bounds[i - 1]);
    a.HEADCUR.values().set(i, heads[i - 1]);
    a.HEADSTART.values().set(i, 10.0f);
  }
  const DrawdownMeasures m = bas1_drawdown_layer(a.HEADCUR, a.BUFF, a.HEADSTART, a.IBOUND, a.dims, 1);
  // Variable head and constant head: start minus head; no flow: the head itself. Only the two
  // variable-head cells are measured: drawdowns 1 and -2.
  EXPECT_EQ(a.BUFF(1, 1, 1), 1.0f);
  EXPECT_EQ(a.BUFF(2, 1, 1), -2.0f);
  EXPECT_EQ(a.BUFF(1, 2, 1), 3.0f);
  EXPECT_EQ(a.BUFF(2, 2, 1), 999.0f);
  // Drawdowns 1 and -2 give (1 - 2) / 2 for the average and (1 + 4) / 2 under the root. The 3 of
  // the constant-head cell is stored in BUFF but enters neither.
  EXPECT_EQ(m.average, -0.5f);
  EXPECT_EQ(m.rms, 1.5811388492584229f);  // (5 / 2) ^ 0.5
}

TEST(Bas1DrawdownLayer, SumsAreRoundedAfterEveryAdditionAndSquaresFormedUnrounded) {
  const struct {
    std::vector<float> drawdowns;
    float average, rms;
  } cases[] = {
      // 2^24 + 1 + 1 stays 2^24 in 32-bit steps: 2^24 / 3, not (2^24 + 2) / 3 = 5592406.
      {{16777216.0f, 1.0f, 1.0f}, 5592405.5f, 9686330.0f},
      // 1 + 4097^2 = 16785410 exactly; a square rounded to 32 bits first would give 16785408.
      {{1.0f, 4097.0f}, 2049.0f, 2897.0166015625f},
  };
  for (const auto& c : cases) {
    const std::int32_t n = static_cast<std::int32_t>(c.drawdowns.size());
    Arrays a(Dims{n, 1, 1});
    // The heads stay at zero, so the starting head is the drawdown itself and the rounding under
    // test is that of the sums alone.
    for (std::int32_t j = 1; j <= n; ++j) a.HEADSTART(j, 1, 1) = c.drawdowns[static_cast<std::size_t>(j - 1)];
    const DrawdownMeasures m = bas1_drawdown_layer(a.HEADCUR, a.BUFF, a.HEADSTART, a.IBOUND, a.dims, 1);
    EXPECT_EQ(m.average, c.average);
    EXPECT_EQ(m.rms, c.rms);
  }
}

class Bas1HeadOutput : public RunFixture {
 protected:
  const std::string measures_title = "     ERROR MEASURES ON COMPARISON OF\"OBSERVED\" (INITIAL) AND MODELED HEADS";
};

TEST_F(Bas1HeadOutput, MeasuredButNeitherPrintedNorSaved) {
  // Drawdown save flag -1, print flag 0: the measures only. A layer of constant heads only has
  // no cell to measure and reports zeros.
  Arrays a(Dims{2, 2, 2});
  const std::int32_t bounds[] = {1, 1, -1, 0};
  const double heads[] = {9.0, 12.0, 7.0, 999.0};
  for (std::int32_t i = 1; i <= 4; ++i) {
    a.IBOUND.layer(1).set(i, bounds[i - 1]);
    a.IBOUND.layer(2).set(i, -1);
    a.HEADCUR.layer(1).set(i, heads[i - 1]);
  }
  a.HEADSTART.values().fill(10.0f);
  // A save flag of -1 asks for the measures without writing anything. Layer 1 gives -.50000 and
  // 1.58114 from its two variable-head cells; layer 2 has none, where the mean would otherwise
  // divide by zero.
  a.IOFLG(1, 4) = -1;
  a.IOFLG(2, 2) = 0;
  a.IOFLG(2, 4) = -1;
  start({"listing.txt"});
  std::int32_t PRINTED = 0;
  const std::int32_t SAVESTART = 1;
  bas1_drawdown_output(a.HEADCUR, a.BUFF, a.IOFLG, 1, 1, a.dims, LISTUNIT, 0, 31, a.HEADSTART, SAVESTART, a.IBOUND,
                       PRINTED, 1.0f, 1.0f);
  EXPECT_EQ(PRINTED, 0);
  const std::vector<std::string> expected = {
      "",
      measures_title,
      "     LAYER  1   AVERAGE NODAL DIFF   -.50000   RMS NODAL DIFF   1.58114",
      "",
      measures_title,
      "     LAYER  2   AVERAGE NODAL DIFF    .00000   RMS NODAL DIFF    .00000",
  };
  EXPECT_EQ(lines("listing.txt"), expected);
}

TEST_F(Bas1HeadOutput, DrawdownWithoutStartingHeadsStopsTheRun) {
  Arrays a(Dims{2, 1, 2});
  a.IOFLG(2, 2) = 1;
  // A zero-length view stands in the place of the starting heads: with SAVESTART 0 the routine has
  // to stop before it reads them.
  const Grid<float> none(a.X.reals(1, 0), 2, 1);
  start({"listing.txt"});
  std::int32_t PRINTED = 0;
  const std::int32_t SAVESTART = 0;
  // This ending counts as an ordinary stop: status 0 and a line on standard output, with the
  // reason in the listing, unlike the input errors that end with status 1.
  EXPECT_EQ(run([&] {
              bas1_drawdown_output(a.HEADCUR, a.BUFF, a.IOFLG, 1, 1, a.dims, LISTUNIT, 0, 0, none, SAVESTART,
                                   a.IBOUND, PRINTED, 1.0f, 1.0f);
            }),
            0);
  EXPECT_EQ(lines("listing.txt"),
            std::vector<std::string>{"0CANNOT CALCULATE DRAWDOWN BECAUSE START HEADS WERE NOT SAVED"});
  EXPECT_EQ(out_text(), "Stop - Program terminated.\r\n");
}

TEST_F(Bas1HeadOutput, SignOfThePrintCodeChoosesStripsOrWrappedRows) {
  // 16 columns under layout 3 (15 values a line): two strips, or one heading with each row
  // wrapped over two lines. Any print flag but 0 prints.
  const std::string header =
      "1" + blanks(10) + "            HEAD IN LAYER  1 AT END OF TIME STEP  2 IN STRESS PERIOD  3";
  for (std::int32_t HEADFMT : {-3, 3}) {
    SCOPED_TRACE(HEADFMT);
    Arrays a(Dims{16, 2, 1});
    // A negative value shows that printing tests for nonzero, whereas saving requires a positive
    // flag.
    a.IOFLG(1, 1) = -1;
    for (std::int64_t i = 1; i <= 32; ++i) a.HEADCUR.values().set(i, 1.25);
    start({"listing.txt"});
    std::int32_t PRINTED = 0;
    bas1_head_output(a.HEADCUR, a.BUFF, a.IOFLG, 2, 3, a.dims, LISTUNIT, HEADFMT, 0, PRINTED, 1.0f, 1.0f);
    EXPECT_EQ(PRINTED, 1);
    const std::vector<std::string> listing = lines("listing.txt");
    // A negative code repeats the heading for each strip, columns 1 to 15 and then 16, so it
    // appears twice; a positive code prints it once. The value 1.25 is an exact tie in binary, so
    // the 1.3 sought below really tests the rounding rule.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), header), HEADFMT < 0 ? 2 : 1);
    // Row 1 in layout 3: F7.1 of 1.25 rounds half away from zero.
    EXPECT_NE(std::find_if(listing.begin(), listing.end(),
                           [&](const std::string& line) { return line.rfind("0  1      1.3", 0) == 0; }),
              listing.end());
  }
}

TEST_F(Bas1HeadOutput, SavedLayersAreAnnouncedOnce) {
  Arrays a(Dims{2, 1, 3});
  a.IOFLG(1, 3) = 1;
  a.IOFLG(2, 3) = -1;  // not saved
  a.IOFLG(3, 3) = 2;
  for (std::int32_t K = 1; K <= 3; ++K) {
    a.HEADCUR(1, 1, K) = K + 0.5;
    // 1e-12 is far below the 32-bit spacing near 1, so the saved value must read back as exactly
    // 1.0.
    a.HEADCUR(2, 1, K) = 1.0 + 1.0e-12;  // saved rounded to 32 bits
  }
  start({"listing.txt", "heads.dat"});
  std::int32_t PRINTED = 0;
  bas1_head_output(a.HEADCUR, a.BUFF, a.IOFLG, 2, 3, a.dims, LISTUNIT, 0, 30, PRINTED, 4.5f, 9.5f);
  EXPECT_EQ(PRINTED, 0);
  EXPECT_EQ(lines("listing.txt"),
            std::vector<std::string>{"0HEAD WILL BE SAVED ON UNIT 30 AT END OF TIME STEP  2, STRESS PERIOD  3"});

  const std::string saved = bytes("heads.dat");
  // Each saved layer is two records: a 44-byte header and 2 * 4 = 8 bytes of values, each with one
  // extra byte in front and one behind, giving 46 and 10. One byte opens the file and one closes
  // it, so the total is 1 + 112 + 1 = 114.
  ASSERT_EQ(saved.size(), 1u + 2 * (46 + 10) + 1);
  EXPECT_EQ(static_cast<unsigned char>(saved.front()), 0x4Bu);
  EXPECT_EQ(static_cast<unsigned char>(saved.back()), 0x82u);
  for (int record = 0; record < 2; ++record) {
    // Layer 2 is skipped, so the second record pair belongs to layer 3; the layer number in the
    // header is what tells a reader so. Pairs start 56 bytes apart, after the opening byte.
    const std::size_t at = 1 + static_cast<std::size_t>(record) * 56;
    const std::int32_t layer = record == 0 ? 1 : 3;
    std::int32_t STEPNO, PERIODNO, NCOLS, NROWS, K;
    float PERIODTIME, SIMTIME, values[2];
    ASSERT_EQ(static_cast<unsigned char>(saved[at]), 44u);
    // The one-byte lengths leave the fields unaligned, so they are copied out instead of being
    // read through a cast pointer.
    std::memcpy(&STEPNO, &saved[at + 1], 4);
    std::memcpy(&PERIODNO, &saved[at + 5], 4);
    std::memcpy(&PERIODTIME, &saved[at + 9], 4);
    std::memcpy(&SIMTIME, &saved[at + 13], 4);
    EXPECT_EQ(saved.substr(at + 17, 16), "            HEAD");
    std::memcpy(&NCOLS, &saved[at + 33], 4);
    std::memcpy(&NROWS, &saved[at + 37], 4);
    std::memcpy(&K, &saved[at + 41], 4);
    // Offset 46 passes the header's length byte, its 44 data bytes and its closing byte; the
    // values begin one byte later.
    ASSERT_EQ(static_cast<unsigned char>(saved[at + 46]), 8u);
    std::memcpy(values, &saved[at + 47], 8);
    EXPECT_EQ(STEPNO, 2);
    EXPECT_EQ(PERIODNO, 3);
    EXPECT_EQ(PERIODTIME, 4.5f);
    EXPECT_EQ(SIMTIME, 9.5f);
    EXPECT_EQ(NCOLS, 2);
    EXPECT_EQ(NROWS, 1);
    EXPECT_EQ(K, layer);
    EXPECT_EQ(values[0], layer + 0.5f);
    EXPECT_EQ(values[1], 1.0f);
  }
}

TEST_F(Bas1HeadOutput, DrawdownsPrintedAfterAllMeasuresAndSavedWithOneAnnouncement) {
  Arrays a(Dims{1, 1, 2});
  // Every drawdown is 5 - 3 = 2, so the average and the RMS are both 2.00000 in each layer.
  a.HEADSTART.values().fill(5.0f);
  a.HEADCUR.values().fill(3.0);
  for (std::int32_t K = 1; K <= 2; ++K) {
    a.IOFLG(K, 2) = 1;
    a.IOFLG(K, 4) = 1;
  }
  start({"listing.txt", "ddn.dat"});
  std::int32_t PRINTED = 0;
  const std::int32_t SAVESTART = 1;
  bas1_drawdown_output(a.HEADCUR, a.BUFF, a.IOFLG, 1, 1, a.dims, LISTUNIT, 0, 31, a.HEADSTART, SAVESTART, a.IBOUND,
                       PRINTED, 1.0f, 1.0f);
  EXPECT_EQ(PRINTED, 1);
  const std::vector<std::string> listing = lines("listing.txt");
  const std::string header1 = "1" + blanks(10) + "        DRAWDOWN IN LAYER  1 AT END OF TIME STEP  1 IN STRESS PERIOD  1";
  // Gives listing.size() when the line is absent. The assertion below rules that out for the
  // heading; a missing measures line then fails its comparison too, because its position cannot be
  // less than first_header.
  const auto at = [&](const std::string& line) { return std::find(listing.begin(), listing.end(), line) - listing.begin(); };
  const auto first_header = at(header1);
  ASSERT_LT(first_header, static_cast<long>(listing.size()));
  EXPECT_LT(at("     LAYER  2   AVERAGE NODAL DIFF   2.00000   RMS NODAL DIFF   2.00000"), first_header);
  EXPECT_EQ(std::count(listing.begin(), listing.end(),
                       "0DRAWDOWN WILL BE SAVED ON UNIT 31 AT END OF TIME STEP  1, STRESS PERIOD  1"),
            1);
  EXPECT_EQ(listing.back(), "0DRAWDOWN WILL BE SAVED ON UNIT 31 AT END OF TIME STEP  1, STRESS PERIOD  1");
  const std::string saved = bytes("ddn.dat");
  EXPECT_EQ(saved.size(), 1u + 2 * (46 + 6) + 1);
  // Position 18 is the opening byte, the length byte and four 4-byte numbers, after which the
  // 16-character label starts.
  EXPECT_EQ(saved.substr(18, 16), "        DRAWDOWN");
}

class Bas1Output : public RunFixture {
 protected:
  // Runs bas1_output for one step of a one-cell model with an empty budget table and an
  // undefined time unit.
  std::vector<std::string> output(std::int32_t CONVFLAG, std::int32_t HDOUTFLAG, std::int32_t BUDOUTFLAG,
                                  std::int32_t head_print_flag) {
    Arrays a(Dims{1, 1, 1});
    a.IOFLG(1, 1) = head_print_flag;
    BudgetTable budget;
    // An empty table prints nothing, so a requested budget leaves no lines of its own in these
    // listings.
    budget.BUDNEXT = 1;
    const OutputCodes codes;
    start({"listing.txt"});
    bas1_output(a.HEADCUR, a.HEADSTART, 1, a.BUFF, a.IOFLG, budget, a.IBOUND, 1, 1, 1.0f, 1.0f, 1.0f, 0, a.dims,
                CONVFLAG, HDOUTFLAG, BUDOUTFLAG, codes, LISTUNIT);
    return lines("listing.txt");
  }
  const std::vector<std::string> summary = {
      "0",
      "",
      "",
      blanks(10) + "TIME SUMMARY AT END OF TIME STEP  1 IN STRESS PERIOD  1",
      blanks(21) + "     TIME STEP LENGTH =    1.00000    ",
      blanks(21) + "   STRESS PERIOD TIME =    1.00000    ",
      blanks(21) + "TOTAL SIMULATION TIME =    1.00000    ",
      "1",
  };
};

TEST_F(Bas1Output, ConvergedStepWithoutFlagsWritesNothing) {
  // Both gates have to be open: here the layer flag is set but HDOUTFLAG is 0, and in the next
  // call it is the other way round.
  EXPECT_TRUE(output(1, 0, 0, 1).empty());
  // Head output that selects no layer prints nothing either, and no summary follows.
  EXPECT_TRUE(output(1, 1, 0, 0).empty());
}

TEST_F(Bas1Output, NonConvergedStepWithAnEmptyBudgetTable) {
  std::vector<std::string> expected = {"0" + blanks(10) + "****FAILED TO CONVERGE IN TIME STEP  1 OF STRESS PERIOD  1****"};
  expected.insert(expected.end(), summary.begin(), summary.end());
  // The summary follows the failure message although no head was selected and the budget table is
  // empty: the request for a budget is enough, whether or not the table prints.
  EXPECT_EQ(output(0, 1, 1, 0), expected);
}

TEST_F(Bas1Output, PrintedHeadLayerIsFollowedByTheSummaryAndThePageEject) {
  const std::vector<std::string> listing = output(1, 1, 0, 1);
  ASSERT_GT(listing.size(), summary.size());
  EXPECT_EQ(listing.front(), "1" + blanks(10) + "            HEAD IN LAYER  1 AT END OF TIME STEP  1 IN STRESS PERIOD  1");
  // Only the tail is compared, since the head values between the heading and the summary have
  // tests of their own.
  EXPECT_EQ(std::vector<std::string>(listing.end() - static_cast<long>(summary.size()), listing.end()), summary);
}

}  // namespace
}  // namespace kestrun
