// SOR1, slice-successive overrelaxation: each iteration takes the grid row by row; the equations
// of the variable-head cells of one row (across all columns and layers) are solved directly for
// the head change in band storage, with the heads outside the row held, and the change times the
// acceleration parameter is added at once, so that the next row sees it.
#pragma once

#include <cstdint>

#include "basepkg/allot.h"
#include "basepkg/bas1.h"
#include "solvers/solver.h"
#include "util/work_array.h"

namespace kestrun {

// SOR1's scalars and start indices, held in the run's state.
struct SorState {
  std::int32_t SORPRINT = 0;
  std::int32_t NSLICEEQ = 0;  // the most equations a slice can have, NLAYERS * NCOLS
  std::int32_t NBANDW = 0;    // values stored per equation, NLAYERS + 1
  std::int32_t LBANDMAT = 0;
  std::int32_t LSLICEVEC = 0;
  std::int32_t LSLICEEQN = 0;
};

// BANDMAT(m, e): the diagonal of equation e (m = 1) and its couplings to equations e + 1 to
// e + NBANDW - 1, one column of NBANDW values per equation. SLICEEQN(K, J): the equation number
// of the cell of column J and layer K in the current slice, 0 when it is not variable-head.
struct SorArrays {
  Layer<float> BANDMAT;
  RealView SLICEVEC;
  Layer<std::int32_t> SLICEEQN;
};

SorArrays sor1_views(WorkArray& X, const SorState& SOR, const Dims& dims);

// Sizes the slice (NSLICEEQ, NBANDW) and takes SOR1's arrays and the change lists from X in
// their order, by ITERMAX.
void sor1_allot_arrays(Allotment& allot, SorState& SOR, SolverShared& shared, const Dims& dims);

void sor1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, SorState& SOR, SolverShared& shared,
                   const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void sor1_read_prepare(SorState& SOR, SolverShared& shared, const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
// One iteration: updates HEADCUR row slice by row slice, entry ITERNO of the change lists and
// CONVFLAG, and writes the summary line and head-change table when they are due.
void sor1_solve(GridArrays g, SorArrays a, ChangeLists changes, const SorState& SOR, SolverShared& shared,
                SolveNumbers n, const Dims& dims, const std::int32_t& LISTUNIT);

// Solves the symmetric band system of neq equations held as its upper band in BANDMAT (NBANDW
// values per equation) for the right-hand side in SLICEVEC, by elimination without pivoting and
// back substitution; the solution replaces SLICEVEC(1 to neq). A pivot that is 0, on entry or
// after the elimination of the rows before it, stops the solve before it divides: the result is
// the number of that equation, with SLICEVEC and BANDMAT partly reduced. Otherwise the result is
// 0.
std::int32_t sor1_solve_band(Layer<float> BANDMAT, RealView SLICEVEC, std::int32_t neq, std::int32_t NBANDW);

}  // namespace kestrun
