// SIP1, the strongly implicit procedure.
//
// Arithmetic: a cell's values are 64-bit reals formed in extended precision (long double) and
// rounded where they are stored; a product that a later formula reuses is rounded to 64 bits once
// (a double product), a product used once stays in extended precision inside its expression, and
// every value stored in a 32-bit array goes through to_real32.
#include "solvers/sip1.h"
#include "solvers/sip1_sweeps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "basepkg/allot.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

namespace {

using Extended = long double;

[[noreturn]] void refuse(const std::int32_t& LISTUNIT, const std::string& reason) {
  io_abort(LISTUNIT, "SIP1: " + reason);
}

// Ends the run when no iteration parameter is there to take in turn.
void check_cycle(std::int32_t NITPARM, const std::int32_t& LISTUNIT) {
  if (NITPARM < 1)
    refuse(LISTUNIT, "NITPARM = " + std::to_string(NITPARM) + " LEAVES NO ITERATION PARAMETER TO USE");
}

// Ends the run when parameters cannot be spread from a seed: NITPARM 1 gives the exponent 0/0.
void check_spread(std::int32_t NITPARM, const char* seed_name, const std::int32_t& LISTUNIT) {
  if (NITPARM == 1)
    refuse(LISTUNIT, std::string("NITPARM = 1: ITERATION PARAMETERS FROM ") + seed_name +
                         " NEED NITPARM OF AT LEAST 2 (THE EXPONENT WOULD BE 0/0)");
}

// Ends the run unless ITERPARM can be computed from the seed s: besides NITPARM 1, a seed of 0
// or below has no power for every exponent.
void check_seed(float s, const char* seed_name, std::int32_t NITPARM, const std::int32_t& LISTUNIT) {
  check_spread(NITPARM, seed_name, LISTUNIT);
  if (NITPARM >= 2 && !(s > 0.0f))
    refuse(LISTUNIT, std::string(seed_name) + " = " + io_message_value(s) +
                         " CANNOT BE RAISED TO A POWER: A SEED MUST BE GREATER THAN 0");
}

template <class T>
T get(const View<T>& v, std::int64_t i) {
  return v(i);
}

}  // namespace

