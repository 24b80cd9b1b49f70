// SOR1's iteration: the numbering and band of a slice, slices solved directly and updated at
// once, the largest change with its narrowing and tie rule, the convergence test, the summary
// line and head-change table, the input that leaves a zero diagonal or pivot, and convergence to
// the heads that SIP1 reaches.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "solvers/sor1.h"
#include "tests/support/support.h"
#include "tests/solvers/sip_model.h"

namespace kestrun {
namespace {

using namespace test_support;


// The solver test model with SOR1's arrays beside it, in storage of their own. SORPRINT 999.
struct SorModel {
  explicit SorModel(SipModel&& model) : m(std::move(model)), Y(20000) {
    // The change lists stay those of the model: the allotment here takes none.
    std::int32_t XNEXT = 1;
    Allotment allot(XNEXT, LISTUNIT);
    SolverShared no_lists;
    sor1_allot_arrays(allot, SOR, no_lists, m.dims);
    SOR.SORPRINT = 999;
    a = sor1_views(Y, SOR, m.dims);
  }
  SorModel(Dims d, std::int32_t ITERMAX) : SorModel(SipModel(d, ITERMAX, {0.0f})) {}

  void solve(std::int32_t ITERNO, std::int32_t STEPNO = 2, std::int32_t NSTEPS = 5, std::int32_t PERIODNO = 1) {
    sor1_solve(m.g, a, m.changes, SOR, m.shared, SolveNumbers{ITERNO, STEPNO, PERIODNO, NSTEPS}, m.dims, LISTUNIT);
  }
  std::int32_t solve_step() {
    std::int32_t ITERNO = 1;
    for (; ITERNO <= m.shared.ITERMAX; ++ITERNO) {
      solve(ITERNO);
      if (m.shared.CONVFLAG == 1 || ITERNO == m.shared.ITERMAX) break;
    }
    return ITERNO;
  }

