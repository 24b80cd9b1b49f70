// The evapotranspiration package: allotment and its listing lines, the period's four arrays read
// or kept, the ET cell of each option, the three ranges of the head on the ET curve in the
// equations and in the budget, the outflow-only entry and the cell-by-cell record; the layer index
// that names no layer of the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "stress/evt1.h"
#include "tests/stress/areal_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::areal;

const std::string kBanner = "0EVT1 -- EVAPOTRANSPIRATION PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 18";
const std::string kOption1 = " OPTION 1 -- EVAPOTRANSPIRATION FROM TOP LAYER";
const std::string kOption2 = " OPTION 2 -- EVAPOTRANSPIRATION FROM ONE SPECIFIED NODE IN EACH VERTICAL COLUMN";
const std::string kEt = "              ET";
const std::string kSurfTitle = "              ET SURFACE";
const std::string kRateTitle = " EVAPOTRANSPIRATION RATE";
const std::string kDepthTitle = "        EXTINCTION DEPTH";
const std::string kIndexTitle = "          ET LAYER INDEX";

class Evt1 : public RunFixture {
 protected:
  static Evt1State state(std::int32_t option, std::int32_t cbu = 0) {
    Evt1State EVT;
    EVT.EVTOPT = option;
    EVT.EVTCBU = cbu;
    return EVT;
  }
  // EVTR, EXDP, SURF and IEVT are layers 1 to 4 of the package's work array.
  static Evt1Arrays arrays(ArealModel& m, const Evt1State& EVT) {
    Evt1State at = EVT;
    at.LEVTR = m.start(1);
    at.LEXDP = m.start(2);
    at.LSURF = m.start(3);
    at.LIEVT = EVT.EVTOPT == 2 ? m.start(4) : 0;
    return evt1_views(m.P, at, m.grid.dims);
  }
  // Runs `periods` stress periods' reading.
  int read_periods(Evt1State& EVT, Evt1Arrays a, ArealModel& m, int periods, const std::function<void()>& after) {
    return run({"input", "listing"}, [&] {
      for (int period = 1; period <= periods; ++period) {
        evt1_read_prepare(EVT, a, m.grid.g.DELR, m.grid.g.DELC, m.grid.dims, INUNIT, LISTUNIT);
        after();
      }
    });
  }
  // Runs one budget pass of a step of length DELT, with fresh listing and cell-by-cell files.
  int budget(ArealModel& m, const Evt1State& EVT, Evt1Arrays a, BudgetTable& table, float DELT, std::int32_t STEPNO,
             std::int32_t PERIODNO, std::int32_t ICBCFL) {
    std::remove(path("listing").c_str());
    std::remove(path("cbc").c_str());
    return run({"listing", "cbc"}, [&] {
      BudgetStep step{table, m.grid.g.BUFF, m.grid.dims, DELT, STEPNO, PERIODNO, ICBCFL, LISTUNIT};
      evt1_budget(step, EVT, a, m.grid.g.IBOUND, m.grid.g.HEADCUR);
    });
  }
  // One cell's maximum volumetric rate C, surface S and extinction depth X.
  static void cell(Evt1Arrays a, std::int32_t J, float C, float S, float X) {
    a.EVTR(J, 1) = C;
    a.SURF(J, 1) = S;
    a.EXDP(J, 1) = X;
  }
};

