// The recharge package: allotment and its listing lines, the period's arrays read or kept, the
// receiving cell of each option, the recharge on the right-hand side, and the budget pass with its
// entry and cell-by-cell record; the layer index that names no layer of the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "stress/rch1.h"
#include "tests/stress/areal_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::areal;

const std::string kBanner = "0RCH1 -- RECHARGE PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 18";
const std::string kRecharge = "        RECHARGE";
const std::string kTitle = "                RECHARGE";
const std::string kIndexTitle = "    RECHARGE LAYER INDEX";

class Rch1 : public RunFixture {
 protected:
  // A model of `d` whose RECH is layer 1 of the package's work array and IRCH layer 2.
  static Rch1State state(std::int32_t option, std::int32_t cbu = 0) {
    Rch1State RCH;
    RCH.RCHOPT = option;
    RCH.RCHCBU = cbu;
    return RCH;
  }
  static Rch1Arrays arrays(ArealModel& m, const Rch1State& RCH) {
    Rch1State at = RCH;
    at.LRECH = m.start(1);
    at.LIRCH = RCH.RCHOPT == 2 ? m.start(2) : 0;
    return rch1_views(m.P, at, m.grid.dims);
  }
  // Runs `periods` stress periods' reading, calling `after` after each.
  int read_periods(Rch1State& RCH, Rch1Arrays a, ArealModel& m, int periods, const std::function<void()>& after) {
    return run({"input", "listing"}, [&] {
      for (int period = 1; period <= periods; ++period) {
        rch1_read_prepare(RCH, a, m.grid.g.DELR, m.grid.g.DELC, m.grid.dims, INUNIT, LISTUNIT);
        after();
      }
    });
  }
  // Runs one budget pass of a step of length DELT, with fresh listing and cell-by-cell files.
  int budget(ArealModel& m, const Rch1State& RCH, Rch1Arrays a, BudgetTable& table, float DELT, std::int32_t STEPNO,
             std::int32_t PERIODNO, std::int32_t ICBCFL) {
    std::remove(path("listing").c_str());
    std::remove(path("cbc").c_str());
    return run({"listing", "cbc"}, [&] {
      BudgetStep step{table, m.grid.g.BUFF, m.grid.dims, DELT, STEPNO, PERIODNO, ICBCFL, LISTUNIT};
      rch1_budget(step, RCH, a, m.grid.g.IBOUND);
    });
  }
};