// The forward sweep: the factors FACCOL, FACROW, FACLAY and the first result in DELTAH of every
// variable-head cell, in processing order. Neighbours beyond the grid edge count as 0.
void sip1_forward_sweep(GridArrays g, SipArrays a, const double w, const float ACCPARM, const SweepDirection dir,
                   const std::int32_t& LISTUNIT) {
  const View<double> h = g.HEADCUR.values();
  const IntView IBOUND = g.IBOUND.values();
  const RealView CONDROW = g.CONDROW.values();
  const RealView CONDCOL = g.CONDCOL.values();
  const RealView CONDVERT = g.CONDVERT.values();
  const RealView DIAGCOEF = g.DIAGCOEF.values();
  const RealView RHS = g.RHS.values();
  RealView FACCOL = a.FACCOL.values();
  RealView FACROW = a.FACROW.values();
  RealView FACLAY = a.FACLAY.values();
  RealView DELTAH = a.DELTAH.values();
  const std::int32_t NCOLS = dir.NCOLS;

  for (std::int32_t k = 1; k <= dir.NLAYERS; ++k) {
    const bool layer_behind = k > 1, layer_ahead = k < dir.NLAYERS;
    for (std::int32_t i = 1; i <= dir.NROWS; ++i) {
      const bool row_behind = i > 1, row_ahead = i < dir.NROWS;
      const std::int64_t first = dir.first(i, k);
      for (std::int32_t j = 1; j <= NCOLS; ++j) {
        const std::int64_t n = first + j;
        if (IBOUND(n) <= 0) continue;
        const bool column_behind = j > 1, column_ahead = j < NCOLS;
        const std::int64_t nl = n - dir.lay, nr = n - dir.row, nc = n - 1;

        const double Z = layer_behind ? get(CONDVERT, n + dir.upper_face) : 0.0;
        const double B = row_behind ? get(CONDCOL, n + dir.back_face) : 0.0;
        const double D = column_behind ? get(CONDROW, nc) : 0.0;
        const double F = column_ahead ? get(CONDROW, n) : 0.0;
        const double H = row_ahead ? get(CONDCOL, n + dir.front_face) : 0.0;
        const double S = layer_ahead ? get(CONDVERT, n + dir.lower_face) : 0.0;
        const float colZ = layer_behind ? get(FACCOL, nl) : 0.0f;
        const float rowZ = layer_behind ? get(FACROW, nl) : 0.0f;
        const float layZ = layer_behind ? get(FACLAY, nl) : 0.0f;
        const float colB = row_behind ? get(FACCOL, nr) : 0.0f;
        const float rowB = row_behind ? get(FACROW, nr) : 0.0f;
        const float layB = row_behind ? get(FACLAY, nr) : 0.0f;
        const float colD = column_behind ? get(FACCOL, nc) : 0.0f;
        const float rowD = column_behind ? get(FACROW, nc) : 0.0f;
        const float layD = column_behind ? get(FACLAY, nc) : 0.0f;

        const double E = static_cast<double>(-Extended(Z) - B - D - F - H - S);

        const Extended divZ = w * (Extended(colZ) + rowZ) + 1;
        const Extended divB = w * (Extended(colB) + layB) + 1;
        const Extended divD = w * (Extended(rowD) + layD) + 1;
        if (divZ == 0 || divB == 0 || divD == 0)
          refuse(LISTUNIT, "ZERO DIVISOR OF A MULTIPLIER AT " +
                               solver_cell_text(dir.layer_of(k), dir.row_of(i), j));
        const double QZ = static_cast<double>(Z / divZ);
        const double QB = static_cast<double>(B / divB);
        const double QD = static_cast<double>(D / divD);

        // The six products that the factors reuse, each rounded to 64 bits.
        const double QZcol = QZ * colZ, QZrow = QZ * rowZ, QBcol = QB * colB;
        const double QDrow = QD * rowD, QBlay = QB * layB, QDlay = QD * layD;
        const double QE = static_cast<double>(w * (Extended(QZcol) + QZrow + QBcol + QDrow + QBlay + QDlay) -
                                              Extended(QZ) * layZ - Extended(QB) * rowB - Extended(QD) * colD + E +
                                              get(DIAGCOEF, n));
        if (QE == 0.0)
          refuse(LISTUNIT, "ZERO PIVOT IN THE FACTORISATION AT " + solver_cell_text(dir.layer_of(k), dir.row_of(i), j));

        FACCOL.set(n, to_real32((F - w * (Extended(QZcol) + QBcol)) / QE));
        FACROW.set(n, to_real32((H - w * (Extended(QZrow) + QDrow)) / QE));
        FACLAY.set(n, to_real32((S - w * (Extended(QDlay) + QBlay)) / QE));

        // The residual: each product with a neighbour's head and the storage term on the head
        // narrowed to 32 bits are rounded to 64 bits; E times the cell's own head is not.
        const double hn = get(h, n);
        const double Zh = layer_behind ? Z * get(h, nl) : 0.0;
        const double Bh = row_behind ? B * get(h, nr) : 0.0;
        const double Dh = column_behind ? D * get(h, nc) : 0.0;
        const double Gh = static_cast<double>(get(DIAGCOEF, n)) * static_cast<double>(to_real32(hn));
        const double Fh = column_ahead ? F * get(h, n + 1) : 0.0;
        const double Hh = row_ahead ? H * get(h, n + dir.row) : 0.0;
        const double Sh = layer_ahead ? S * get(h, n + dir.lay) : 0.0;
        const double RESID =
            static_cast<double>(Extended(get(RHS, n)) - Extended(E) * hn - Zh - Bh - Dh - Gh - Fh - Hh - Sh);

        const float changeZ = layer_behind ? get(DELTAH, nl) : 0.0f;
        const float changeB = row_behind ? get(DELTAH, nr) : 0.0f;
        const float changeD = column_behind ? get(DELTAH, nc) : 0.0f;
        DELTAH.set(n, to_real32((ACCPARM * Extended(RESID) - Extended(QZ) * changeZ - Extended(QB) * changeB -
                                 Extended(QD) * changeD) /
                                QE));
      }
    }
  }
}

