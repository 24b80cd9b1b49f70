// SIP1's iteration: the forward and backward sweeps, the largest change, the convergence test,
// the cycle of parameters, and the input that the factorisation cannot take.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/solvers/sip_model.h"

namespace kestrun {
namespace {

using namespace test_support;

class Sip1Iteration : public RunFixture {
 protected:
  void SetUp() override { start({"listing.txt"}); }
};

TEST_F(Sip1Iteration, CellWhoseNeighboursAreAllConstantHeadTakesAcceleratedResidualOverItsDiagonal) {
  const struct {
    std::int32_t ITERNO;
    float w;
    float ACCPARM;
    float change;
  } cases[] = {
      {1, 0.0f, 1.0f, 32.0f},  {2, 0.0f, 1.0f, 32.0f},  {1, 0.7f, 1.0f, 32.0f},
      {2, 0.7f, 1.0f, 32.0f},  {1, 0.7f, 0.5f, 16.0f},  {2, 0.9f, 0.5f, 16.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ITERNO " << c.ITERNO << " w " << c.w << " ACCPARM " << c.ACCPARM);
    SipModel m = centre_cell_model(c.w, c.ACCPARM);
    m.solve(c.ITERNO);
    EXPECT_EQ(m.g.HEADCUR(2, 2, 2), 8.0 + c.change);
    EXPECT_EQ(m.a.DELTAH(2, 2, 2), c.change);
    EXPECT_EQ(m.changes.MAXCHANGE(c.ITERNO), c.change);
    EXPECT_EQ(m.changes.MAXCHGLOC(1, c.ITERNO), 2);
    EXPECT_EQ(m.changes.MAXCHGLOC(2, c.ITERNO), 2);
    EXPECT_EQ(m.changes.MAXCHGLOC(3, c.ITERNO), 2);
    // Constant-head cells keep their heads and 0 in the factor arrays.
    EXPECT_EQ(m.g.HEADCUR(1, 2, 2), 10.0);
    EXPECT_EQ(m.g.HEADCUR(1, 1, 1), 1000.0);
    EXPECT_EQ(m.a.FACCOL(1, 2, 2), 0.0f);
    EXPECT_EQ(m.a.DELTAH(3, 3, 3), 0.0f);
  }
}

// Along a line of six cells with uniform conductance whose ends are constant heads 10 and 0, the
// heads of the cells between lie on the straight line 10, 8, 6, 4, 2, 0. A single line couples
// each cell to its neighbours behind and ahead only, so the factorisation is exact and one
// iteration with ACCPARM 1 solves it, whichever direction the iteration takes.
TEST_F(Sip1Iteration, LineOfCellsIsSolvedByOneIterationInEitherDirection) {
  const struct {
    Dims dims;
    const char* along;
  } lines[] = {{{6, 1, 1}, "columns"}, {{1, 6, 1}, "rows"}, {{1, 1, 6}, "layers"}};
  for (const auto& line : lines) {
    for (std::int32_t ITERNO : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << line.along << ", ITERNO " << ITERNO);
      SipModel m(line.dims, 10, {0.5f});
      m.uniform_conductance(2.5f);
      const auto cell = [&](std::int32_t p) -> View<double>::Ref {
        return m.dims.NCOLS > 1 ? m.g.HEADCUR(p, 1, 1) : m.dims.NROWS > 1 ? m.g.HEADCUR(1, p, 1) : m.g.HEADCUR(1, 1, p);
      };
      const auto ibound = [&](std::int32_t p) -> View<std::int32_t>::Ref {
        return m.dims.NCOLS > 1 ? m.g.IBOUND(p, 1, 1) : m.dims.NROWS > 1 ? m.g.IBOUND(1, p, 1) : m.g.IBOUND(1, 1, p);
      };
      ibound(1) = -1;
      ibound(6) = -1;
      cell(1) = 10.0;
      m.solve(ITERNO);
      for (std::int32_t p = 1; p <= 6; ++p) EXPECT_NEAR(static_cast<double>(cell(p)), 10.0 - 2.0 * (p - 1), 1e-5) << p;
    }
  }
}

// Constant heads 10 and 0 on the first and last plane across one axis, uniform conductance and
// no flow through the sides: the heads converge to the straight line along that axis. The
// one-column and one-layer grids couple in two directions only.
TEST_F(Sip1Iteration, ConfinedFlowBetweenTwoConstantHeadPlanesConvergesToTheStraightLine) {
  enum Axis { Columns, Rows, Layers };
  const struct {
    Dims dims;
    Axis axis;
  } cases[] = {
      {{5, 5, 1}, Columns}, {{5, 5, 1}, Rows}, {{1, 5, 5}, Rows}, {{1, 5, 5}, Layers},
      {{4, 4, 5}, Layers},  {{5, 4, 3}, Columns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dims.NCOLS << " x " << c.dims.NROWS << " x " << c.dims.NLAYERS << " axis "
                                      << c.axis);
    std::vector<float> parameters(5);
    SipModel m(c.dims, 200, parameters);
    sip1_parameters_from_seed(0.01f, 5, m.a.ITERPARM);
    m.shared.CLOSECRIT = 1e-6f;
    m.uniform_conductance(1.0f);
    const std::int32_t last = c.axis == Columns ? c.dims.NCOLS : c.axis == Rows ? c.dims.NROWS : c.dims.NLAYERS;
    for (std::int32_t K = 1; K <= c.dims.NLAYERS; ++K)
      for (std::int32_t I = 1; I <= c.dims.NROWS; ++I)
        for (std::int32_t J = 1; J <= c.dims.NCOLS; ++J) {
          const std::int32_t p = c.axis == Columns ? J : c.axis == Rows ? I : K;
          if (p == 1 || p == last) m.g.IBOUND(J, I, K) = -1;
          m.g.HEADCUR(J, I, K) = p == 1 ? 10.0 : 0.0;
        }
    const std::int32_t iterations = m.solve_step();
    EXPECT_EQ(m.shared.CONVFLAG, 1);
    EXPECT_LT(iterations, 200);
    for (std::int32_t K = 1; K <= c.dims.NLAYERS; ++K)
      for (std::int32_t I = 1; I <= c.dims.NROWS; ++I)
        for (std::int32_t J = 1; J <= c.dims.NCOLS; ++J) {
          const std::int32_t p = c.axis == Columns ? J : c.axis == Rows ? I : K;
          EXPECT_NEAR(static_cast<double>(m.g.HEADCUR(J, I, K)), 10.0 * (last - p) / (last - 1), 1e-4)
              << J << "," << I << "," << K;
        }
  }
}

// A 2 x 2 x 2 grid in which every factor term takes part: cell (2, 2, 2) is constant head 10,
// cell (1, 1, 1) starts at 2 and the others at 0, with distinct conductances, a storage term and
// two right-hand sides. The changes expected were worked in exact fractions from the sweep
// formulas, with the parameter 0.5, for each direction of processing; the iteration's 32-bit
// rounding keeps within a few units in the seventh digit of them.
TEST_F(Sip1Iteration, OneIterationOverAFullyCoupledGridGivesTheChangesOfTheFactorisation) {
  const struct {
    std::int32_t ITERNO;
    double changes[8];  // in cell order
  } cases[] = {
      {1, {1.56562594, 2.95608401, 3.58049875, 5.08328612, 3.83321491, 3.79586713, 6.2063385, 0.0}},
      {2, {4.87417151, 8.02747451, 7.43864472, 8.44336081, 9.40226822, 8.96182869, 9.60616874, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ITERNO);
    SipModel m({2, 2, 2}, 10, {0.5f});
    m.g.IBOUND(2, 2, 2) = -1;
    m.g.CONDROW(1, 1, 1) = 1.0f;
    m.g.CONDROW(1, 2, 1) = 2.0f;
    m.g.CONDROW(1, 1, 2) = 3.0f;
    m.g.CONDROW(1, 2, 2) = 4.0f;
    m.g.CONDCOL(1, 1, 1) = 5.0f;
    m.g.CONDCOL(2, 1, 1) = 1.0f;
    m.g.CONDCOL(1, 1, 2) = 2.0f;
    m.g.CONDCOL(2, 1, 2) = 3.0f;
    m.g.CONDVERT(1, 1, 1) = 2.0f;
    m.g.CONDVERT(2, 1, 1) = 4.0f;
    m.g.CONDVERT(1, 2, 1) = 1.0f;
    m.g.CONDVERT(2, 2, 1) = 3.0f;
    m.g.HEADCUR(2, 2, 2) = 10.0;
    m.g.HEADCUR(1, 1, 1) = 2.0;
    m.g.DIAGCOEF(1, 2, 1) = -0.5f;
    m.g.RHS(2, 1, 1) = 3.0f;
    m.g.RHS(1, 2, 2) = -1.0f;
    m.solve(c.ITERNO);
    for (std::int32_t n = 1; n <= 8; ++n) {
      const double expected = c.changes[n - 1];
      EXPECT_NEAR(static_cast<double>(m.a.DELTAH.values()(n)), expected, 1e-6 * std::fabs(expected)) << n;
    }
    EXPECT_EQ(m.g.HEADCUR(1, 1, 1), 2.0 + static_cast<double>(m.a.DELTAH(1, 1, 1)));
  }
}

// Two variable-head cells, each surrounded by constant heads, one with neighbours at 4 and the
// other at -4 and both at head 0: their changes are +4 and -4 exactly. Of the two magnitudes the
// one met first in the backward sweep is recorded: on odd iterations rows are swept back from the
// last, on even ones from the first; columns always from the last.
TEST_F(Sip1Iteration, OfEqualMagnitudesTheChangeMetFirstInTheBackwardSweepIsRecorded) {
  const struct {
    Dims dims;
    std::int32_t plusJ, plusI, minusJ, minusI;
    std::int32_t ITERNO;
    float recorded;
    std::int32_t row, column;
  } cases[] = {
      {{3, 7, 1}, 2, 2, 2, 5, 1, -4.0f, 5, 2},  // rows from the last: row 5 first
      {{3, 7, 1}, 2, 2, 2, 5, 2, 4.0f, 2, 2},   // rows from the first: row 2 first
      {{7, 3, 1}, 2, 2, 5, 2, 1, -4.0f, 2, 5},  // columns always from the last
      {{7, 3, 1}, 2, 2, 5, 2, 2, -4.0f, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ITERNO " << c.ITERNO << " grid " << c.dims.NCOLS << " x " << c.dims.NROWS);
    SipModel m(c.dims, 10, {0.3f});
    m.uniform_conductance(1.0f);
    m.g.IBOUND.fill(-1);
    const auto surround = [&](std::int32_t J, std::int32_t I, double h) {
      m.g.IBOUND(J, I, 1) = 1;
      m.g.HEADCUR(J - 1, I, 1) = h;
      m.g.HEADCUR(J + 1, I, 1) = h;
      m.g.HEADCUR(J, I - 1, 1) = h;
      m.g.HEADCUR(J, I + 1, 1) = h;
    };
    surround(c.plusJ, c.plusI, 4.0);
    surround(c.minusJ, c.minusI, -4.0);
    m.solve(c.ITERNO);
    EXPECT_EQ(m.g.HEADCUR(c.plusJ, c.plusI, 1), 4.0);
    EXPECT_EQ(m.g.HEADCUR(c.minusJ, c.minusI, 1), -4.0);
    EXPECT_EQ(m.changes.MAXCHANGE(c.ITERNO), c.recorded);
    EXPECT_EQ(m.changes.MAXCHGLOC(1, c.ITERNO), 1);
    EXPECT_EQ(m.changes.MAXCHGLOC(2, c.ITERNO), c.row);
    EXPECT_EQ(m.changes.MAXCHGLOC(3, c.ITERNO), c.column);
  }
}

// The centre cell's change is 32 (16 with ACCPARM 0.5); with its head already at the solution
// 40 no head changes, the change recorded is 0 at cell (0, 0, 0).
TEST_F(Sip1Iteration, IterationConvergesWhenTheLargestChangeIsWithinTheCriterion) {
  const struct {
    double head;
    float CLOSECRIT;
    std::int32_t CONVFLAG;
    float recorded;
    std::int32_t location;
  } cases[] = {
      {8.0, 32.0f, 1, 32.0f, 2},                          // equal converges
      {8.0, std::nextafter(32.0f, 0.0f), 0, 32.0f, 2},    // just below does not
      {8.0, 100.0f, 1, 32.0f, 2},
      {40.0, 0.0f, 1, 0.0f, 0},                           // nothing changes
      {40.0, -1.0f, 0, 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "head " << c.head << " CLOSECRIT " << c.CLOSECRIT);
    SipModel m = centre_cell_model(0.5f, 1.0f);
    m.g.HEADCUR(2, 2, 2) = c.head;
    m.shared.CLOSECRIT = c.CLOSECRIT;
    m.shared.CONVFLAG = 1 - c.CONVFLAG;
    m.solve(3);
    EXPECT_EQ(m.shared.CONVFLAG, c.CONVFLAG);
    EXPECT_EQ(m.changes.MAXCHANGE(3), c.recorded);
    for (std::int32_t e = 1; e <= 3; ++e) EXPECT_EQ(m.changes.MAXCHGLOC(e, 3), c.location);
  }
}

// A 3 x 3 grid whose factors depend on the parameter. Iteration ITERNO must leave exactly the
// factors, changes and heads of the same iteration run with the one parameter it should take.
TEST_F(Sip1Iteration, ParametersAreTakenInTurnFromTheFirstAtEveryIterationOne) {
  const std::vector<float> cycle = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
  const auto model = [](const std::vector<float>& parameters) {
    SipModel m({3, 3, 1}, 20, parameters);
    m.uniform_conductance(1.0f);
    m.g.IBOUND(1, 1, 1) = -1;
    m.g.HEADCUR(1, 1, 1) = 9.0;
    m.g.HEADCUR(3, 2, 1) = 2.5;
    m.g.DIAGCOEF(2, 3, 1) = -0.5f;
    m.g.RHS(3, 3, 1) = 1.5f;
    return m;
  };
  const auto same = [](const SipModel& x, const SipModel& y) {
    for (std::int32_t i = 1; i <= 9; ++i) {
      if (x.a.FACCOL.values()(i) != y.a.FACCOL.values()(i) || x.a.FACROW.values()(i) != y.a.FACROW.values()(i) ||
          x.a.DELTAH.values()(i) != y.a.DELTAH.values()(i) || x.g.HEADCUR.values()(i) != y.g.HEADCUR.values()(i))
        return false;
    }
    return true;
  };
  const struct {
    std::int32_t ITERNO;
    std::int32_t parameter;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 1}, {7, 2}, {11, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ITERNO " << c.ITERNO);
    SipModel cycling = model(cycle);
    cycling.solve(c.ITERNO);
    for (std::int32_t p = 1; p <= 5; ++p) {
      SipModel single = model({cycle[static_cast<std::size_t>(p - 1)]});
      single.solve(c.ITERNO);
      EXPECT_EQ(same(cycling, single), p == c.parameter) << "parameter " << p;
    }
  }
}

TEST_F(Sip1Iteration, ZeroPivotEndsTheRunNamingTheCellBeforeAnyHeadChanges) {
  // Only cell (3, 2, 1) of a 3 x 2 x 2 grid is variable-head, and no conductance and no DIAGCOEF
  // reach it: its pivot is 0 in both directions of processing.
  for (std::int32_t ITERNO : {1, 2}) {
    SCOPED_TRACE(ITERNO);
    start({"listing.txt"});
    SipModel m({3, 2, 2}, 10, {0.5f});
    m.g.IBOUND.fill(-1);
    m.g.IBOUND(3, 2, 1) = 1;
    m.g.RHS(3, 2, 1) = 5.0f;
    m.g.HEADCUR(3, 2, 1) = 1.5;
    EXPECT_EQ(run([&] { m.solve(ITERNO); }), 1);
    const std::string message = "SIP1: ZERO PIVOT IN THE FACTORISATION AT LAYER 1, ROW 2, COLUMN 3";
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{" " + message});
    EXPECT_NE(err_text().find(message + "\r\n"), std::string::npos);
    EXPECT_EQ(m.g.HEADCUR(3, 2, 1), 1.5);
  }
}

TEST_F(Sip1Iteration, ZeroDivisorOfAMultiplierEndsTheRunNamingTheCell) {
  // Cell (1, 1): faces 1 to the right and to the front, DIAGCOEF 1, so its pivot is -1 and
  // FACROW = 1 / -1 = -1; with the parameter 1 the multiplier of cell (2, 1) divides by
  // 1 * (-1 + 0) + 1 = 0.
  SipModel m({2, 2, 1}, 10, {1.0f});
  m.g.IBOUND(1, 2, 1) = -1;
  m.g.IBOUND(2, 2, 1) = -1;
  m.g.CONDROW(1, 1, 1) = 1.0f;
  m.g.CONDCOL(1, 1, 1) = 1.0f;
  m.g.DIAGCOEF(1, 1, 1) = 1.0f;
  EXPECT_EQ(run([&] { m.solve(1); }), 1);
  EXPECT_EQ(lines("listing.txt"),
            std::vector<std::string>{" SIP1: ZERO DIVISOR OF A MULTIPLIER AT LAYER 1, ROW 1, COLUMN 2"});
}

}  // namespace
}  // namespace kestrun
