// SOR1's band solve: symmetric systems held as their upper band, against the direct solution of
// the full system and against eliminations worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "solvers/sor1.h"
#include "util/work_array.h"

namespace kestrun {
namespace {

// A band system in storage of its own: NBANDW values per equation for `columns` equations (at
// least neq), and the right-hand side.
struct BandSystem {
  BandSystem(std::int32_t NBANDW, std::int32_t columns)
      : X(NBANDW * columns + columns),
        BANDMAT(X.reals(1, static_cast<std::int64_t>(NBANDW) * columns), NBANDW),
        SLICEVEC(X.reals(static_cast<std::int64_t>(NBANDW) * columns + 1, columns)),
        NBANDW(NBANDW) {}
  BandSystem(BandSystem&&) = default;
  WorkArray X;
  Layer<float> BANDMAT;
  RealView SLICEVEC;
  std::int32_t NBANDW;
};

// The full symmetric matrix of the upper band, A(r, c) for equations 1 to neq.
double full(const BandSystem& s, std::int32_t r, std::int32_t c) {
  if (r > c) std::swap(r, c);
  const std::int32_t m = c - r + 1;
  return m <= s.NBANDW ? static_cast<double>(s.BANDMAT(m, r)) : 0.0;
}

// The solution by elimination with partial pivoting over the full matrix, in extended precision.
std::vector<long double> direct_solution(const BandSystem& s, std::int32_t neq) {
  const std::size_t n = static_cast<std::size_t>(neq);
  std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) a[r][c] = full(s, static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(c + 1));
    a[r][n] = s.SLICEVEC(static_cast<std::int64_t>(r) + 1);
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
    std::swap(a[k], a[p]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const long double f = a[r][k] / a[k][k];
      for (std::size_t c = k; c <= n; ++c) a[r][c] -= f * a[k][c];
    }
  }
  std::vector<long double> x(n);
  for (std::size_t k = n; k-- > 0;) {
    long double sum = a[k][n];
    for (std::size_t c = k + 1; c < n; ++c) sum -= a[k][c] * x[c];
    x[k] = sum / a[k][k];
  }
  return x;
}

TEST(Sor1SolveBand, SolvesSymmetricBandSystemsAsTheDirectSolutionDoes) {
  // Diagonally dominant systems of every band width a slice can have, from one layer (2) to
  // four (5), and the diagonal-only band (1); a vertical coupling of 0 between some equations,
  // as a constant-head cell in a column leaves, and equations near the end with fewer
  // neighbours than the band holds.
  const struct {
    std::int32_t NBANDW, neq;
  } cases[] = {{1, 1}, {1, 6}, {2, 1}, {2, 2}, {2, 7}, {3, 3}, {3, 8}, {4, 9}, {5, 4}, {5, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "NBANDW " << c.NBANDW << " neq " << c.neq);
    BandSystem s(c.NBANDW, c.neq);
    for (std::int32_t e = 1; e <= c.neq; ++e) {
      float off_sum = 0.0f;
      for (std::int32_t m = 2; m <= c.NBANDW; ++m) {
        const bool inside = e + m - 1 <= c.neq;
        const float value = inside && (e + m) % 5 != 0 ? 0.25f * static_cast<float>((e * 3 + m * 7) % 9 + 1) : 0.0f;
        s.BANDMAT(m, e) = value;
        off_sum += value;
      }
      // Negative diagonal, as the cell equations have, with a storage-like term.
      s.BANDMAT(1, e) = -(2.0f * off_sum + 1.5f + 0.125f * static_cast<float>(e % 3));
      s.SLICEVEC(e) = static_cast<float>((e * 37) % 11) - 5.0f;
    }
    // The band holds couplings of each row to the rows after it only: fill in the rest of the
    // diagonal dominance from the rows before.
    for (std::int32_t e = 1; e <= c.neq; ++e)
      for (std::int32_t m = 2; m <= c.NBANDW && e - m + 1 >= 1; ++m)
        s.BANDMAT(1, e) = s.BANDMAT(1, e) - s.BANDMAT(m, e - m + 1);
    const std::vector<long double> exact = direct_solution(s, c.neq);
    ASSERT_EQ(sor1_solve_band(s.BANDMAT, s.SLICEVEC, c.neq, c.NBANDW), 0);
    for (std::int32_t e = 1; e <= c.neq; ++e) {
      const double x = static_cast<double>(exact[static_cast<std::size_t>(e - 1)]);
      EXPECT_NEAR(s.SLICEVEC(e), x, 1.0e-5 * std::max(1.0, std::fabs(x))) << "equation " << e;
    }
  }
}

TEST(Sor1SolveBand, EliminationAndBackSubstitutionWorkedByHand) {
  // A = [[4, 2, 2], [2, 5, 1], [2, 1, 6]], band width 3, x = (1, -1, 2), b = (6, -1, 13).
  // Step n = 1: c = 1/4; l = 1: cb = 1/2, A(1,2) = 5 - 1 = 4, A(2,2) = 1 - 1 = 0, b2 = -1 - 3 = -4;
  // l = 2: cb = 1/2, A(1,3) = 6 - 1 = 5, b3 = 13 - 3 = 10. Step n = 2: cb = 0, nothing changes;
  // row 4 lies beyond neq. Back: x3 = 10/5 = 2, x2 = (-4 - 0)/4 = -1, x1 = (6 - (-2 + 4))/4 = 1.
  BandSystem s(3, 3);
  const float band[3][3] = {{4, 2, 2}, {5, 1, 0}, {6, 0, 0}};
  for (std::int32_t e = 1; e <= 3; ++e)
    for (std::int32_t m = 1; m <= 3; ++m) s.BANDMAT(m, e) = band[e - 1][m - 1];
  s.SLICEVEC(1) = 6.0f;
  s.SLICEVEC(2) = -1.0f;
  s.SLICEVEC(3) = 13.0f;
  ASSERT_EQ(sor1_solve_band(s.BANDMAT, s.SLICEVEC, 3, 3), 0);
  EXPECT_EQ(s.SLICEVEC(1), 1.0f);
  EXPECT_EQ(s.SLICEVEC(2), -1.0f);
  EXPECT_EQ(s.SLICEVEC(3), 2.0f);
  // Column 1 keeps its values; the reduced rows stand in columns 2 and 3.
  const float reduced[3][3] = {{4, 2, 2}, {4, 0, 0}, {5, 0, 0}};
  for (std::int32_t e = 1; e <= 3; ++e)
    for (std::int32_t m = 1; m <= 3; ++m) EXPECT_EQ(s.BANDMAT(m, e), reduced[e - 1][m - 1]) << m << "," << e;
}