// The backward sweep: the head change of every variable-head cell in the reverse of the
// processing order, added to HEADCUR; returns the change of largest magnitude, the first met of
// equal magnitudes.
LargestChange sip1_backward_sweep(GridArrays g, SipArrays a, const SweepDirection dir) {
  View<double> h = g.HEADCUR.values();
  const IntView IBOUND = g.IBOUND.values();
  const RealView FACCOL = a.FACCOL.values();
  const RealView FACROW = a.FACROW.values();
  const RealView FACLAY = a.FACLAY.values();
  RealView DELTAH = a.DELTAH.values();
  const std::int32_t NCOLS = dir.NCOLS;
  LargestChange largest;

  for (std::int32_t k = dir.NLAYERS; k >= 1; --k) {
    const bool layer_ahead = k < dir.NLAYERS;
    for (std::int32_t i = dir.NROWS; i >= 1; --i) {
      const bool row_ahead = i < dir.NROWS;
      const std::int64_t first = dir.first(i, k);
      for (std::int32_t j = NCOLS; j >= 1; --j) {
        const std::int64_t n = first + j;
        if (IBOUND(n) <= 0) continue;
        // Each product of two 32-bit values is exact in 64 bits.
        Extended v = get(DELTAH, n);
        if (j < NCOLS) v -= static_cast<double>(get(FACCOL, n)) * get(DELTAH, n + 1);
        if (row_ahead) v -= static_cast<double>(get(FACROW, n)) * get(DELTAH, n + dir.row);
        if (layer_ahead) v -= static_cast<double>(get(FACLAY, n)) * get(DELTAH, n + dir.lay);
        const float change = to_real32(v);
        DELTAH.set(n, change);
        const Extended magnitude = std::fabs(v);
        if (magnitude > largest.CHGMAX) {
          largest.CHGMAX = to_real32(magnitude);
          largest.CHGSIGNED = change;
          largest.layer = dir.layer_of(k);
          largest.row = dir.row_of(i);
          largest.column = j;
        }
        h.set(n, get(h, n) + static_cast<double>(change));
      }
    }
  }
  return largest;
}

void sip1_clear_factors(SipArrays a) {
  // Each view is cleared through a copy in a local, which the compiler turns into one block
  // clear; cleared through the argument in memory, the loop would read the view at every value.
  for (Grid<float> A : {a.FACCOL, a.FACROW, a.FACLAY, a.DELTAH}) A.fill(0.0f);
}

SipArrays sip1_views(WorkArray& X, const SipState& SIP, const Dims& dims) {
  const std::int64_t n = grid_cells(dims);
  SipArrays a;
  a.FACCOL = Grid<float>(X.reals(SIP.LFACCOL, n), dims.NCOLS, dims.NROWS);
  a.FACROW = Grid<float>(X.reals(SIP.LFACROW, n), dims.NCOLS, dims.NROWS);
  a.FACLAY = Grid<float>(X.reals(SIP.LFACLAY, n), dims.NCOLS, dims.NROWS);
  a.DELTAH = Grid<float>(X.reals(SIP.LDELTAH, n), dims.NCOLS, dims.NROWS);
  a.ITERPARM = X.reals(SIP.LITERPARM, std::max(SIP.NITPARM, std::int32_t{0}));
  return a;
}

void sip1_allot_arrays(Allotment& allot, SipState& SIP, SolverShared& shared, const Dims& dims) {
  const std::int64_t n = grid_cells(dims);
  SIP.LFACCOL = allot.take(n);
  SIP.LFACROW = allot.take(n);
  SIP.LFACLAY = allot.take(n);
  SIP.LDELTAH = allot.take(n);
  solver_allot_change_lists(allot, shared);
  // A negative count of parameters takes no element, like a negative ITERMAX.
  SIP.LITERPARM = allot.take(std::max(SIP.NITPARM, std::int32_t{0}));
}

void sip1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, SipState& SIP, SolverShared& shared,
                   const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT,
                     FMT("('0','SIP1 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE',', VERSION 1, 12/08/83',"
                         "' INPUT READ FROM UNIT',I3)"),
                     {item(in_unit)});
  io_read_formatted(in_unit, FMT("(2I10)"), {item(shared.ITERMAX), item(SIP.NITPARM)});
  io_write_formatted(LISTUNIT, FMT("(1X,'MAXIMUM OF',I4,' ITERATIONS ALLOWED FOR CLOSURE',/,1X,I2,' ITERATION PARAMETERS')"),
                     {item(shared.ITERMAX), item(SIP.NITPARM)});

  Allotment allot(XNEXT, LISTUNIT);
  sip1_allot_arrays(allot, SIP, shared, dims);
  allot.report(FMT("(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY SIP')"), XArrayWarning::DimensionedLarger, XSIZE);
}

