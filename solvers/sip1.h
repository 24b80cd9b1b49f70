// SIP1, the strongly implicit procedure: one iteration per call factors an approximation of the
// equation matrix steered by a cycle of iteration parameters and solves for the head change in a
// forward and a backward sweep over the grid.
#pragma once

#include <cstdint>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "solvers/solver.h"
#include "util/work_array.h"

namespace kestrun {

// SIP1's scalars and start indices, held in the run's state; WSEED is the seed as read, kept by
// the package (0.0 until read).
struct SipState {
  std::int32_t NITPARM = 0;
  std::int32_t CALCPARM = 0;
  std::int32_t SIPPRINT = 0;
  float WSEED = 0.0f;
  std::int32_t LFACCOL = 0;
  std::int32_t LFACROW = 0;
  std::int32_t LFACLAY = 0;
  std::int32_t LDELTAH = 0;
  std::int32_t LITERPARM = 0;
};

struct SipArrays {
  Grid<float> FACCOL;
  Grid<float> FACROW;
  Grid<float> FACLAY;
  Grid<float> DELTAH;
  RealView ITERPARM;
};

SipArrays sip1_views(WorkArray& X, const SipState& SIP, const Dims& dims);

// Takes SIP1's arrays and the change lists from X in their order, by ITERMAX and NITPARM.
void sip1_allot_arrays(Allotment& allot, SipState& SIP, SolverShared& shared, const Dims& dims);
void sip1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, SipState& SIP, SolverShared& shared,
                   const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void sip1_read_prepare(SipState& SIP, SolverShared& shared, RealView ITERPARM, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT);
// The average seed of the variable-head cells from their conductances, and ITERPARM from it.
void sip1_calc_parameters(GridArrays g, const SipState& SIP, RealView ITERPARM, const Dims& dims,
                          const std::int32_t& LISTUNIT);
// ITERPARM(i) = 1 - s^((i - 1) / (NITPARM - 1)), i = 1 to NITPARM, for a seed s greater than 0
// and an NITPARM other than 1 (the callers end the run before any other).
void sip1_parameters_from_seed(float s, std::int32_t NITPARM, RealView ITERPARM);
// One iteration: updates HEADCUR, entry ITERNO of the change lists and CONVFLAG.
void sip1_solve(GridArrays g, SipArrays a, ChangeLists changes, SipState& SIP, SolverShared& shared,
                SolveNumbers n, const Dims& dims, const std::int32_t& LISTUNIT);
// The head-change table of iterations 1 to ITERNO.
void sip1_print_changes(ChangeLists changes, std::int32_t ITERNO, const std::int32_t& LISTUNIT);

}  // namespace kestrun
