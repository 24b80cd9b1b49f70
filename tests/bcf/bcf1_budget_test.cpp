// The storage and constant-head budget entries, the constant-head print lines and cell-by-cell
// records, and the flows across the cell faces.
#include "tests/bcf/bcf_model.h"

namespace kestrun {
namespace {

using namespace test_support;

const std::string kStorage = "         STORAGE";
const std::string kConstantHead = "   CONSTANT HEAD";

class Bcf1Budget : public BcfRun {
 protected:
  // One budget pass of time step 1 of period 1.
  void budget(Model& m, float DELT, std::int32_t ICBCFL) {
    table.BUDNEXT = 1;
    BudgetStep step{table, m.g.BUFF, m.dims, DELT, 1, 1, ICBCFL, LISTUNIT};
    bcf1_budget(step, m.g, m.a, m.BCF);
  }
  std::vector<float> entry(std::int32_t L) const {
    return {table.BUDVALS(1, L), table.BUDVALS(2, L), table.BUDVALS(3, L), table.BUDVALS(4, L)};
  }
  std::string name(std::int32_t L) const { return std::string(table.BUDNAMES(L), 16); }

  static std::string rate_line(int K, int I, int J, const std::string& rate) {
    char text[160];
    std::snprintf(text, sizeof text, "0   CONSTANT HEAD   PERIOD  1   STEP  1   LAYER%3d   ROW%4d   COL%4d   RATE ", K, I,
                  J);
    return text + rate;
  }

  BudgetTable table;
};

TEST_F(Bcf1Budget, StorageVolumesBySign) {
  const struct {
    const char* what;
    std::int32_t type, IBOUND;
    float STORPRI, STORSEC, TOP, HEADPREV;
    double head;
    float in, out;
  } cases[] = {
      // A head that fell released water from storage: in.
      {"confined, head fell", 0, 1, 3, 0, 0, 10, 8, 6, 0},
      {"confined, head rose", 0, 1, 3, 0, 0, 10, 12, 0, 6},
      // 10 + 1e-10 is 10 in 32 bits: a volume of exactly 0 counts in neither.
      {"confined, equal heads in 32 bits", 0, 1, 3, 0, 0, 10, 10.0000000001, 0, 0},
      // Types 0 and 1 always take the primary coefficient.
      {"unconfined", 1, 1, 3, 0, 0, 10, 8, 6, 0},
      // 0.5 x (105 - 100) + 20 x 100 - 20 x 95.
      {"convertible, fell below the top", 2, 1, 0.5, 20, 100, 105, 95, 102.5, 0},
      // 20 x (95 - 100) + 0.5 x 100 - 0.5 x 105.
      {"convertible, rose above the top", 3, 1, 0.5, 20, 100, 95, 105, 0, 102.5},
      {"constant head", 0, -1, 3, 0, 0, 10, 8, 0, 0},
      {"no flow", 2, 0, 3, 3, 0, 10, 8, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 1}, {c.type});
    m.g.IBOUND(1, 1, 1) = c.IBOUND;
    m.a.STORPRI(1, 1, 1) = c.STORPRI;
    if (c.type >= 2) {
      m.a.STORSEC(1, 1, 1) = c.STORSEC;
      m.a.TOP(1, 1, 1) = c.TOP;
    }
    if (c.type == 1 || c.type == 3) m.a.BOTTOM(1, 1, 1) = -1000.0f;
    m.g.HEADPREV(1, 1, 1) = c.HEADPREV;
    m.g.HEADCUR(1, 1, 1) = c.head;
    start_run();
    table = BudgetTable{};
    budget(m, 2.0f, 0);
    EXPECT_EQ(name(1), kStorage);
    // Volumes accumulate; rates are volume / DELT.
    EXPECT_EQ(entry(1), (std::vector<float>{c.in, c.out, c.in / 2, c.out / 2}));
  }
}

TEST_F(Bcf1Budget, EntriesAccumulateOverTimeSteps) {
  // Storage: 6 in, 2 out over a step of 2. Constant head: the cell in column 2 exchanges
  // 2 x (10 - 12) = -4 with its left neighbour and 3 x (10 - 7) = 9 with its right one: the
  // split is made face by face, 9 in and 4 out, though the cell's net is 5 in.
  Model m({3, 1, 1}, {0});
  set_cells(m.g.IBOUND, std::vector<int>{1, -1, 1});
  set_cells(m.g.HEADCUR, std::vector<double>{12, 10, 7});
  set_cells(m.g.HEADPREV, std::vector<float>{14, 10, 6});
  set_cells(m.a.STORPRI, std::vector<float>{3, 5, 2});
  set_cells(m.g.CONDROW, std::vector<float>{2, 3, 0});
  start_run();
  budget(m, 2.0f, 0);
  budget(m, 2.0f, 0);
  EXPECT_EQ(table.BUDNEXT, 3);
  EXPECT_EQ(name(1), kStorage);
  EXPECT_EQ(name(2), kConstantHead);
  EXPECT_EQ(entry(1), (std::vector<float>{12, 4, 3, 1}));
  EXPECT_EQ(entry(2), (std::vector<float>{36, 16, 9, 4}));
  EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{});
}