TEST_F(Evt1, AllotmentWritesTheOptionAndItsUseOfX) {
  const struct {
    std::int32_t option, cbu, XSIZE;
    std::vector<std::string> lines;
    std::int32_t LIEVT, XNEXT;
  } cases[] = {
      {1, 0, 50000,
       {kBanner, kOption1, "     18 ELEMENTS OF X ARRAY USED FOR EVAPOTRANSPIRATION",
        "    118 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       0, 119},
      {2, 30, 50000,
       {kBanner, kOption2, " CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT 30",
        "     24 ELEMENTS OF X ARRAY USED FOR EVAPOTRANSPIRATION", "    124 ELEMENTS OF X ARRAY USED OUT OF  50000"},
       119, 125},
      {1, -2, 117,
       {kBanner, kOption1, "     18 ELEMENTS OF X ARRAY USED FOR EVAPOTRANSPIRATION",
        "    118 ELEMENTS OF X ARRAY USED OUT OF    117", "    ***X ARRAY MUST BE MADE LARGER***"},
       0, 119},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    write_file("input", fields({c.option, c.cbu}));
    Evt1State EVT;
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run({"listing", "input"}, [&] { evt1_allocate(XNEXT, c.XSIZE, EVT, {3, 2, 2}, INUNIT, LISTUNIT); }), -1);
    EXPECT_EQ(lines("listing"), c.lines);
    EXPECT_EQ(EVT.EVTOPT, c.option);
    EXPECT_EQ(EVT.EVTCBU, c.cbu);
    // Allotted in the order EVTR, EXDP, SURF, IEVT.
    EXPECT_EQ(EVT.LEVTR, 101);
    EXPECT_EQ(EVT.LEXDP, 107);
    EXPECT_EQ(EVT.LSURF, 113);
    EXPECT_EQ(EVT.LIEVT, c.LIEVT);
    EXPECT_EQ(XNEXT, c.XNEXT);
  }
}

TEST_F(Evt1, IllegalOptionStopsTheRun) {
  for (std::int32_t option : {0, 3}) {
    SCOPED_TRACE(option);
    write_file("input", fields({option, 0}));
    Evt1State EVT;
    std::int32_t XNEXT = 101;
    EXPECT_EQ(run({"listing", "input"}, [&] { evt1_allocate(XNEXT, 50000, EVT, {3, 2, 2}, INUNIT, LISTUNIT); }), 0);
    EXPECT_EQ(lines("listing"), (std::vector<std::string>{kBanner, " ILLEGAL ET OPTION CODE. SIMULATION ABORTING"}));
    EXPECT_EQ(out_text(), "Stop - Program terminated.\r\n");
    EXPECT_EQ(XNEXT, 101);
  }
}

TEST_F(Evt1, ArraysAreReadInTheirOrderOrKept) {
  // Option 1: IEVTCODE is read and ignored.
  write_file("input", fields({0, 0, 0, 0}) + control("0", "10.0") + control("0", "0.25") + control("0", "4.0") +
                          fields({-1, -1, -1, 7}) + fields({-1, 0, -1, 0}) + control("0", "0.5"));
  ArealModel m({3, 2, 1}, 4);
  set_cells(m.grid.g.DELR, {1.0f, 2.0f, 4.0f});
  set_cells(m.grid.g.DELC, {8.0f, 0.5f});
  Evt1State EVT = state(1);
  const Evt1Arrays a = arrays(m, EVT);
  std::vector<std::vector<float>> rates;
  EXPECT_EQ(read_periods(EVT, a, m, 3, [&] { rates.push_back(cell_values(a.EVTR)); }), -1);
  ASSERT_EQ(rates.size(), 3u);
  // Only the rate is multiplied by the cell area; a kept rate is not multiplied again.
  EXPECT_EQ(rates[0], (std::vector<float>{2, 4, 8, 0.125f, 0.25f, 0.5f}));
  EXPECT_EQ(rates[1], rates[0]);
  EXPECT_EQ(rates[2], (std::vector<float>{4, 8, 16, 0.25f, 0.5f, 1}));
  EXPECT_EQ(cell_values(a.SURF), std::vector<float>(6, 10.0f));
  EXPECT_EQ(cell_values(a.EXDP), std::vector<float>(6, 4.0f));
  EXPECT_EQ(lines("listing"),
            (std::vector<std::string>{constant_line(kSurfTitle, "   10.00000    "),
                                      constant_line(kRateTitle, "   .2500000    "),
                                      constant_line(kDepthTitle, "   4.000000    "),
                                      "0REUSING SURF FROM LAST STRESS PERIOD", "0REUSING EVTR FROM LAST STRESS PERIOD",
                                      "0REUSING EXDP FROM LAST STRESS PERIOD", "0REUSING SURF FROM LAST STRESS PERIOD",
                                      constant_line(kRateTitle, "   .5000000    "),
                                      "0REUSING EXDP FROM LAST STRESS PERIOD"}));
}

TEST_F(Evt1, LayerIndexOfOptionTwoIsReadOrKept) {
  write_file("input", fields({0, 0, 0, 0}) + control("0", "10.0") + control("0", "1.0") + control("0", "4.0") +
                          control("0", "2") + fields({-1, -1, -1, -1}));
  ArealModel m({3, 2, 2}, 4);
  Evt1State EVT = state(2);
  const Evt1Arrays a = arrays(m, EVT);
  EXPECT_EQ(read_periods(EVT, a, m, 2, [] {}), -1);
  EXPECT_EQ(cell_values(a.IEVT), std::vector<std::int32_t>(6, 2));
  EXPECT_EQ(lines("listing"),
            (std::vector<std::string>{constant_line(kSurfTitle, "   10.00000    "),
                                      constant_line(kRateTitle, "   1.000000    "),
                                      constant_line(kDepthTitle, "   4.000000    "),
                                      constant_line(kIndexTitle, right("2", 15)),
                                      "0REUSING SURF FROM LAST STRESS PERIOD", "0REUSING EVTR FROM LAST STRESS PERIOD",
                                      "0REUSING EXDP FROM LAST STRESS PERIOD",
                                      "0REUSING IEVT FROM LAST STRESS PERIOD"}));
}

TEST_F(Evt1, LayerIndexOutsideTheGridEndsTheRun) {
  const std::string arrays3 = control("0", "10.0") + control("0", "1.0") + control("0", "4.0");
  const struct {
    const char* what;
    std::string input;
    std::string message;
  } cases[] = {
      {"below the bottom layer", fields({0, 0, 0, 0}) + arrays3 + control("18", "0", "(3I3)") + "  1  2  1\r\n  3  1  2\r\n",
       "EVT1: LAYER INDEX IEVT OF ROW 2, COLUMN 1 IS 3, NOT A LAYER FROM 1 TO 2"},
      {"kept before it was ever read", fields({0, 0, 0, -1}) + arrays3,
       "EVT1: LAYER INDEX IEVT OF ROW 1, COLUMN 1 IS 0, NOT A LAYER FROM 1 TO 2 (IEVT IS REUSED BEFORE IT WAS "
       "EVER READ)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("input", c.input);
    ArealModel m({3, 2, 2}, 4);
    Evt1State EVT = state(2);
    const Evt1Arrays a = arrays(m, EVT);
    EXPECT_EQ(read_periods(EVT, a, m, 1, [] {}), 1);
    const std::vector<std::string> listing = lines("listing");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), " " + c.message);
    EXPECT_EQ(err_text(), c.message + "\r\n");
  }
}

