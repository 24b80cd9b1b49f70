// What the two solution packages share: the controls of the iteration, the lists of the largest
// head change of every iteration, and the convergence flag.
#pragma once

#include <cstdint>

#include "util/work_array.h"

namespace kestrun {

// The shared solver variables, held by the driver. When both packages are on, the values that
// SOR1 reads last are in force, and LMAXCHANGE and LMAXCHGLOC keep SOR1's start indices.
struct SolverShared {
  std::int32_t ITERMAX = 0;
  float ACCPARM = 0.0f;
  float CLOSECRIT = 0.0f;
  std::int32_t LMAXCHANGE = 0;
  std::int32_t LMAXCHGLOC = 0;
  std::int32_t CONVFLAG = 0;
};

// MAXCHANGE(n): the signed head change of largest magnitude in iteration n; its cell's layer,
// row and column are MAXCHGLOC(1, n), (2, n) and (3, n), elements 3n - 2 to 3n.
struct ChangeLists {
  RealView MAXCHANGE;
  IntView values;  // MAXCHGLOC, 3 x ITERMAX
  IntView::Ref MAXCHGLOC(std::int32_t c, std::int32_t n) { return values(3 * (static_cast<std::int64_t>(n) - 1) + c); }
  std::int32_t MAXCHGLOC(std::int32_t c, std::int32_t n) const {
    return values(3 * (static_cast<std::int64_t>(n) - 1) + c);
  }
};

ChangeLists solver_change_lists(WorkArray& X, const SolverShared& shared);

// The counters that a solve reads: the iteration, the time step and its period, and the
// period's number of steps.
struct SolveNumbers {
  std::int32_t ITERNO;
  std::int32_t STEPNO;
  std::int32_t PERIODNO;
  std::int32_t NSTEPS;
};

}  // namespace kestrun