void sip1_parameters_from_seed(float s, std::int32_t NITPARM, RealView ITERPARM) {
  // The divisor is the 32-bit real of NITPARM - 1; the exponent, the power and the difference
  // are carried in extended precision and only the parameter is narrowed.
  const float divisor = static_cast<float>(NITPARM - 1);
  for (std::int32_t i = 1; i <= NITPARM; ++i) {
    const Extended exponent = Extended(i - 1) / divisor;
    ITERPARM(i) = to_real32(1.0L - std::pow(Extended(s), exponent));
  }
}

void sip1_read_prepare(SipState& SIP, SolverShared& shared, RealView ITERPARM, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  io_read_formatted(in_unit, FMT("(2F10.0,I10,F10.0,I10)"),
                    {item(shared.ACCPARM), item(shared.CLOSECRIT), item(SIP.CALCPARM), item(SIP.WSEED),
                     item(SIP.SIPPRINT)});
  solver_default_accparm(shared);
  io_write_formatted(LISTUNIT, FMT("('0',/,/,/,57X,'SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE',/,57X,43('-'))"));
  solver_print_controls(shared, LISTUNIT);
  if (SIP.SIPPRINT <= 0) SIP.SIPPRINT = 999;
  io_write_formatted(LISTUNIT, FMT("(' ',52X,'SIP HEAD CHANGE PRINTOUT INTERVAL =',I9)"), {item(SIP.SIPPRINT)});

  // The controls above echo the input as read. What the parameters need is tested before they
  // are announced: iterations cycle through NITPARM parameters, and parameters from the model's
  // average seed are computed at the first iteration, so with iterations to run NITPARM must be
  // at least 2 whichever seed serves. Parameters from WSEED are computed here, iterations or not.
  if (shared.ITERMAX >= 1) {
    check_cycle(SIP.NITPARM, LISTUNIT);
    if (SIP.CALCPARM != 0) check_spread(SIP.NITPARM, "THE AVERAGE SEED", LISTUNIT);
  }
  if (SIP.CALCPARM != 0) {
    io_write_formatted(LISTUNIT, FMT("('0',52X,'CALCULATE ITERATION PARAMETERS FROM MODEL',' CALCULATED WSEED')"));
    return;
  }
  check_seed(SIP.WSEED, "WSEED", SIP.NITPARM, LISTUNIT);
  sip1_parameters_from_seed(SIP.WSEED, SIP.NITPARM, ITERPARM);
  io_write_formatted(LISTUNIT,
                     FMT("('0',/,I5,' ITERATION PARAMETERS CALCULATED FROM',' SPECIFIED WSEED =',F11.8,' :',/,/,"
                         "(10X,6E15.7))"),
                     {item(SIP.NITPARM), item(SIP.WSEED), ITERPARM.as_item()});
}