// One ET cell: C the maximum volumetric rate, S the surface, X the extinction depth, h the head.
struct CurveCase {
  const char* what;
  float C, S, X;
  double h;
  float RHS, DIAGCOEF;  // after formulation from RHS RHS0 and DIAGCOEF -1
  float Q;              // the cell's rate in the budget, 0 for no ET
  bool et;              // whether the cell has ET in the budget
  float RHS0 = 1;
};

// With C 2, S 10, X 4 the linear range adds RHS -(C x S / X) + C = -3 and DIAGCOEF -C / X = -0.5,
// and the budget books C x d / X - C.
const std::vector<CurveCase> kCurve = {
    {"head above the surface: full rate", 2, 10, 4, 12, 3, -1, -2, true},
    {"head on the surface: full rate", 2, 10, 4, 10, 3, -1, -2, true},
    {"depth 1 of 4", 2, 10, 4, 9, -2, -1.5f, -1.5f, true},
    {"depth 3 of 4", 2, 10, 4, 7, -2, -1.5f, -0.5f, true},
    {"depth equal to the extinction depth: none", 2, 10, 4, 6, 1, -1, 0, false},
    {"below the extinction depth: none", 2, 10, 4, 2, 1, -1, 0, false},
    // The surface test takes the 64-bit head: just below 10 it is in the linear range, at depth
    // 0 once narrowed.
    {"64-bit head just below the surface", 2, 10, 4, 10.0 - 1e-10, -2, -1.5f, -2, true},
    // The depth takes the head narrowed to 32 bits: 996.00002 is 996 in 32 bits (their spacing
    // there is 2^-14), a depth of exactly 4; the 64-bit head would stand 3.99998 deep.
    {"32-bit depth at the extinction depth", 2, 1000, 4, 996.00002, 1, -1, 0, false},
    {"extinction depth 0, below the surface", 2, 10, 0, 9.5, 1, -1, 0, false},
    {"extinction depth 0, on the surface", 2, 10, 0, 10, 3, -1, -2, true},
    {"negative extinction depth, below the surface", 2, 10, -1, 9.5, 1, -1, 0, false},
    {"negative extinction depth, above", 2, 10, -1, 11, 3, -1, -2, true},
    // A negative rate is an inflow, booked as a negative outflow.
    {"negative rate above the surface", -2, 10, 4, 12, -1, -1, 2, true},
    // RHS (0 - 1 x 1 / 3) + 1 formed in extended precision and rounded once is the 32-bit 2/3,
    // 0.6666667; rounding after the subtraction would give 0.66666663.
    {"terms rounded once", 1, 1, 3, 0.5, 0.6666667f, -1.3333334f, -0.8333333f, true, 0},
};