  SipModel m;
  WorkArray Y;
  SorState SOR;
  SorArrays a;
};

// The residual of the equation of cell (J, I, K) at the current heads:
// sum of C * (neighbour head - own head) + DIAGCOEF * own head - RHS.
double equation_residual(const SipModel& m, std::int32_t J, std::int32_t I, std::int32_t K) {
  const GridArrays& g = m.g;
  const double h = g.HEADCUR(J, I, K);
  double sum = static_cast<double>(g.DIAGCOEF(J, I, K)) * h - g.RHS(J, I, K);
  if (J > 1) sum += g.CONDROW(J - 1, I, K) * (g.HEADCUR(J - 1, I, K) - h);
  if (J < m.dims.NCOLS) sum += g.CONDROW(J, I, K) * (g.HEADCUR(J + 1, I, K) - h);
  if (I > 1) sum += g.CONDCOL(J, I - 1, K) * (g.HEADCUR(J, I - 1, K) - h);
  if (I < m.dims.NROWS) sum += g.CONDCOL(J, I, K) * (g.HEADCUR(J, I + 1, K) - h);
  if (K > 1) sum += g.CONDVERT(J, I, K - 1) * (g.HEADCUR(J, I, K - 1) - h);
  if (K < m.dims.NLAYERS) sum += g.CONDVERT(J, I, K) * (g.HEADCUR(J, I, K + 1) - h);
  return sum;
}

// Conductances, storage terms, right-hand sides and heads that differ from cell to cell, and
// constant heads where `constant` says.
void varied_model(SipModel& m, bool (*constant)(std::int32_t J, std::int32_t I, std::int32_t K)) {
  for (std::int32_t K = 1; K <= m.dims.NLAYERS; ++K)
    for (std::int32_t I = 1; I <= m.dims.NROWS; ++I)
      for (std::int32_t J = 1; J <= m.dims.NCOLS; ++J) {
        const float v = static_cast<float>((J * 7 + I * 5 + K * 3) % 8);
        if (J < m.dims.NCOLS) m.g.CONDROW(J, I, K) = 0.5f + 0.25f * v;
        if (I < m.dims.NROWS) m.g.CONDCOL(J, I, K) = 1.5f - 0.125f * v;
        if (K < m.dims.NLAYERS) m.g.CONDVERT(J, I, K) = 0.2f + 0.1f * v;
        m.g.DIAGCOEF(J, I, K) = -0.0625f * static_cast<float>((J + K) % 3);
        m.g.RHS(J, I, K) = 0.5f * v - 2.0f;
        m.g.HEADCUR(J, I, K) = 3.0 * J - 2.0 * K + 0.5 * I;
        m.g.IBOUND(J, I, K) = constant(J, I, K) ? -1 : 1;
      }
}

class Sor1Iteration : public RunFixture {
 protected:
  void SetUp() override { start({"listing.txt"}); }
};

TEST_F(Sor1Iteration, ASingleRowIsSolvedExactlyInOneIteration) {
  // With one row the slice is the whole grid: one iteration with ACCPARM 1 leaves every
  // variable-head cell's equation satisfied to within 32-bit rounding.
  const struct {
    const char* what;
    Dims dims;
    bool (*constant)(std::int32_t, std::int32_t, std::int32_t);
  } cases[] = {
      {"one layer, band width 2", {6, 1, 1}, [](std::int32_t J, std::int32_t, std::int32_t) { return J == 1; }},
      {"three layers, a constant head inside a column", {4, 1, 3},
       [](std::int32_t J, std::int32_t, std::int32_t K) { return J == 2 && K == 2; }},
      {"two layers, constant heads in a whole column", {5, 1, 2},
       [](std::int32_t J, std::int32_t, std::int32_t) { return J == 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SorModel s(c.dims, 10);
    varied_model(s.m, c.constant);
    s.solve(1);
    for (std::int32_t K = 1; K <= c.dims.NLAYERS; ++K)
      for (std::int32_t J = 1; J <= c.dims.NCOLS; ++J) {
        if (c.constant(J, 1, K)) {
          EXPECT_EQ(s.m.g.HEADCUR(J, 1, K), 3.0 * J - 2.0 * K + 0.5) << "constant head moved at " << J << "," << K;
          continue;
        }
        EXPECT_NEAR(equation_residual(s.m, J, 1, K), 0.0, 2.0e-5) << "column " << J << " layer " << K;
      }
  }
}

TEST_F(Sor1Iteration, SliceNumbersItsVariableHeadCellsLayerFastestAndStoresTheUpperBand) {
  // One row of 2 columns and 2 layers, every cell variable-head: equations 1, 2 in column 1
  // (layers 1, 2), 3, 4 in column 2. Equation 1 couples to 2 below it (distance 1) and to 3 on its
  // right (distance 2); its diagonal is -(2 + 3) + DIAGCOEF -0.5. Column 1 of BANDMAT is not
  // changed by the band solve.
  SorModel s({2, 1, 2}, 10);
  s.m.uniform_conductance(1.0f);
  s.m.g.CONDROW(1, 1, 1) = 2.0f;
  s.m.g.CONDVERT(1, 1, 1) = 3.0f;
  s.m.g.DIAGCOEF.fill(-0.5f);
  s.solve(1);
  EXPECT_EQ(s.a.SLICEEQN(1, 1), 1);
  EXPECT_EQ(s.a.SLICEEQN(2, 1), 2);
  EXPECT_EQ(s.a.SLICEEQN(1, 2), 3);
  EXPECT_EQ(s.a.SLICEEQN(2, 2), 4);
  EXPECT_EQ(s.a.BANDMAT(1, 1), -5.5f);
  EXPECT_EQ(s.a.BANDMAT(2, 1), 3.0f);
  EXPECT_EQ(s.a.BANDMAT(3, 1), 2.0f);
}

TEST_F(Sor1Iteration, CellsAboveAndBelowAConstantHeadAreNumberedInTurnButNotCoupled) {
  // One column of three layers, the middle one at constant head 10. Layer 1 (face 2 down) and
  // layer 3 (face 4 up) start at 0 with no storage: residuals -20 and -40 over diagonals -2 and
  // -4 give changes of 10 each, so both reach 10 in one iteration. A coupling between the
  // two equations would move them elsewhere.
  SorModel s({1, 1, 3}, 10);
  s.m.g.IBOUND(1, 1, 2) = -1;
  s.m.g.HEADCUR(1, 1, 2) = 10.0;
  s.m.g.CONDVERT(1, 1, 1) = 2.0f;
  s.m.g.CONDVERT(1, 1, 2) = 4.0f;
  s.solve(1);
  EXPECT_EQ(s.a.SLICEEQN(1, 1), 1);
  EXPECT_EQ(s.a.SLICEEQN(2, 1), 0);
  EXPECT_EQ(s.a.SLICEEQN(3, 1), 2);
  EXPECT_EQ(s.a.BANDMAT(2, 1), 0.0f);
  EXPECT_EQ(s.m.g.HEADCUR(1, 1, 1), 10.0);
  EXPECT_EQ(s.m.g.HEADCUR(1, 1, 2), 10.0);
  EXPECT_EQ(s.m.g.HEADCUR(1, 1, 3), 10.0);
}

TEST_F(Sor1Iteration, ASliceOfOneEquationDividesItsResidualByItsDiagonal) {
  // The centre of a 3 x 3 x 3 grid among constant heads: the slices of rows 1 and 3 have no
  // equation and their heads stay; row 2's one equation has the residual
  // -130 - 910 + 21 * 8 + 5 * 8 = -832 and the diagonal -21 - 5 = -26, a change of 32, times ACCPARM.
  for (const float ACCPARM : {1.0f, 1.5f, 0.25f}) {
    SCOPED_TRACE(ACCPARM);
    SorModel s(centre_cell_model(0.0f, ACCPARM));
    std::vector<double> before;
    for (std::int64_t n = 1; n <= 27; ++n) before.push_back(s.m.g.HEADCUR.values()(n));
    s.solve(1);
    const double change = 32.0 * ACCPARM;
    EXPECT_EQ(s.m.g.HEADCUR(2, 2, 2), 8.0 + change);
    for (std::int64_t n = 1; n <= 27; ++n)
      if (n != s.m.g.HEADCUR.index(2, 2, 2)) {
        EXPECT_EQ(s.m.g.HEADCUR.values()(n), before[static_cast<std::size_t>(n - 1)]) << n;
      }
    EXPECT_EQ(s.m.changes.MAXCHANGE(1), static_cast<float>(change));
    EXPECT_EQ(s.m.changes.MAXCHGLOC(1, 1), 2);
    EXPECT_EQ(s.m.changes.MAXCHGLOC(2, 1), 2);
    EXPECT_EQ(s.m.changes.MAXCHGLOC(3, 1), 2);
  }
}

TEST_F(Sor1Iteration, EachSliceSeesTheHeadsThatTheSliceBeforeItChanged) {
  // One column of three rows: row 1 at constant head 10, rows 2 and 3 variable from 0, faces of
  // 1 between the rows. Row 2: residual -10 over diagonal -2, change 5. Row 3 then sees 5 behind
  // it: residual -5 over diagonal -1, change 5. The first of the two equal changes is recorded.
  SorModel s({1, 3, 1}, 10);
  s.m.uniform_conductance(1.0f);
  s.m.g.IBOUND(1, 1, 1) = -1;
  s.m.g.HEADCUR(1, 1, 1) = 10.0;
  s.solve(1);
  EXPECT_EQ(s.m.g.HEADCUR(1, 2, 1), 5.0);
  EXPECT_EQ(s.m.g.HEADCUR(1, 3, 1), 5.0);
  EXPECT_EQ(s.m.changes.MAXCHANGE(1), 5.0f);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(1, 1), 1);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(2, 1), 2);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(3, 1), 1);
}

TEST_F(Sor1Iteration, LargestChangeKeepsTheFirstOfEqualMagnitudesAndNarrowsPerColumn) {
  // Two variable-head cells from head 0 with one face of 1 each to a constant head 0 between
  // them and no storage: each change is -RHS, times ACCPARM.
  // With ACCPARM and RHS magnitude 1 + 2^-23, both changes are (1 + 2^-23)^2 = 1 + 2^-22 + 2^-46,
  // which is no 32-bit real: CHGMAX narrowed after a column is 1 + 2^-22, so the same change in a
  // later column is strictly greater and replaces the first, while in the same column (a later
  // layer) it does not. The criterion 1 + 2^-22 then converges: CHGMAX is compared as a 32-bit real.
  const float above_one = std::nextafter(1.0f, 2.0f);
  const float narrowed = std::nextafter(above_one, 2.0f);  // 1 + 2^-22
  const struct {
    const char* what;
    bool layers;  // the two cells lie in one column, layers 1 and 3; else in one row, columns 1 and 3
    float first, second;  // their changes before ACCPARM
    float ACCPARM, CLOSECRIT;
    float MAXCHANGE;
    std::int32_t layer, row, column;
    std::int32_t CONVFLAG;
  } cases[] = {
      {"equal magnitudes in a row", false, 5.0f, -5.0f, 1.0f, 0.0f, 5.0f, 1, 1, 1, 0},
      {"equal magnitudes in a row, negative first", false, -5.0f, 5.0f, 1.0f, 0.0f, -5.0f, 1, 1, 1, 0},
      {"the larger one later", false, 4.0f, -5.0f, 1.0f, 0.0f, -5.0f, 1, 1, 3, 0},
      {"equal magnitudes in a column", true, -5.0f, 5.0f, 1.0f, 0.0f, -5.0f, 1, 1, 1, 0},
      {"the larger one in a lower layer", true, 2.0f, 3.0f, 2.0f, 6.0f, 6.0f, 3, 1, 1, 1},
      {"no change at all", false, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, 0, 1},
      {"a change beyond 32 bits met again in the next column", false, above_one, above_one, above_one, narrowed,
       narrowed, 1, 1, 3, 1},
      {"a change beyond 32 bits met again in the same column", true, above_one, above_one, above_one, narrowed,
       narrowed, 1, 1, 1, 1},
      {"criterion just below the narrowed change", true, above_one, above_one, above_one, std::nextafter(narrowed, 0.0f),
       narrowed, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SorModel s(c.layers ? Dims{1, 1, 3} : Dims{3, 1, 1}, 10);
    s.m.uniform_conductance(1.0f);
    const auto cell = [&](std::int32_t p) -> std::pair<std::int32_t, std::int32_t> {
      return c.layers ? std::pair{1, p} : std::pair{p, 1};  // (column, layer)
    };
    s.m.g.IBOUND(cell(2).first, 1, cell(2).second) = -1;
    s.m.g.RHS(cell(1).first, 1, cell(1).second) = -c.first;
    s.m.g.RHS(cell(3).first, 1, cell(3).second) = -c.second;
    s.m.shared.ACCPARM = c.ACCPARM;
    s.m.shared.CLOSECRIT = c.CLOSECRIT;
    s.solve(1);
    EXPECT_EQ(s.m.changes.MAXCHANGE(1), c.MAXCHANGE);
    EXPECT_EQ(s.m.changes.MAXCHGLOC(1, 1), c.layer);
    EXPECT_EQ(s.m.changes.MAXCHGLOC(2, 1), c.row);
    EXPECT_EQ(s.m.changes.MAXCHGLOC(3, 1), c.column);
    EXPECT_EQ(s.m.shared.CONVFLAG, c.CONVFLAG);
  }
}

TEST_F(Sor1Iteration, NoVariableHeadCellChangesNothingAndConverges) {
  SorModel s({3, 2, 2}, 10);
  s.m.g.IBOUND.fill(0);
  s.m.g.RHS.fill(4.0f);
  s.m.changes.MAXCHANGE(1) = 9.0f;
  s.m.changes.MAXCHGLOC(2, 1) = 9;
  s.solve(1);
  EXPECT_EQ(s.m.changes.MAXCHANGE(1), 0.0f);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(1, 1), 0);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(2, 1), 0);
  EXPECT_EQ(s.m.changes.MAXCHGLOC(3, 1), 0);
  EXPECT_EQ(s.m.shared.CONVFLAG, 1);
  for (std::int64_t n = 1; n <= 12; ++n) EXPECT_EQ(s.m.g.HEADCUR.values()(n), 0.0);
}