TEST_F(Rch1, AllotmentWritesTheOptionAndItsUseOfX) {
  const struct {
    std::int32_t option, cbu, XSIZE;
    std::vector<std::string> lines;
    std::int32_t LIRCH, XNEXT;
  } cases[] = {
      {1, 0, 50000,
       {kBanner, " OPTION 1 -- RECHARGE TO TOP LAYER", "      6 ELEMENTS OF X ARRAY USED FOR RECHARGE",
        "    106 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       0, 107},
      // Option 2 takes a second layer for IRCH after RECH.
      {2, 30, 50000,
       {kBanner, " OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
        " CELL-BY-CELL FLOW TERMS WILL BE RECORDED ON UNIT 30", "     12 ELEMENTS OF X ARRAY USED FOR RECHARGE",
        "    112 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       107, 113},
      // A negative code is accepted silently.
      {3, -4, 50000,
       {kBanner, " OPTION 3 -- RECHARGE TO HIGHEST ACTIVE NODE IN EACH VERTICAL COLUMN",
        "      6 ELEMENTS OF X ARRAY USED FOR RECHARGE", "    106 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       0, 107},
      // The package's own wording of the warning; the run goes on.
      {2, 0, 111,
       {kBanner, " OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
        "     12 ELEMENTS OF X ARRAY USED FOR RECHARGE", "    112 ELEMENTS OF X ARRAY USED OUT OF    111",
        "    ***X ARRAY MUST BE MADE LARGER***"},
       107, 113},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    write_file("input", fields({c.option, c.cbu}));
    Rch1State RCH;
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run({"listing", "input"}, [&] { rch1_allocate(XNEXT, c.XSIZE, RCH, {3, 2, 2}, INUNIT, LISTUNIT); }), -1);
    EXPECT_EQ(lines("listing"), c.lines);
    EXPECT_EQ(RCH.RCHOPT, c.option);
    EXPECT_EQ(RCH.RCHCBU, c.cbu);
    EXPECT_EQ(RCH.LRECH, 101);
    EXPECT_EQ(RCH.LIRCH, c.LIRCH);
    EXPECT_EQ(XNEXT, c.XNEXT);
  }
}

TEST_F(Rch1, IllegalOptionStopsTheRun) {
  for (std::int32_t option : {0, 4, -1}) {
    SCOPED_TRACE(option);
    write_file("input", fields({option, 30}));
    Rch1State RCH;
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run({"listing", "input"}, [&] { rch1_allocate(XNEXT, 50000, RCH, {3, 2, 2}, INUNIT, LISTUNIT); }), 0);
    EXPECT_EQ(lines("listing"), (std::vector<std::string>{kBanner, " ILLEGAL OPTION CODE. SIMULATION ABORTING"}));
    EXPECT_EQ(out_text(), "Stop - Program terminated.\r\n");
    EXPECT_EQ(XNEXT, 101);
  }
}

// DELR 1, 2, 4 and DELC 8, 0.5: every product is exact.
void widths(ArealModel& m) {
  set_cells(m.grid.g.DELR, {1.0f, 2.0f, 4.0f});
  set_cells(m.grid.g.DELC, {8.0f, 0.5f});
}

TEST_F(Rch1, RechargeIsReadTimesTheCellAreaOrKept) {
  // Option 1: IRCHCODE is read and ignored, so no IRCH record follows any period record.
  write_file("input", fields({0, 0}) + control("0", "0.25") + fields({-1, 5}) + fields({3, -1}) +
                          control("18", "0", "(3F5.0)") + "  1.0  2.0  3.0\r\n  4.0  5.0  6.0\r\n");
  ArealModel m({3, 2, 1}, 2);
  widths(m);
  Rch1State RCH = state(1);
  const Rch1Arrays a = arrays(m, RCH);
  std::vector<std::vector<float>> after;
  EXPECT_EQ(read_periods(RCH, a, m, 3, [&] { after.push_back(cell_values(a.RECH)); }), -1);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], (std::vector<float>{2, 4, 8, 0.125f, 0.25f, 0.5f}));
  // A kept RECH is not multiplied again; a re-read one is multiplied afresh.
  EXPECT_EQ(after[1], after[0]);
  EXPECT_EQ(after[2], (std::vector<float>{8, 32, 96, 2, 5, 12}));
  std::vector<std::string> expected = {constant_line(kTitle, "   .2500000    "),
                                       "0REUSING RECH FROM LAST STRESS PERIOD"};
  for (const std::string& line : text_announcement(kTitle, 0, 18, "(3F5.0)")) expected.push_back(line);
  EXPECT_EQ(lines("listing"), expected);
}

TEST_F(Rch1, LayerIndexOfOptionTwoIsReadOrKept) {
  write_file("input", fields({0, 0}) + control("0", "0.25") + control("0", "2") + fields({-1, -1}) +
                          fields({-1, 0}) + control("18", "0", "(3I2)") + " 1 2 1\r\n 2 2 1\r\n");
  ArealModel m({3, 2, 2}, 2);
  Rch1State RCH = state(2);
  const Rch1Arrays a = arrays(m, RCH);
  std::vector<std::vector<std::int32_t>> after;
  EXPECT_EQ(read_periods(RCH, a, m, 3, [&] { after.push_back(cell_values(a.IRCH)); }), -1);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], std::vector<std::int32_t>(6, 2));
  EXPECT_EQ(after[1], after[0]);
  EXPECT_EQ(after[2], (std::vector<std::int32_t>{1, 2, 1, 2, 2, 1}));
  EXPECT_EQ(cell_values(a.RECH), std::vector<float>(6, 0.25f));
  std::vector<std::string> expected = {constant_line(kTitle, "   .2500000    "),
                                       constant_line(kIndexTitle, right("2", 15)),
                                       "0REUSING RECH FROM LAST STRESS PERIOD",
                                       "0REUSING IRCH FROM LAST STRESS PERIOD",
                                       "0REUSING RECH FROM LAST STRESS PERIOD"};
  for (const std::string& line : text_announcement(kIndexTitle, 0, 18, "(3I2)")) expected.push_back(line);
  EXPECT_EQ(lines("listing"), expected);
}