TEST_F(Evt1, FormulationFollowsTheEtCurve) {
  for (const CurveCase& c : kCurve) {
    SCOPED_TRACE(c.what);
    ArealModel m({1, 1, 1}, 4);
    const Evt1State EVT = state(1);
    const Evt1Arrays a = arrays(m, EVT);
    cell(a, 1, c.C, c.S, c.X);
    m.grid.g.HEADCUR(1, 1, 1) = c.h;
    m.grid.g.RHS(1, 1, 1) = c.RHS0;
    m.grid.g.DIAGCOEF(1, 1, 1) = -1.0f;
    evt1_formulate(EVT, a, m.grid.g.RHS, m.grid.g.DIAGCOEF, m.grid.g.IBOUND, m.grid.g.HEADCUR, m.grid.dims);
    EXPECT_EQ(static_cast<float>(m.grid.g.RHS(1, 1, 1)), c.RHS);
    EXPECT_EQ(static_cast<float>(m.grid.g.DIAGCOEF(1, 1, 1)), c.DIAGCOEF);
  }
}

TEST_F(Evt1, BudgetBooksTheRateOfTheEtCurveAsOutflowOnly) {
  for (const CurveCase& c : kCurve) {
    SCOPED_TRACE(c.what);
    ArealModel m({1, 1, 1}, 4);
    const Evt1State EVT = state(1, CBCUNIT);
    const Evt1Arrays a = arrays(m, EVT);
    cell(a, 1, c.C, c.S, c.X);
    m.grid.g.HEADCUR(1, 1, 1) = c.h;
    m.grid.g.BUFF.fill(99.0f);
    BudgetTable table;
    table.BUDNEXT = 1;
    EXPECT_EQ(budget(m, EVT, a, table, 2.0f, 1, 1, 1), -1);
    // RATEOUT is -Q; the volume out grows by DELT x RATEOUT; no inflow values.
    EXPECT_EQ(entry(table, 1), (std::vector<float>{0, -2 * c.Q, 0, -c.Q}));
    EXPECT_EQ(name(table, 1), kEt);
    const std::vector<BudgetRecord> records = budget_records("cbc", 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].label, kEt);
    EXPECT_EQ(records[0].values, std::vector<float>{c.et ? c.Q : 0.0f});
  }
}

TEST_F(Evt1, BudgetSumTakesEachRateUnrounded) {
  // Column 1 at its surface books 2^24. Column 2: C = 1 + 2^-23, X = 4 and a depth of 2^-22 give
  // Q = C x d / X - C = -(1 + 2^-24 - 2^-47), whose 32-bit value is -1. The sum 2^24 + 1 + 2^-24
  // - 2^-47 rounds up to 2^24 + 2; adding the rounded -1 would give 2^24 + 1, which rounds to 2^24.
  ArealModel m({2, 1, 1}, 4);
  const Evt1State EVT = state(1, CBCUNIT);
  const Evt1Arrays a = arrays(m, EVT);
  cell(a, 1, 16777216.0f, 0.0f, 1.0f);
  m.grid.g.HEADCUR(1, 1, 1) = 1.0;
  cell(a, 2, 1.00000011920928955078125f, 2.0f, 4.0f);
  m.grid.g.HEADCUR(2, 1, 1) = 1.99999976158142089843750;  // 2 - 2^-22
  BudgetTable table;
  table.BUDNEXT = 1;
  EXPECT_EQ(budget(m, EVT, a, table, 1.0f, 1, 1, 1), -1);
  EXPECT_EQ(entry(table, 1), (std::vector<float>{0, 16777218.0f, 0, 16777218.0f}));
  const std::vector<BudgetRecord> records = budget_records("cbc", 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].values, (std::vector<float>{-16777216.0f, -1.0f}));
}

TEST_F(Evt1, EntryClearsTheInflowAndAccumulatesTheOutflowVolume) {
  ArealModel m({1, 1, 1}, 4);
  const Evt1State EVT = state(1);
  const Evt1Arrays a = arrays(m, EVT);
  cell(a, 1, 2, 10, 4);
  m.grid.g.HEADCUR(1, 1, 1) = 12.0;
  BudgetTable table;
  table.BUDVALS(1, 1) = 7;
  table.BUDVALS(2, 1) = 1;
  table.BUDVALS(3, 1) = 5;
  std::vector<std::vector<float>> entries;
  EXPECT_EQ(run({"listing"}, [&] {
              for (int s = 1; s <= 2; ++s) {
                table.BUDNEXT = 1;
                BudgetStep step{table, m.grid.g.BUFF, m.grid.dims, 3.0f, s, 1, 0, LISTUNIT};
                evt1_budget(step, EVT, a, m.grid.g.IBOUND, m.grid.g.HEADCUR);
                entries.push_back(entry(table, 1));
              }
            }),
            -1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::vector<float>{0, 7, 0, 2}));
  EXPECT_EQ(entries[1], (std::vector<float>{0, 13, 0, 2}));
  EXPECT_EQ(table.BUDNEXT, 2);
}

