// The two sweeps of one SIP1 iteration over the cells in processing order; sip1_solve runs them
// in turn after clearing the factor and change arrays.
#pragma once

#include <cstdint>

#include "basepkg/bas1.h"
#include "solvers/sip1.h"
#include "solvers/solver.h"

namespace kestrun {

// Where the neighbours and faces of cell n lie in one direction of processing (d = +1 on odd
// iterations, -1 on even ones). Cell n of row counter i and layer counter k is
// first(i, k) + j; the row ahead is n + row, the layer ahead n + lay; the conductance of a face
// is held at the lower index of its pair.
struct SweepDirection {
  std::int32_t d;
  std::int64_t row;
  std::int64_t lay;
  std::int64_t back_face;   // CONDCOL(n + back_face): the face to the row behind
  std::int64_t front_face;  // CONDCOL(n + front_face): the face to the row ahead
  std::int64_t upper_face;  // CONDVERT(n + upper_face): the face to the layer behind
  std::int64_t lower_face;  // CONDVERT(n + lower_face): the face to the layer ahead
  std::int32_t NCOLS, NROWS, NLAYERS;
  std::int64_t NLAYCELLS;

  SweepDirection(std::int32_t ITERNO, const Dims& dims)
      : d(ITERNO % 2 != 0 ? 1 : -1),
        NCOLS(dims.NCOLS),
        NROWS(dims.NROWS),
        NLAYERS(dims.NLAYERS),
        NLAYCELLS(static_cast<std::int64_t>(dims.NCOLS) * dims.NROWS) {
    row = d * static_cast<std::int64_t>(NCOLS);
    lay = d * NLAYCELLS;
    back_face = d > 0 ? -row : 0;
    front_face = d > 0 ? 0 : row;
    upper_face = d > 0 ? -lay : 0;
    lower_face = d > 0 ? 0 : lay;
  }
  // The row and layer of the cells visited at counters i and k.
  std::int32_t row_of(std::int32_t i) const { return d > 0 ? i : NROWS - i + 1; }
  std::int32_t layer_of(std::int32_t k) const { return d > 0 ? k : NLAYERS - k + 1; }
  // The index of the cell before column 1 of that row.
  std::int64_t first(std::int32_t i, std::int32_t k) const {
    return (static_cast<std::int64_t>(layer_of(k)) - 1) * NLAYCELLS + (static_cast<std::int64_t>(row_of(i)) - 1) * NCOLS;
  }
};

// FACCOL, FACROW, FACLAY and DELTAH set to 0 at every cell, as each iteration begins.
void sip1_clear_factors(SipArrays a);

// The forward sweep: the factors FACCOL, FACROW, FACLAY and the first result in DELTAH of every
// variable-head cell, in processing order, with iteration parameter w. A zero pivot or a zero
// divisor of a multiplier ends the run with a message on LISTUNIT.
void sip1_forward_sweep(GridArrays g, SipArrays a, double w, float ACCPARM, SweepDirection dir,
                        const std::int32_t& LISTUNIT);
// The backward sweep: the head change of every variable-head cell in the reverse order, added to
// HEADCUR; returns the change of largest magnitude.
LargestChange sip1_backward_sweep(GridArrays g, SipArrays a, SweepDirection dir);

}  // namespace kestrun