void sip1_calc_parameters(GridArrays g, const SipState& SIP, RealView ITERPARM, const Dims& dims,
                          const std::int32_t& LISTUNIT) {
  // The 32-bit real nearest to pi squared, 9.869604.
  const float PISQ = std::bit_cast<float>(std::uint32_t{0x411DE9E6u});
  const float cols = static_cast<float>(dims.NCOLS), rows = static_cast<float>(dims.NROWS);
  // NLAYERS squared is a 32-bit integer product.
  const float layers_squared = static_cast<float>(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(dims.NLAYERS) * static_cast<std::uint32_t>(dims.NLAYERS)));
  const float PIX = to_real32(PISQ / (Extended(cols) * cols * 2.0));
  const float PIY = to_real32(PISQ / (Extended(rows) * rows * 2.0));
  const float PIZ = to_real32(PISQ / (Extended(layers_squared) * 2.0));

  const Grid<std::int32_t> IBOUND = g.IBOUND;
  const Grid<float> CONDROW = g.CONDROW, CONDCOL = g.CONDCOL, CONDVERT = g.CONDVERT;
  float SEEDMIN = 1.0f;
  double SEEDSUM = 0.0;
  std::int32_t NSEED = 0;
  for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
    for (std::int32_t I = 1; I <= dims.NROWS; ++I) {
      for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
        if (IBOUND(J, I, K) <= 0) continue;
        const float left = J > 1 ? CONDROW(J - 1, I, K) : 0.0f;
        const float right = J < dims.NCOLS ? CONDROW(J, I, K) : 0.0f;
        const float back = I > 1 ? CONDCOL(J, I - 1, K) : 0.0f;
        const float front = I < dims.NROWS ? CONDCOL(J, I, K) : 0.0f;
        const float upper = K > 1 ? CONDVERT(J, I, K - 1) : 0.0f;
        const float lower = K < dims.NLAYERS ? CONDVERT(J, I, K) : 0.0f;
        const float XMAX = std::max(left, right), YMAX = std::max(back, front), ZMAX = std::max(upper, lower);
        float XMIN = std::min(left, right), YMIN = std::min(back, front), ZMIN = std::min(upper, lower);
        if (XMIN == 0.0f) XMIN = XMAX;
        if (YMIN == 0.0f) YMIN = YMAX;
        if (ZMIN == 0.0f) ZMIN = ZMAX;
        // One direction's value: 1.0 without a conductance in that direction.
        const auto direction = [&](float PI, float MIN, float across1, float across2) -> float {
          if (MIN == 0.0f) return 1.0f;
          const Extended divisor = (Extended(across1) + across2) / MIN + 1.0;
          if (divisor == 0)
            refuse(LISTUNIT, "ZERO DIVISOR OF THE SEED AT " + solver_cell_text(K, I, J));
          return to_real32(PI / divisor);
        };
        const float PX = direction(PIX, XMIN, YMAX, ZMAX);
        const float PY = direction(PIY, YMIN, XMAX, ZMAX);
        const float PZ = direction(PIZ, ZMIN, XMAX, YMAX);
        const float seed = std::min({PX, PY, PZ});
        SEEDMIN = std::min(SEEDMIN, seed);
        SEEDSUM = SEEDSUM + static_cast<double>(seed);
        NSEED += 1;
      }
    }
  }
  if (NSEED == 0) refuse(LISTUNIT, "NO VARIABLE-HEAD CELL TO AVERAGE THE SEED OVER");
  const float SEEDAVG = to_real32(Extended(SEEDSUM) / static_cast<float>(NSEED));
  check_seed(SEEDAVG, "THE AVERAGE SEED", SIP.NITPARM, LISTUNIT);

  io_write_formatted(LISTUNIT, FMT("('0','AVERAGE SEED =',F11.8,/,1X,'MINIMUM SEED =',F11.8)"),
                     {item(SEEDAVG), item(SEEDMIN)});
  sip1_parameters_from_seed(SEEDAVG, SIP.NITPARM, ITERPARM);
  io_write_formatted(LISTUNIT,
                     FMT("('0',/,I5,' ITERATION PARAMETERS CALCULATED FROM',' AVERAGE SEED:',/,/,(10X,6E15.7))"),
                     {item(SIP.NITPARM), ITERPARM.as_item()});
}

void sip1_solve(GridArrays g, SipArrays a, ChangeLists changes, SipState& SIP, SolverShared& shared,
                SolveNumbers n, const Dims& dims, const std::int32_t& LISTUNIT) {
  if (SIP.CALCPARM != 0) sip1_calc_parameters(g, SIP, a.ITERPARM, dims, LISTUNIT);
  SIP.CALCPARM = 0;
  // The parameters are taken in turn, from ITERPARM(1) at the first iteration of every step.
  check_cycle(SIP.NITPARM, LISTUNIT);
  const double w = a.ITERPARM((n.ITERNO - 1) % SIP.NITPARM + 1);

  sip1_clear_factors(a);
  const SweepDirection dir(n.ITERNO, dims);
  sip1_forward_sweep(g, a, w, shared.ACCPARM, dir, LISTUNIT);
  const LargestChange largest = sip1_backward_sweep(g, a, dir);

  solver_end_iteration(largest, changes, shared, n.ITERNO);
  if (solver_summary(shared, n, SIP.SIPPRINT, LISTUNIT)) sip1_print_changes(changes, n.ITERNO, LISTUNIT);
}

void sip1_print_changes(ChangeLists changes, std::int32_t ITERNO, const std::int32_t& LISTUNIT) {
  solver_print_change_table(
      FMT("('0','MAXIMUM HEAD CHANGE FOR EACH ITERATION:',/,'0',5(' HEAD CHANGE LAYER,ROW,COL'),/,1X,132('-'))"),
      FMT("((1X,5(G12.4,' (',I3,',',I3,',',I3,')')))"), changes, ITERNO, LISTUNIT);
}

}  // namespace kestrun