TEST_F(Rch1, LayerIndexOutsideTheGridEndsTheRun) {
  const std::string period = fields({0, 0}) + control("0", "1.0");
  const struct {
    const char* what;
    std::string input;
    std::string message;
  } cases[] = {
      {"below the bottom layer", period + control("18", "0", "(3I3)") + "  1  2  1\r\n  2  1  3\r\n",
       "RCH1: LAYER INDEX IRCH OF ROW 2, COLUMN 3 IS 3, NOT A LAYER FROM 1 TO 2"},
      {"zero", period + control("18", "0", "(3I3)") + "  1  0  1\r\n  2  1  2\r\n",
       "RCH1: LAYER INDEX IRCH OF ROW 1, COLUMN 2 IS 0, NOT A LAYER FROM 1 TO 2"},
      {"negative", period + control("18", "0", "(3I3)") + "  1  1  1\r\n -1  1  2\r\n",
       "RCH1: LAYER INDEX IRCH OF ROW 2, COLUMN 1 IS -1, NOT A LAYER FROM 1 TO 2"},
      {"a constant of zero", period + control("0", "0"),
       "RCH1: LAYER INDEX IRCH OF ROW 1, COLUMN 1 IS 0, NOT A LAYER FROM 1 TO 2"},
      // Kept in the first period, IRCH holds the zeros of the work array's start.
      {"kept before it was ever read", fields({0, -1}) + control("0", "1.0"),
       "RCH1: LAYER INDEX IRCH OF ROW 1, COLUMN 1 IS 0, NOT A LAYER FROM 1 TO 2 (IRCH IS REUSED BEFORE IT WAS "
       "EVER READ)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("input", c.input);
    ArealModel m({3, 2, 2}, 2);
    Rch1State RCH = state(2);
    const Rch1Arrays a = arrays(m, RCH);
    EXPECT_EQ(read_periods(RCH, a, m, 1, [] {}), 1);
    const std::vector<std::string> listing = lines("listing");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), " " + c.message);
    EXPECT_EQ(err_text(), c.message + "\r\n");
  }
}

// The receiving cell of a one-column model of three layers, found alike by formulate and budget.
struct ColumnCase {
  const char* what;
  std::int32_t option;
  std::vector<std::int32_t> IBOUND;  // layers 1, 2, 3
  std::int32_t IRCH;
  std::int32_t layer;  // the receiving layer, 0 for none
};

const std::vector<ColumnCase> kColumns = {
    {"option 1, top variable-head", 1, {1, 1, 1}, 0, 1},
    {"option 1, top no-flow: no walk down", 1, {0, 1, 1}, 0, 0},
    {"option 1, top constant-head", 1, {-1, 1, 1}, 0, 0},
    {"option 2, layer 2", 2, {1, 1, 1}, 2, 2},
    {"option 2, layer 3", 2, {0, 0, 1}, 3, 3},
    {"option 2, named cell no-flow", 2, {1, 1, 0}, 3, 0},
    {"option 2, named cell constant-head", 2, {1, -1, 1}, 2, 0},
    {"option 3, top variable-head", 3, {1, 1, 1}, 0, 1},
    {"option 3, past two no-flow cells", 3, {0, 0, 1}, 0, 3},
    {"option 3, a constant head ends the walk", 3, {0, -1, 1}, 0, 0},
    {"option 3, constant head on top", 3, {-1, 1, 1}, 0, 0},
    {"option 3, no-flow throughout", 3, {0, 0, 0}, 0, 0},
};

