// A small model for the solver tests, built directly over a work array of its own: the shared
// grid arrays, SIP1's arrays, the change lists and the solver variables, with helpers to set the
// cells' values and run iterations.
#pragma once

#include <cstdint>
#include <vector>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "solvers/sip1.h"
#include "solvers/solver.h"
#include "tests/support/support.h"
#include "util/work_array.h"

namespace kestrun::test_support {

struct SipModel {
  // Every cell variable-head, every conductance, DIAGCOEF, RHS and head 0; ITERPARM as given
  // (NITPARM its length); ACCPARM 1, CLOSECRIT 0, SIPPRINT 999, CALCPARM 0.
  SipModel(Dims d, std::int32_t ITERMAX, const std::vector<float>& parameters) : dims(d), X(40000) {
    std::int32_t XNEXT = 1;
    Allotment allot(XNEXT, LISTUNIT);
    BasicArrays s;
    bas1_allot_arrays(allot, s, dims, 0, 0);
    g = bas1_views(X, s, dims, 0);
    shared.ITERMAX = ITERMAX;
    SIP.NITPARM = static_cast<std::int32_t>(parameters.size());
    sip1_allot_arrays(allot, SIP, shared, dims);
    a = sip1_views(X, SIP, dims);
    changes = solver_change_lists(X, shared);
    for (std::int32_t i = 1; i <= SIP.NITPARM; ++i) a.ITERPARM(i) = parameters[static_cast<std::size_t>(i - 1)];
    g.IBOUND.fill(1);
    shared.ACCPARM = 1.0f;
    SIP.SIPPRINT = 999;
  }

  // The views point into X: the model moves with its storage and is never copied.
  SipModel(SipModel&&) = default;
  SipModel(const SipModel&) = delete;
  SipModel& operator=(const SipModel&) = delete;

  // One iteration as the driver calls it.
  void solve(std::int32_t ITERNO, std::int32_t STEPNO = 2, std::int32_t NSTEPS = 5, std::int32_t PERIODNO = 1) {
    sip1_solve(g, a, changes, SIP, shared, SolveNumbers{ITERNO, STEPNO, PERIODNO, NSTEPS}, dims, LISTUNIT);
  }

  // Iterations 1, 2, ... until CONVFLAG is 1 or ITERMAX have run; returns the last ITERNO.
  std::int32_t solve_step() {
    std::int32_t ITERNO = 1;
    for (; ITERNO <= shared.ITERMAX; ++ITERNO) {
      solve(ITERNO);
      if (shared.CONVFLAG == 1 || ITERNO == shared.ITERMAX) break;
    }
    return ITERNO;
  }

  // Every face inside the grid gets conductance c.
  void uniform_conductance(float c) {
    for (std::int32_t K = 1; K <= dims.NLAYERS; ++K)
      for (std::int32_t I = 1; I <= dims.NROWS; ++I)
        for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
          if (J < dims.NCOLS) g.CONDROW(J, I, K) = c;
          if (I < dims.NROWS) g.CONDCOL(J, I, K) = c;
          if (K < dims.NLAYERS) g.CONDVERT(J, I, K) = c;
        }
  }

  Dims dims;
  WorkArray X;
  GridArrays g;
  SipArrays a;
  SipState SIP;
  SolverShared shared;
  ChangeLists changes;
};

// The centre of a 3 x 3 x 3 grid, every neighbour constant-head. Its faces carry 1 to 6 (left,
// right, back, front, upper, lower) and its neighbours' heads are 10 to 60 in that order, so
// that E = -21 and the sum of conductance times head is 910; with DIAGCOEF -5, RHS -130 and
// head 8, RESID = -130 + 21 * 8 - 910 + 5 * 8 = -832 and the change is
// ACCPARM * RESID / (E + DIAGCOEF) = ACCPARM * 32. Every other face carries 7, which must play no
// part.
inline SipModel centre_cell_model(float w, float ACCPARM) {
  SipModel m({3, 3, 3}, 10, {w});
  m.uniform_conductance(7.0f);
  m.g.IBOUND.fill(-1);
  m.g.IBOUND(2, 2, 2) = 1;
  m.g.CONDROW(1, 2, 2) = 1.0f;
  m.g.CONDROW(2, 2, 2) = 2.0f;
  m.g.CONDCOL(2, 1, 2) = 3.0f;
  m.g.CONDCOL(2, 2, 2) = 4.0f;
  m.g.CONDVERT(2, 2, 1) = 5.0f;
  m.g.CONDVERT(2, 2, 2) = 6.0f;
  m.g.HEADCUR.fill(1000.0);
  m.g.HEADCUR(1, 2, 2) = 10.0;
  m.g.HEADCUR(3, 2, 2) = 20.0;
  m.g.HEADCUR(2, 1, 2) = 30.0;
  m.g.HEADCUR(2, 3, 2) = 40.0;
  m.g.HEADCUR(2, 2, 1) = 50.0;
  m.g.HEADCUR(2, 2, 3) = 60.0;
  m.g.HEADCUR(2, 2, 2) = 8.0;
  m.g.DIAGCOEF(2, 2, 2) = -5.0f;
  m.g.RHS(2, 2, 2) = -130.0f;
  m.shared.ACCPARM = ACCPARM;
  return m;
}

}  // namespace kestrun::test_support