TEST_F(Evt1, EtCellIsTheTopOrTheIndexedLayerWithoutWalkingDown) {
  const struct {
    const char* what;
    std::int32_t option;
    std::vector<std::int32_t> IBOUND;  // layers 1 and 2
    std::int32_t IEVT;
    std::int32_t layer;  // the ET cell, 0 for none
  } cases[] = {
      {"option 1, top variable-head", 1, {1, 1}, 0, 1},
      {"option 1, top no-flow", 1, {0, 1}, 0, 0},
      {"option 1, top constant-head", 1, {-1, 1}, 0, 0},
      {"option 2, layer 2", 2, {0, 1}, 2, 2},
      {"option 2, layer 1", 2, {1, 1}, 1, 1},
      {"option 2, named cell constant-head", 2, {1, -1}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArealModel m({1, 1, 2}, 4);
    set_cells(m.grid.g.IBOUND, c.IBOUND);
    const Evt1State EVT = state(c.option, CBCUNIT);
    const Evt1Arrays a = arrays(m, EVT);
    cell(a, 1, 2, 10, 4);
    if (c.option == 2) set_cells(a.IEVT, std::vector<std::int32_t>{c.IEVT});
    m.grid.g.HEADCUR.fill(12.0);
    m.grid.g.RHS.fill(1.0f);
    evt1_formulate(EVT, a, m.grid.g.RHS, m.grid.g.DIAGCOEF, m.grid.g.IBOUND, m.grid.g.HEADCUR, m.grid.dims);
    std::vector<float> rhs{1, 1}, saved{0, 0};
    if (c.layer != 0) {
      rhs[static_cast<std::size_t>(c.layer - 1)] = 3;
      saved[static_cast<std::size_t>(c.layer - 1)] = -2;
    }
    EXPECT_EQ(cell_values(m.grid.g.RHS), rhs);

    BudgetTable table;
    table.BUDNEXT = 1;
    EXPECT_EQ(budget(m, EVT, a, table, 1.0f, 1, 1, 1), -1);
    EXPECT_EQ(entry(table, 1), (std::vector<float>{0, -saved[0] - saved[1], 0, -saved[0] - saved[1]}));
    const std::vector<BudgetRecord> records = budget_records("cbc", 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].values, saved);
  }
}

TEST_F(Evt1, CellByCellRecordOnlyForAPositiveCodeInAStepThatSaves) {
  const struct {
    const char* what;
    std::int32_t cbu, ICBCFL;
    bool saves;
  } cases[] = {
      {"positive code, step saves", CBCUNIT, 2, true},
      {"positive code, step does not save", CBCUNIT, 0, false},
      {"negative code", -5, 1, false},
      {"zero code", 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Column 1 evaporates at the full rate, column 2 lies below its extinction depth, column 3
    // is no-flow.
    ArealModel m({3, 1, 1}, 4);
    set_cells(m.grid.g.IBOUND, std::vector<std::int32_t>{1, 1, 0});
    const Evt1State EVT = state(1, c.cbu);
    const Evt1Arrays a = arrays(m, EVT);
    for (std::int32_t J = 1; J <= 3; ++J) cell(a, J, 2, 10, 4);
    set_cells(m.grid.g.HEADCUR, std::vector<double>{11, 5, 11});
    m.grid.g.BUFF.fill(99.0f);
    BudgetTable table;
    table.BUDNEXT = 1;
    EXPECT_EQ(budget(m, EVT, a, table, 1.0f, 2, 4, c.ICBCFL), -1);
    EXPECT_EQ(entry(table, 1), (std::vector<float>{0, 2, 0, 2}));
    if (!c.saves) {
      EXPECT_EQ(bytes("listing"), "");
      EXPECT_EQ(bytes("cbc"), "");
      EXPECT_EQ(cell_values(m.grid.g.BUFF), std::vector<float>(3, 99.0f));
      continue;
    }
    EXPECT_EQ(lines("listing"), std::vector<std::string>{announcement(kEt, 2, 4)});
    const std::vector<BudgetRecord> records = budget_records("cbc", 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].STEPNO, 2);
    EXPECT_EQ(records[0].PERIODNO, 4);
    EXPECT_EQ(records[0].label, kEt);
    EXPECT_EQ(records[0].values, (std::vector<float>{-2, 0, 0}));
  }
}

}  // namespace
}  // namespace kestrun