TEST_F(Bcf1Budget, WhatEachCellByCellCodeWrites) {
  // Two constant-head cells beside one variable-head cell, transient, 3 columns.
  const struct {
    const char* what;
    std::int32_t BCFCBU, ICBCFL;
    std::vector<std::string> listing;
    std::size_t records;
  } cases[] = {
      {"no code", 0, 1, {}, 0},
      {"saving, but not this step", 30, 0, {}, 0},
      {"printing, but not this step", -1, 0, {}, 0},
      // One line per constant-head cell, the one without a variable-head neighbour too.
      {"printing",
       -1,
       1,
       {rate_line(1, 1, 1, "   .0000000    "), rate_line(1, 1, 2, "   6.000000    ")},
       0},
      {"saving",
       30,
       1,
       {announcement(kStorage), announcement(kConstantHead), announcement("FLOW RIGHT FACE ")},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({3, 1, 1}, {0}, 0, c.BCFCBU);
    set_cells(m.g.IBOUND, std::vector<int>{-1, -1, 1});
    set_cells(m.g.HEADCUR, std::vector<double>{5, 4, 2});
    set_cells(m.g.HEADPREV, std::vector<float>{5, 4, 3});
    set_cells(m.a.STORPRI, std::vector<float>{1, 1, 1});
    set_cells(m.g.CONDROW, std::vector<float>{2, 3, 0});
    m.g.BUFF.fill(-9.0f);
    start_run();
    table = BudgetTable{};
    budget(m, 1.0f, c.ICBCFL);
    EXPECT_EQ(lines("listing.txt"), c.listing);
    // The entries are written in every case.
    EXPECT_EQ(entry(1), (std::vector<float>{1, 0, 1, 0}));
    EXPECT_EQ(entry(2), (std::vector<float>{6, 0, 6, 0}));
    if (c.records == 0) {
      // Nothing saved: BUFF is not touched.
      EXPECT_EQ(cell_values(m.g.BUFF), (std::vector<float>{-9, -9, -9}));
      continue;
    }
    const std::vector<BudgetRecord> r = budget_records("cbc.dat", c.records);
    EXPECT_EQ(r[0].label, kStorage);
    EXPECT_EQ(r[0].values, (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(r[1].label, kConstantHead);
    EXPECT_EQ(r[1].values, (std::vector<float>{0, 6, 0}));
    // Two constant-head cells have no flow between them; the last column is 0.
    EXPECT_EQ(r[2].label, "FLOW RIGHT FACE ");
    EXPECT_EQ(r[2].values, (std::vector<float>{0, 6, 0}));
    for (const BudgetRecord& b : r) {
      EXPECT_EQ(b.STEPNO, 1);
      EXPECT_EQ(b.PERIODNO, 1);
      EXPECT_EQ(b.NCOLS, 3);
      EXPECT_EQ(b.NROWS, 1);
      EXPECT_EQ(b.NLAYERS, 1);
    }
    // BUFF holds the last record written.
    EXPECT_EQ(cell_values(m.g.BUFF), (std::vector<float>{0, 6, 0}));
  }
}

TEST_F(Bcf1Budget, SteadyStateHasNoStorageButTheSameRecords) {
  Model m({2, 1, 1}, {0}, 1, 30);
  set_cells(m.g.IBOUND, std::vector<int>{-1, 1});
  set_cells(m.g.HEADCUR, std::vector<double>{5, 3});
  set_cells(m.g.CONDROW, std::vector<float>{4, 0});
  start_run();
  budget(m, 1.0f, 1);
  budget(m, 1.0f, 1);
  EXPECT_EQ(entry(1), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(name(1), kStorage);
  EXPECT_EQ(entry(2), (std::vector<float>{16, 0, 8, 0}));
  const std::vector<std::string> once = {announcement(kConstantHead), announcement("FLOW RIGHT FACE ")};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(lines("listing.txt"), twice);
  const std::vector<BudgetRecord> r = budget_records("cbc.dat", 2);
  EXPECT_EQ(r[0].values, (std::vector<float>{8, 0}));
  EXPECT_EQ(r[1].values, (std::vector<float>{8, 0}));
}

TEST_F(Bcf1Budget, ConstantHeadVerticalFacesLimitTheLowerCell) {
  // One column of three layers, CONDVERT 2 and 3, heads 95, 90, 80.
  const struct {
    const char* what;
    std::vector<std::int32_t> types, IBOUND;
    std::string CHRATE;
    float in, out;
  } cases[] = {
      // Layer 2 (type 2, top 100) is constant head below its top: toward the cell above it is
      // the lower cell, taken at its top, 2 x (100 - 95) = 10; toward the cell below its own head,
      // 3 x (90 - 80) = 30.
      {"constant head below its top", {0, 2, 0}, {1, -1, 1}, "   40.00000    ", 40, 0},
      // A confined layer 2: 2 x (90 - 95) = -10 and 30.
      {"confined constant head", {0, 0, 0}, {1, -1, 1}, "   20.00000    ", 30, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 3}, c.types, 1, -1);
    set_cells(m.g.IBOUND, c.IBOUND);
    set_cells(m.g.HEADCUR, std::vector<double>{95, 90, 80});
    set_cells(m.g.CONDVERT, std::vector<float>{2, 3});
    if (c.types[1] == 2) m.a.TOP(1, 1, 1) = 100.0f;
    start_run();
    table = BudgetTable{};
    budget(m, 1.0f, 1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{rate_line(2, 1, 1, c.CHRATE)});
    EXPECT_EQ(entry(2), (std::vector<float>{c.in, c.out, c.in, c.out}));
  }
}

TEST_F(Bcf1Budget, ConstantHeadAboveAConvertibleCellBelowItsTop) {
  // The constant-head cell of layer 1 sees the variable-head cell below at its top 100:
  // 3 x (95 - 100) = -15, out.
  Model m({1, 1, 2}, {0, 3}, 1);
  set_cells(m.g.IBOUND, std::vector<int>{-1, 1});
  set_cells(m.g.HEADCUR, std::vector<double>{95, 90});
  m.g.CONDVERT(1, 1, 1) = 3.0f;
  m.a.TOP(1, 1, 1) = 100.0f;
  m.a.BOTTOM(1, 1, 1) = 0.0f;
  start_run();
  budget(m, 1.0f, 0);
  EXPECT_EQ(entry(2), (std::vector<float>{0, 15, 0, 15}));
}

// Head 1 + 2^-24 + 2^-30 beside head 0 across a conductance of 3. Narrowed first, the difference
// is 1 + 2^-23 and the flow 3 + 3 x 2^-23, a tie rounded to even: 3 + 2^-21. Unnarrowed, the
// flow is 3 + 3 x 2^-24 + 3 x 2^-30, which rounds to 3 + 2^-22.
TEST_F(Bcf1Budget, WhichHeadDifferencesAreNarrowedBeforeTheProduct) {
  const double h = 1.0 + 0x1p-24 + 0x1p-30;
  const float narrowed = 0x1.800004p+1f, unnarrowed = 0x1.800002p+1f;
  {
    SCOPED_TRACE("constant-head faces");
    Model m({2, 1, 1}, {0}, 1);
    set_cells(m.g.IBOUND, std::vector<int>{-1, 1});
    set_cells(m.g.HEADCUR, std::vector<double>{h, 0});
    m.g.CONDROW(1, 1, 1) = 3.0f;
    start_run();
    budget(m, 1.0f, 0);
    EXPECT_EQ(table.BUDVALS(3, 2), narrowed);
  }
  // The right face takes the difference unnarrowed, the front and lower faces narrowed.
  Model m({2, 2, 2}, {0, 0}, 1, 30);
  m.g.HEADCUR(1, 1, 1) = h;
  m.g.CONDROW(1, 1, 1) = 3.0f;
  m.g.CONDCOL(1, 1, 1) = 3.0f;
  m.g.CONDVERT(1, 1, 1) = 3.0f;
  start_run();
  budget(m, 1.0f, 1);
  // Steady state: the constant-head record, then the three face records.
  const std::vector<BudgetRecord> r = budget_records("cbc.dat", 4);
  EXPECT_EQ(r[1].label, "FLOW RIGHT FACE ");
  EXPECT_EQ(r[1].values, (std::vector<float>{unnarrowed, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r[2].label, "FLOW FRONT FACE ");
  EXPECT_EQ(r[2].values, (std::vector<float>{narrowed, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r[3].label, "FLOW LOWER FACE ");
  EXPECT_EQ(r[3].values, (std::vector<float>{narrowed, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Bcf1Budget, FaceRecordsByTheShapeOfTheGrid) {
  const struct {
    Dims dims;
    std::vector<std::string> labels;
  } cases[] = {
      {{1, 2, 2}, {"FLOW FRONT FACE ", "FLOW LOWER FACE "}},
      {{2, 1, 2}, {"FLOW RIGHT FACE ", "FLOW LOWER FACE "}},
      {{2, 2, 1}, {"FLOW RIGHT FACE ", "FLOW FRONT FACE "}},
      {{1, 1, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels.size());
    Model m(c.dims, std::vector<std::int32_t>(static_cast<std::size_t>(c.dims.NLAYERS), 0), 1, 30);
    start_run();
    budget(m, 1.0f, 1);
    std::vector<std::string> expected = {announcement(kConstantHead)};
    for (const std::string& label : c.labels) expected.push_back(announcement(label));
    EXPECT_EQ(lines("listing.txt"), expected);
  }
}

TEST_F(Bcf1Budget, FaceFlowsBetweenKindsOfCells) {
  // A column of three layers of types 0, 2, 0 and two rows: row 1 all variable head, heads 95,
  // 90, 80, with the top of layer 2 at 100; row 2 a constant-head cell over a no-flow cell over a
  // constant-head cell.
  Model m({1, 2, 3}, {0, 2, 0}, 1, 30);
  set_cells(m.g.IBOUND, std::vector<int>{1, -1, 1, 0, 1, -1});
  set_cells(m.g.HEADCUR, std::vector<double>{95, 50, 90, 888.88, 80, 60});
  set_cells(m.g.CONDVERT, std::vector<float>{2, 0, 3, 0});
  set_cells(m.g.CONDCOL, std::vector<float>{4, 7, 0, 7, 5, 7});
  m.a.TOP(1, 1, 1) = 100.0f;
  m.a.TOP(1, 2, 1) = 100.0f;
  start_run();
  budget(m, 1.0f, 1);
  const std::vector<BudgetRecord> r = budget_records("cbc.dat", 3);
  // Front faces: 4 x (95 - 50) between a variable- and a constant-head cell; 0 toward the
  // no-flow cell (conductance 0); 5 x (80 - 60); the last row 0.
  EXPECT_EQ(r[1].label, "FLOW FRONT FACE ");
  EXPECT_EQ(r[1].values, (std::vector<float>{180, 0, 0, 0, 100, 0}));
  // Lower faces: the cell below is limited at its top, 2 x (95 - 100); a constant-head cell
  // over a no-flow cell keeps 0 whatever the conductance; 3 x (90 - 80) toward the confined
  // layer 3; a no-flow cell over a constant-head cell keeps 0; the last layer 0.
  EXPECT_EQ(r[2].label, "FLOW LOWER FACE ");
  EXPECT_EQ(r[2].values, (std::vector<float>{-10, 0, 30, 0, 0, 0}));
  // The constant-head cells: (1,2,1) has its back face 4 x (50 - 95) = -180; (1,2,3) its back
  // face 5 x (60 - 80) = -100.
  EXPECT_EQ(r[0].label, kConstantHead);
  EXPECT_EQ(r[0].values, (std::vector<float>{0, -180, 0, 0, 0, -100}));
  EXPECT_EQ(entry(2), (std::vector<float>{0, 280, 0, 280}));
}

TEST_F(Bcf1Budget, StepLengthZeroEndsTheRunBeforeTheStorageRates) {
  const struct {
    const char* what;
    std::int32_t STEADY, BCFCBU;
  } cases[] = {
      {"transient, saving", 0, 30},
      {"transient", 0, 0},
      {"steady state: 0 / DELT", 1, 0},
  };
  const std::string message =
      "BCF1: TIME STEP LENGTH DELT IS 0 IN TIME STEP 1 OF STRESS PERIOD 1: THE STORAGE RATES CANNOT BE FORMED";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 1}, {0}, c.STEADY, c.BCFCBU);
    start_run();
    table = BudgetTable{};
    EXPECT_EQ(run([&] { budget(m, 0.0f, 1); }), 1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{" " + message});
    EXPECT_EQ(table.BUDNEXT, 1);
  }
}

}  // namespace
}  // namespace kestrun
