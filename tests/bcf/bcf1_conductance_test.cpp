// Branch conductances of one layer and the preparation of the cells: no-flow cells cleared,
// unreachable cells removed, vertical conductances and storage coefficients times the cell area.
#include "tests/bcf/bcf_model.h"

namespace kestrun {
namespace {

using namespace test_support;

// The harmonic-mean conductances of a layer from widths and transmissivities chosen so that
// every value is exact.
TEST(Bcf1BranchConductance, HarmonicMeansAlongRowsAndColumns) {
  const struct {
    const char* what;
    Dims dims;
    std::vector<float> DELR, DELC, TR;
    float ANISO;
    std::vector<float> CONDROW, CONDCOL;
  } cases[] = {
      // (50 x 30 x 10 x 2) / (100 x 30 + 200 x 10) = 6; the last column is never a conductance
      // and the only row keeps its transmissivities along columns.
      {"row example", {2, 1, 1}, {100, 200}, {50}, {10, 30}, 1.0f, {6, 0}, {10, 30}},
      // (100 x 1 x 30 x 10) / (50 x 30 + 150 x 10) = 10 with ANISO 0.5.
      {"column example", {1, 2, 1}, {100}, {50, 150}, {10, 30}, 0.5f, {0, 0}, {10, 30}},
      // The anisotropy enters the column direction only: with ANISO 0.25 (ANISO2 0.5)
      // CONDCOL(1,1) = (100 x 0.5 x 30 x 10) / (50 x 30 + 150 x 10) = 5 and CONDCOL(2,1) =
      // (200 x 0.5 x 90 x 30) / (50 x 90 + 150 x 30) = 30; the rows keep (50 x 30 x 10 x 2) /
      // (100 x 30 + 200 x 10) = 6 and (150 x 90 x 30 x 2) / (100 x 90 + 200 x 30) = 54.
      {"anisotropy on columns only", {2, 2, 1}, {100, 200}, {50, 150}, {10, 30, 30, 90}, 0.25f,
       {6, 0, 54, 0}, {5, 30, 30, 90}},
      // Every value reads the transmissivities as they were when the routine started, also where
      // a cell's own value has been replaced before its neighbours read it. Widths 1, ANISO 1:
      // each conductance is 2ab / (a + b).
      {"transmissivities as at the start",
       {3, 3, 1},
       {1, 1, 1},
       {1, 1, 1},
       {3, 6, 12, 6, 3, 6, 2, 6, 3},
       1.0f,
       {4, 8, 0, 4, 4, 0, 3, 4, 0},
       {4, 4, 8, 3, 4, 4, 2, 6, 3}},
      // A cell without transmissivity: its own conductances are 0, and so are those of its left
      // and upper neighbours toward it (numerator 0 over the neighbour's own term).
      {"cell without transmissivity",
       {3, 3, 1},
       {1, 1, 1},
       {1, 1, 1},
       {2, 2, 2, 2, 0, 2, 2, 2, 2},
       1.0f,
       {2, 2, 0, 0, 0, 0, 2, 2, 0},
       {2, 0, 2, 2, 0, 2, 2, 2, 2}},
      // A single zero width between conducting cells leaves DELR(2) x TR(1) in the denominator:
      // (50 x 30 x 10 x 2) / (0 x 30 + 100 x 10) = 30.
      {"one zero width", {2, 1, 1}, {0, 100}, {50}, {10, 30}, 1.0f, {30, 0}, {10, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(c.dims, {0});
    set_cells(m.g.DELR, c.DELR);
    set_cells(m.g.DELC, c.DELC);
    set_cells(m.g.CONDCOL, c.TR);
    m.a.ANISO.set(1, c.ANISO);
    bcf1_branch_conductance(m.g.CONDROW, m.g.CONDCOL, m.a.ANISO, m.g.DELR, m.g.DELC, 1, m.dims, LISTUNIT);
    EXPECT_EQ(cell_values(m.g.CONDROW), c.CONDROW);
    EXPECT_EQ(cell_values(m.g.CONDCOL), c.CONDCOL);
  }
}

TEST(Bcf1BranchConductance, OnlyTheGivenLayerChanges) {
  Model m({2, 1, 2}, {0, 0});
  set_cells(m.g.CONDCOL, std::vector<float>{10, 30, 10, 30});
  set_cells(m.g.DELR, {100, 200});
  m.g.DELC.set(1, 50.0f);
  bcf1_branch_conductance(m.g.CONDROW, m.g.CONDCOL, m.a.ANISO, m.g.DELR, m.g.DELC, 2, m.dims, LISTUNIT);
  EXPECT_EQ(cell_values(m.g.CONDROW), (std::vector<float>{0, 0, 6, 0}));
  EXPECT_EQ(cell_values(m.g.CONDCOL), (std::vector<float>{10, 30, 10, 30}));
}

// The quotient alone is rounded: transmissivities 4097 and 4129 give 2 x 4097 x 4129 / 8226 =
// 33833026 / 8226, nearest 32-bit value 0x1.010f02p+12. A numerator rounded to 32 bits first
// (33833028 or 33833024, a tie to even: 33833024) would give 0x1.010f00p+12.
TEST(Bcf1BranchConductance, NumeratorAndDenominatorAreNotRounded) {
  Model m({2, 1, 1}, {0});
  set_cells(m.g.CONDCOL, std::vector<float>{4097, 4129});
  bcf1_branch_conductance(m.g.CONDROW, m.g.CONDCOL, m.a.ANISO, m.g.DELR, m.g.DELC, 1, m.dims, LISTUNIT);
  EXPECT_EQ(m.g.CONDROW(1, 1, 1), 0x1.010f02p+12f);
}

class Bcf1ZeroDenominator : public BcfRun {};

TEST_F(Bcf1ZeroDenominator, EndsTheRunNamingTheCellsAndValues) {
  const struct {
    const char* what;
    Dims dims;
    std::vector<float> DELR, DELC, TR;
    std::string message;
  } cases[] = {
      // 0/0: a zero width beside a cell without transmissivity.
      {"zero width beside a cell without transmissivity", {2, 1, 1}, {100, 0}, {1}, {10, 0},
       "BCF1: BRANCH CONDUCTANCE WITH ZERO DENOMINATOR BETWEEN LAYER 1 ROW 1 COLUMN 1 AND COLUMN 2 "
       "(DELR 100 AND 0, TRANSMISSIVITY 10 AND 0)"},
      // Transmissivities of opposite sign that cancel: 100 x -10 + 100 x 10.
      {"opposite transmissivities", {3, 1, 1}, {1, 100, 100}, {1}, {1, 10, -10},
       "BCF1: BRANCH CONDUCTANCE WITH ZERO DENOMINATOR BETWEEN LAYER 1 ROW 1 COLUMN 2 AND COLUMN 3 "
       "(DELR 100 AND 100, TRANSMISSIVITY 10 AND -10)"},
      {"along a column", {1, 3, 1}, {1}, {1, 2.5, 0}, {4, 4, 0},
       "BCF1: BRANCH CONDUCTANCE WITH ZERO DENOMINATOR BETWEEN LAYER 1 ROW 2 COLUMN 1 AND ROW 3 "
       "(DELC 2.5 AND 0, TRANSMISSIVITY 4 AND 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(c.dims, {0});
    set_cells(m.g.DELR, c.DELR);
    set_cells(m.g.DELC, c.DELC);
    set_cells(m.g.CONDCOL, c.TR);
    start_run();
    const std::vector<float> before = cell_values(m.g.CONDCOL);
    EXPECT_EQ(run([&] {
                bcf1_branch_conductance(m.g.CONDROW, m.g.CONDCOL, m.a.ANISO, m.g.DELR, m.g.DELC, 1, m.dims, LISTUNIT);
              }),
              1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{" " + c.message});
    EXPECT_NE(err_text().find(c.message + "\r\n"), std::string::npos);
    // The faulty cell's value is not replaced.
    EXPECT_EQ(cell_values(m.g.CONDCOL).back(), before.back());
  }
}

class Bcf1PrepareCells : public BcfRun {
 protected:
  static std::string removal(int K, int I, int J) {
    char text[128];
    std::snprintf(text, sizeof text, " NODE (LAYER,ROW,COL)%4d%4d%4d ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0",
                  K, I, J);
    return text;
  }
};

TEST_F(Bcf1PrepareCells, CellsThatNoConductanceReachesAreRemoved) {
  // Three layers of 3 columns, 1 row; types 1, 0, 0 (steady). Leakances as read: between layers
  // 1 and 2 only at column 1; between 2 and 3 at column 1 and 2.
  Model m({3, 1, 3}, {1, 0, 0}, 1);
  set_cells(m.g.IBOUND, std::vector<int>{1, 1, -1, 1, 0, 1, 1, 1, -1});
  set_cells(m.a.HYDCOND, std::vector<float>{2, 0, 0});
  set_cells(m.g.CONDCOL, std::vector<float>{0, 0, 0, 0, 5, 0, 0, 0, 0});
  set_cells(m.g.CONDVERT, std::vector<float>{0, 0, 0, 0.5, 0.25, 0});
  set_cells(m.g.HEADCUR, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  start_run();
  EXPECT_EQ(run([&] { bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT); }), -1);
  // Layer 1: column 2 (conductivity 0, no leakance) and the constant-head column 3 are removed.
  // Layer 2: column 2 is no-flow as read, so its transmissivity 5 is cleared and the leakance
  // 0.25 below it too; column 3 has nothing; column 1 keeps the leakance 0.5. Layer 3: column 2
  // lost its leakance to the no-flow cell above, column 3 is constant head with nothing.
  EXPECT_EQ(cell_values(m.g.IBOUND), (std::vector<std::int32_t>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
  const double removed = 888.8800048828125;
  EXPECT_EQ(cell_values(m.g.HEADCUR), (std::vector<double>{1, removed, removed, 4, 5, removed, 7, removed, removed}));
  EXPECT_EQ(lines("listing.txt"), (std::vector<std::string>{removal(1, 1, 2), removal(1, 1, 3), removal(2, 1, 3),
                                                            removal(3, 1, 2), removal(3, 1, 3)}));
  EXPECT_EQ(cell_values(m.g.CONDVERT), (std::vector<float>{0, 0, 0, 0.5, 0, 0}));
  // The no-flow cell's transmissivity is cleared; the type-1 layer's CONDCOL waits for the first
  // iteration, 0 at the removed cells; the constant layers' conductances are formed.
  EXPECT_EQ(m.g.CONDCOL(2, 1, 2), 0.0f);
  EXPECT_EQ(cell_values(m.a.HYDCOND), (std::vector<float>{2, 0, 0}));
}

TEST_F(Bcf1PrepareCells, ConductivityOfNoFlowCellsIsCleared) {
  Model m({2, 1, 1}, {3}, 1);
  set_cells(m.g.IBOUND, std::vector<int>{0, 1});
  set_cells(m.a.HYDCOND, std::vector<float>{4, 6});
  start_run();
  bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT);
  EXPECT_EQ(cell_values(m.a.HYDCOND), (std::vector<float>{0, 6}));
  EXPECT_EQ(cell_values(m.g.IBOUND), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{});
}

TEST_F(Bcf1PrepareCells, RemovalLooksAtTheValuesAsRead) {
  // DELR and DELC 0 would make every product 0: the removal test comes before the products, so
  // the cell with leakance 3 stays, though its conductance becomes 0.
  Model m({1, 1, 2}, {0, 0}, 1);
  m.g.DELR.set(1, 0.0f);
  set_cells(m.g.CONDVERT, std::vector<float>{3});
  start_run();
  bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT);
  EXPECT_EQ(cell_values(m.g.IBOUND), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(m.g.CONDVERT(1, 1, 1), 0.0f);
}

TEST_F(Bcf1PrepareCells, LeakancesAndStorageTimesTheCellArea) {
  // Two layers of types 2 and 0, transient, 2 columns and 2 rows: DELR 2, 3 and DELC 5, 7.
  Model m({2, 2, 2}, {2, 0});
  set_cells(m.g.DELR, {2, 3});
  set_cells(m.g.DELC, {5, 7});
  set_cells(m.g.CONDCOL, std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1});
  set_cells(m.g.CONDVERT, std::vector<float>{1, 2, 3, 4});
  set_cells(m.a.STORPRI, std::vector<float>{1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5});
  set_cells(m.a.STORSEC, std::vector<float>{0.25, 0.25, 0.25, 0.25});
  // The area applies at every cell whatever its IBOUND, a no-flow cell's cleared values included.
  m.g.IBOUND(2, 2, 2) = 0;
  start_run();
  bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT);
  // Areas: 10, 15, 14, 21.
  EXPECT_EQ(cell_values(m.g.CONDVERT), (std::vector<float>{10, 30, 42, 0}));
  EXPECT_EQ(cell_values(m.a.STORPRI), (std::vector<float>{10, 15, 14, 21, 5, 7.5, 7, 10.5}));
  EXPECT_EQ(cell_values(m.a.STORSEC), (std::vector<float>{2.5, 3.75, 3.5, 5.25}));
}

// (DELR x value) x DELC is rounded once: (1 + 2^-12)^3 = 1 + 3 x 2^-12 + 3 x 2^-24 + 2^-36
// rounds to 1 + 3 x 2^-12 + 2^-22; rounding the first product (a tie, to even: 1 + 2^-11) gives
// 1 + 3 x 2^-12 + 2^-23.
TEST_F(Bcf1PrepareCells, AreaProductsAreRoundedOnce) {
  const float x = 0x1.001p+0f;
  Model m({1, 1, 2}, {2, 0});
  m.g.DELR.set(1, x);
  m.g.DELC.set(1, x);
  set_cells(m.g.CONDVERT, std::vector<float>{x});
  set_cells(m.a.STORPRI, std::vector<float>{x, x});
  set_cells(m.a.STORSEC, std::vector<float>{x});
  start_run();
  bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT);
  EXPECT_EQ(m.g.CONDVERT(1, 1, 1), 0x1.003004p+0f);
  EXPECT_EQ(cell_values(m.a.STORPRI), (std::vector<float>{0x1.003004p+0f, 0x1.003004p+0f}));
  EXPECT_EQ(m.a.STORSEC(1, 1, 1), 0x1.003004p+0f);
}

TEST_F(Bcf1PrepareCells, OneLayerLeavesVerticalLeakanceAlone) {
  // With one layer CONDVERT has no room; every cell without transmissivity is removed, the
  // constant-head one included.
  Model m({3, 1, 1}, {0}, 1);
  set_cells(m.g.IBOUND, std::vector<int>{1, -1, 1});
  set_cells(m.g.CONDCOL, std::vector<float>{0, 0, 2});
  start_run();
  bcf1_prepare_cells(m.g, m.a, m.BCF, m.dims, LISTUNIT);
  EXPECT_EQ(m.g.CONDVERT.values().size(), 0);
  EXPECT_EQ(cell_values(m.g.IBOUND), (std::vector<std::int32_t>{0, 0, 1}));
  EXPECT_EQ(lines("listing.txt"), (std::vector<std::string>{removal(1, 1, 1), removal(1, 1, 2)}));
}

}  // namespace
}  // namespace kestrun