TEST_F(Sor1Iteration, AZeroDiagonalOrPivotEndsTheRunBeforeAnyHeadChanges) {
  const struct {
    const char* what;
    Dims dims;
    void (*setup)(SipModel&);
    const char* message;
  } cases[] = {
      {"a one-equation slice without conductance or storage", {3, 3, 1},
       [](SipModel& m) {
         m.g.IBOUND.fill(-1);
         m.g.IBOUND(2, 2, 1) = 1;
       },
       "SOR1: ZERO DIAGONAL OF THE ONE EQUATION OF THE SLICE OF ROW 2 AT LAYER 1, ROW 2, COLUMN 2"},
      {"a one-equation slice whose storage cancels its conductance", {3, 3, 1},
       [](SipModel& m) {
         m.g.IBOUND.fill(-1);
         m.g.IBOUND(2, 2, 1) = 1;
         m.g.CONDROW(1, 2, 1) = 1.0f;
         m.g.DIAGCOEF(2, 2, 1) = 1.0f;
       },
       "SOR1: ZERO DIAGONAL OF THE ONE EQUATION OF THE SLICE OF ROW 2 AT LAYER 1, ROW 2, COLUMN 2"},
      // Row 2 holds two cells joined by a face of 1 and nothing else: [[-1, 1], [1, -1]].
      {"a pivot that becomes 0", {2, 2, 1},
       [](SipModel& m) {
         m.g.IBOUND(1, 1, 1) = -1;
         m.g.IBOUND(2, 1, 1) = -1;
         m.g.CONDROW(1, 2, 1) = 1.0f;
       },
       "SOR1: ZERO PIVOT OF EQUATION 2 IN THE SLICE OF ROW 2 AT LAYER 1, ROW 2, COLUMN 2"},
      {"a pivot that is 0 on entry", {2, 2, 1},
       [](SipModel& m) {
         m.g.IBOUND(1, 1, 1) = -1;
         m.g.IBOUND(2, 1, 1) = -1;
         m.g.CONDROW(1, 2, 1) = 1.0f;
         m.g.DIAGCOEF(1, 2, 1) = 1.0f;
       },
       "SOR1: ZERO PIVOT OF EQUATION 1 IN THE SLICE OF ROW 2 AT LAYER 1, ROW 2, COLUMN 1"},
      // Two layers of one cell joined by a face of 1: the lower equation's pivot becomes 0.
      {"a pivot of a lower layer", {1, 1, 2}, [](SipModel& m) { m.g.CONDVERT(1, 1, 1) = 1.0f; },
       "SOR1: ZERO PIVOT OF EQUATION 2 IN THE SLICE OF ROW 1 AT LAYER 2, ROW 1, COLUMN 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start({"listing.txt"});
    SorModel s(c.dims, 10);
    s.m.g.HEADCUR.fill(3.0);
    s.m.g.RHS.fill(1.0f);
    c.setup(s.m);
    EXPECT_EQ(run([&] { s.solve(1); }), 1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{std::string(" ") + c.message});
    EXPECT_NE(err_text().find(c.message), std::string::npos);
    const std::int64_t cells = s.m.g.HEADCUR.values().size();
    for (std::int64_t n = 1; n <= cells; ++n) EXPECT_EQ(s.m.g.HEADCUR.values()(n), 3.0) << n;
  }
}

const std::vector<std::string> table_heading = {
    "0MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
    "0" + std::string("    HEAD CHANGE  LAYER,ROW,COL") + "    HEAD CHANGE  LAYER,ROW,COL" +
        "    HEAD CHANGE  LAYER,ROW,COL" + "    HEAD CHANGE  LAYER,ROW,COL",
    " " + repeat('-', 120)};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The centre cell changes by 32 in every iteration it runs; a criterion of 100 converges and one
// of 1 does not.
TEST_F(Sor1Iteration, SummaryLineAtTheEndOfAStepAndTheTableWhenItIsDue) {
  const std::string entry = "       32.00     (  2,  2,  2)";
  const std::string unset = "       .0000     (  0,  0,  0)";
  const struct {
    const char* what;
    float CLOSECRIT;
    std::int32_t ITERNO, ITERMAX, STEPNO, NSTEPS, SORPRINT;
    std::vector<std::string> lines;
  } cases[] = {
      {"first step of a period", 100.0f, 1, 10, 1, 3, 999,
       {"0", "     1 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  4"}},
      {"a later step", 100.0f, 1, 10, 2, 3, 999, {"     1 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  4"}},
      {"the last step of the period", 100.0f, 1, 10, 3, 3, 999,
       std::vector<std::string>{"     1 ITERATIONS FOR TIME STEP   3 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + entry, "0"}},
      {"a step at the print-out interval", 100.0f, 1, 10, 6, 9, 3,
       std::vector<std::string>{"     1 ITERATIONS FOR TIME STEP   6 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + entry, "0"}},
      {"a step off the print-out interval", 100.0f, 1, 10, 5, 9, 3,
       {"     1 ITERATIONS FOR TIME STEP   5 IN STRESS PERIOD  4"}},
      {"not converged before the last iteration", 1.0f, 3, 10, 1, 3, 999, {}},
      {"not converged at the last iteration of the first step", 1.0f, 3, 3, 1, 3, 999,
       std::vector<std::string>{"0", "     3 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + unset + unset + entry, "0"}},
      // Six iterations: four entries on the first line, two on the second.
      {"six iterations", 1.0f, 6, 6, 2, 3, 999,
       std::vector<std::string>{"     6 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  4"} + table_heading +
           std::vector<std::string>{" " + unset + unset + unset + unset, " " + unset + entry, "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("listing.txt"));  // a run that writes nothing leaves no file
    start({"listing.txt"});
    SorModel s(centre_cell_model(0.0f, 1.0f));
    s.m.shared.ITERMAX = c.ITERMAX;
    s.m.shared.CLOSECRIT = c.CLOSECRIT;
    s.SOR.SORPRINT = c.SORPRINT;
    s.solve(c.ITERNO, c.STEPNO, c.NSTEPS, 4);
    EXPECT_EQ(lines("listing.txt"), c.lines);
  }
}

TEST_F(Sor1Iteration, TableEntriesShowEachIterationsChangeAndCell) {
  SorModel s(centre_cell_model(0.0f, 1.0f));
  s.m.shared.ITERMAX = 5;
  s.m.shared.CLOSECRIT = 1.0f;
  const float changes[] = {0.25f, -0.5f, 0.001f, -12346.0f};
  for (std::int32_t n = 1; n <= 4; ++n) {
    s.m.changes.MAXCHANGE(n) = changes[n - 1];
    s.m.changes.MAXCHGLOC(1, n) = n;
    s.m.changes.MAXCHGLOC(2, n) = 10 * n;
    s.m.changes.MAXCHGLOC(3, n) = 100 + n;
  }
  s.solve(5);
  const std::vector<std::string> entries = {
      " " + std::string("       .2500     (  1, 10,101)") + "      -.5000     (  2, 20,102)" +
          "       .1000E-02 (  3, 30,103)" + "      -.1235E+05 (  4, 40,104)",
      " " + std::string("       32.00     (  2,  2,  2)"), "0"};
  EXPECT_EQ(lines("listing.txt"),
            std::vector<std::string>{"     5 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  1"} + table_heading + entries);
}

// A layer between constant heads 10 in column 1 and 0 in the last column, every face 1: the
// heads of the converged step stand on the straight line.
void straight_line(SipModel& m) {
  m.uniform_conductance(1.0f);
  for (std::int32_t K = 1; K <= m.dims.NLAYERS; ++K)
    for (std::int32_t I = 1; I <= m.dims.NROWS; ++I) {
      m.g.IBOUND(1, I, K) = -1;
      m.g.IBOUND(m.dims.NCOLS, I, K) = -1;
      m.g.HEADCUR(1, I, K) = 10.0;
      for (std::int32_t J = 2; J <= m.dims.NCOLS; ++J) m.g.HEADCUR(J, I, K) = J < m.dims.NCOLS ? 5.0 : 0.0;
    }
}

TEST_F(Sor1Iteration, ConvergesToTheStraightLineBetweenTwoConstantHeads) {
  const struct {
    Dims dims;
    float ACCPARM;
  } cases[] = {{{11, 1, 1}, 1.0f}, {{11, 4, 1}, 1.5f}, {{9, 3, 3}, 1.2f}, {{6, 5, 2}, 0.9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dims.NCOLS << " x " << c.dims.NROWS << " x " << c.dims.NLAYERS);
    SorModel s(c.dims, 2000);
    straight_line(s.m);
    s.m.shared.ACCPARM = c.ACCPARM;
    s.m.shared.CLOSECRIT = 1.0e-6f;
    s.solve_step();
    ASSERT_EQ(s.m.shared.CONVFLAG, 1);
    for (std::int32_t K = 1; K <= c.dims.NLAYERS; ++K)
      for (std::int32_t I = 1; I <= c.dims.NROWS; ++I)
        for (std::int32_t J = 1; J <= c.dims.NCOLS; ++J)
          EXPECT_NEAR(s.m.g.HEADCUR(J, I, K), 10.0 * (c.dims.NCOLS - J) / (c.dims.NCOLS - 1), 1.0e-4)
              << J << "," << I << "," << K;
  }
}

TEST_F(Sor1Iteration, ReachesTheHeadsThatSip1ReachesWithinTheClosureCriterion) {
  // The same varied three-layer model, constant heads in the first column and a storage term
  // in every cell, as a time step of a transient run has, solved by each solver to a tight
  // criterion. Storage makes each iteration shrink the error severalfold, so the heads of the
  // converged step stand within a fraction of the last change of the one solution of the cell
  // equations, and those of the two solvers within the criterion of each other.
  const Dims dims{7, 5, 3};
  const float CLOSECRIT = 1.0e-5f;
  const auto first_column = [](std::int32_t J, std::int32_t, std::int32_t) { return J == 1; };
  const auto with_storage = [&](SipModel& m) {
    varied_model(m, first_column);
    m.g.DIAGCOEF.fill(-1.0f);
  };
  SipModel sip(dims, 500, {0.0f, 0.5f, 0.75f, 0.875f, 0.9375f});
  with_storage(sip);
  sip.shared.CLOSECRIT = CLOSECRIT;
  sip.solve_step();
  ASSERT_EQ(sip.shared.CONVFLAG, 1);

  SorModel sor(dims, 500);
  with_storage(sor.m);
  sor.m.shared.CLOSECRIT = CLOSECRIT;
  sor.m.shared.ACCPARM = 1.3f;
  sor.solve_step();
  ASSERT_EQ(sor.m.shared.CONVFLAG, 1);

  double worst = 0.0;
  for (std::int64_t n = 1; n <= sip.g.HEADCUR.values().size(); ++n)
    worst = std::max(worst, std::fabs(sip.g.HEADCUR.values()(n) - sor.m.g.HEADCUR.values()(n)));
  EXPECT_LE(worst, CLOSECRIT);
}

}  // namespace
}  // namespace kestrun