TEST_F(Rch1, RechargeEntersTheRightHandSideOfTheReceivingCellOnly) {
  for (const ColumnCase& c : kColumns) {
    SCOPED_TRACE(c.what);
    ArealModel m({1, 1, 3}, 2);
    set_cells(m.grid.g.IBOUND, c.IBOUND);
    set_cells(m.grid.g.RHS, std::vector<float>{5, 5, 5});
    set_cells(m.grid.g.DIAGCOEF, std::vector<float>{-1, -1, -1});
    const Rch1State RCH = state(c.option);
    const Rch1Arrays a = arrays(m, RCH);
    set_cells(a.RECH, std::vector<float>{2});
    if (c.option == 2) set_cells(a.IRCH, std::vector<std::int32_t>{c.IRCH});
    rch1_formulate(RCH, a, m.grid.g.RHS, m.grid.g.IBOUND, m.grid.dims);
    std::vector<float> rhs{5, 5, 5};
    if (c.layer != 0) rhs[static_cast<std::size_t>(c.layer - 1)] = 3;
    EXPECT_EQ(cell_values(m.grid.g.RHS), rhs);
    // Recharge never touches the head coefficient.
    EXPECT_EQ(cell_values(m.grid.g.DIAGCOEF), (std::vector<float>{-1, -1, -1}));
  }
}

TEST_F(Rch1, BudgetBooksTheReceivingCellOfEachColumn) {
  for (const ColumnCase& c : kColumns) {
    SCOPED_TRACE(c.what);
    ArealModel m({1, 1, 3}, 2);
    set_cells(m.grid.g.IBOUND, c.IBOUND);
    const Rch1State RCH = state(c.option, CBCUNIT);
    const Rch1Arrays a = arrays(m, RCH);
    set_cells(a.RECH, std::vector<float>{-3});
    if (c.option == 2) set_cells(a.IRCH, std::vector<std::int32_t>{c.IRCH});
    BudgetTable table;
    table.BUDNEXT = 1;
    EXPECT_EQ(budget(m, RCH, a, table, 1.0f, 1, 1, 1), -1);
    const float out = c.layer != 0 ? 3.0f : 0.0f;
    EXPECT_EQ(entry(table, 1), (std::vector<float>{0, out, 0, out}));
    const std::vector<BudgetRecord> records = budget_records("cbc", 1);
    ASSERT_EQ(records.size(), 1u);
    std::vector<float> cells(3, 0.0f);
    if (c.layer != 0) cells[static_cast<std::size_t>(c.layer - 1)] = -3;
    EXPECT_EQ(records[0].values, cells);
  }
}