TEST(Sor1SolveBand, DiagonalSystemsAndOneEquationDivideByTheDiagonal) {
  const struct {
    std::int32_t NBANDW, neq;
  } cases[] = {{1, 1}, {2, 1}, {1, 4}, {3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "NBANDW " << c.NBANDW << " neq " << c.neq);
    BandSystem s(c.NBANDW, c.neq);
    for (std::int32_t e = 1; e <= c.neq; ++e) {
      s.BANDMAT(1, e) = -4.0f * static_cast<float>(e);
      s.SLICEVEC(e) = 3.0f;
    }
    ASSERT_EQ(sor1_solve_band(s.BANDMAT, s.SLICEVEC, c.neq, c.NBANDW), 0);
    for (std::int32_t e = 1; e <= c.neq; ++e) EXPECT_EQ(s.SLICEVEC(e), 3.0f / (-4.0f * static_cast<float>(e))) << e;
  }
}

TEST(Sor1SolveBand, LeavesEverythingBeyondTheLastEquationAlone) {
  // Storage for 5 equations, a system of 3: columns 4 and 5 and SLICEVEC(4), (5) keep their values.
  BandSystem s(2, 5);
  for (std::int32_t e = 1; e <= 5; ++e) {
    s.BANDMAT(1, e) = 99.0f;
    s.BANDMAT(2, e) = 77.0f;
    s.SLICEVEC(e) = 55.0f;
  }
  // [[-2, 1, 0], [1, -2, 1], [0, 1, -2]] x = (0, 0, -4) gives x = (1, 2, 3).
  for (std::int32_t e = 1; e <= 3; ++e) {
    s.BANDMAT(1, e) = -2.0f;
    s.BANDMAT(2, e) = e < 3 ? 1.0f : 0.0f;
  }
  s.SLICEVEC(1) = 0.0f;
  s.SLICEVEC(2) = 0.0f;
  s.SLICEVEC(3) = -4.0f;
  ASSERT_EQ(sor1_solve_band(s.BANDMAT, s.SLICEVEC, 3, 2), 0);
  EXPECT_FLOAT_EQ(s.SLICEVEC(1), 1.0f);
  EXPECT_FLOAT_EQ(s.SLICEVEC(2), 2.0f);
  EXPECT_FLOAT_EQ(s.SLICEVEC(3), 3.0f);
  for (std::int32_t e = 4; e <= 5; ++e) {
    EXPECT_EQ(s.BANDMAT(1, e), 99.0f);
    EXPECT_EQ(s.BANDMAT(2, e), 77.0f);
    EXPECT_EQ(s.SLICEVEC(e), 55.0f);
  }
}

TEST(Sor1SolveBand, AZeroPivotStopsTheSolveAtItsEquation) {
  const struct {
    const char* what;
    std::int32_t NBANDW, neq;
    std::vector<float> band;  // column by column
    std::int32_t equation;
  } cases[] = {
      {"the first diagonal is 0 on entry", 2, 2, {0, 1, -1, 0}, 1},
      {"the one equation's diagonal is 0", 1, 1, {0}, 1},
      // [[-1, 1], [1, -1]]: the second pivot becomes -1 - (1 / -1) * 1 = 0.
      {"the last pivot becomes 0", 2, 2, {-1, 1, -1, 0}, 2},
      // [[1, 1, 0], [1, 1, 1], [0, 1, 5]]: the second pivot becomes 1 - 1 = 0 before row 3.
      {"a middle pivot becomes 0", 2, 3, {1, 1, 1, 1, 5, 0}, 2},
      // Distance 2: [[2, 0, 2], [0, 3, 0], [2, 0, 2]] leaves the third pivot 2 - 2 = 0.
      {"a pivot becomes 0 through a coupling two equations apart", 3, 3, {2, 0, 2, 3, 0, 0, 2, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BandSystem s(c.NBANDW, c.neq);
    for (std::int32_t e = 1; e <= c.neq; ++e)
      for (std::int32_t m = 1; m <= c.NBANDW; ++m)
        s.BANDMAT(m, e) = c.band[static_cast<std::size_t>((e - 1) * c.NBANDW + (m - 1))];
    for (std::int32_t e = 1; e <= c.neq; ++e) s.SLICEVEC(e) = 1.0f;
    EXPECT_EQ(sor1_solve_band(s.BANDMAT, s.SLICEVEC, c.neq, c.NBANDW), c.equation);
    for (std::int32_t e = 1; e <= c.neq; ++e) EXPECT_TRUE(std::isfinite(s.SLICEVEC(e))) << e;
  }
}

}  // namespace
}  // namespace kestrun