TEST_F(Rch1, BudgetEntrySplitsInflowAndOutflowAndAccumulatesVolumes) {
  const struct {
    const char* what;
    Dims dims;
    std::vector<std::int32_t> IBOUND;
    std::vector<float> RECH;
    std::int32_t BUDNEXT;
    std::vector<float> step1, step2;  // the entry after each of two steps of length 2
  } cases[] = {
      // A negative rate counts in the outflow as its magnitude; 0 counts in neither.
      {"signs", {2, 2, 1}, {1, 1, 1, 1}, {3, -1.5f, 0, 2}, 1, {10, 3, 5, 1.5f}, {20, 6, 5, 1.5f}},
      // The entry is written where BUDNEXT stands (after the flow package's two).
      {"third entry", {2, 2, 1}, {1, 1, 1, 1}, {3, -1.5f, 0, 2}, 3, {10, 3, 5, 1.5f}, {20, 6, 5, 1.5f}},
      // Only the receiving cells count: no-flow and constant-head tops receive nothing.
      {"receiving cells", {2, 2, 1}, {1, 0, -1, 1}, {1, 2, 4, 8}, 1, {18, 0, 9, 0}, {36, 0, 9, 0}},
      // The entry is made, with zeros, when no column receives recharge.
      {"no receiving cell", {2, 1, 1}, {0, -1}, {5, -5}, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
      // Each sum is rounded to 32 bits after every addition: 2^24 + 1 is 2^24 in 32 bits, so the
      // two ones are lost (their exact sum 2^24 + 2 would be a 32-bit value).
      {"rounded sums", {3, 1, 1}, {1, 1, 1}, {16777216, 1, 1}, 1, {33554432, 0, 16777216, 0},
       {67108864, 0, 16777216, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArealModel m(c.dims, 2);
    set_cells(m.grid.g.IBOUND, c.IBOUND);
    const Rch1State RCH = state(1);
    const Rch1Arrays a = arrays(m, RCH);
    set_cells(a.RECH, c.RECH);
    BudgetTable table;
    std::vector<std::vector<float>> entries;
    EXPECT_EQ(run({"listing"}, [&] {
                for (int s = 1; s <= 2; ++s) {
                  table.BUDNEXT = c.BUDNEXT;
                  BudgetStep step{table, m.grid.g.BUFF, m.grid.dims, 2.0f, s, 1, 1, LISTUNIT};
                  rch1_budget(step, RCH, a, m.grid.g.IBOUND);
                  entries.push_back(entry(table, c.BUDNEXT));
                }
              }),
              -1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], c.step1);
    EXPECT_EQ(entries[1], c.step2);
    EXPECT_EQ(name(table, c.BUDNEXT), kRecharge);
    EXPECT_EQ(table.BUDNEXT, c.BUDNEXT + 1);
  }
}

TEST_F(Rch1, CellByCellRecordOnlyForAPositiveCodeInAStepThatSaves) {
  const struct {
    const char* what;
    std::int32_t cbu, ICBCFL;
    bool saves;
  } cases[] = {
      {"positive code, step saves", CBCUNIT, 1, true},
      {"positive code, step does not save", CBCUNIT, 0, false},
      // A negative code is ignored: nothing is printed either.
      {"negative code", -1, 1, false},
      {"zero code", 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Option 3 over two layers: column 1 is no-flow on top and receives in layer 2.
    ArealModel m({2, 1, 2}, 2);
    set_cells(m.grid.g.IBOUND, std::vector<std::int32_t>{0, 1, 1, 1});
    m.grid.g.BUFF.fill(99.0f);
    const Rch1State RCH = state(3, c.cbu);
    const Rch1Arrays a = arrays(m, RCH);
    set_cells(a.RECH, std::vector<float>{2, -3});
    BudgetTable table;
    table.BUDNEXT = 1;
    EXPECT_EQ(budget(m, RCH, a, table, 1.0f, 3, 2, c.ICBCFL), -1);
    EXPECT_EQ(entry(table, 1), (std::vector<float>{2, 3, 2, 3}));
    if (!c.saves) {
      EXPECT_EQ(bytes("listing"), "");
      EXPECT_EQ(bytes("cbc"), "");
      // BUFF is cleared only for a record.
      EXPECT_EQ(cell_values(m.grid.g.BUFF), std::vector<float>(4, 99.0f));
      continue;
    }
    EXPECT_EQ(lines("listing"), std::vector<std::string>{announcement(kRecharge, 3, 2)});
    const std::vector<BudgetRecord> records = budget_records("cbc", 1);
    ASSERT_EQ(records.size(), 1u);
    const BudgetRecord& r = records[0];
    EXPECT_EQ(r.STEPNO, 3);
    EXPECT_EQ(r.PERIODNO, 2);
    EXPECT_EQ(r.label, kRecharge);
    EXPECT_EQ(r.NCOLS, 2);
    EXPECT_EQ(r.NROWS, 1);
    EXPECT_EQ(r.NLAYERS, 2);
    // The area-multiplied rate at each receiving cell, positive into the aquifer; 0 elsewhere.
    EXPECT_EQ(r.values, (std::vector<float>{0, -3, 2, 0}));
  }
}

}  // namespace
}  // namespace kestrun
