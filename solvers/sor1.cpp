// SOR1, slice-successive overrelaxation.
//
// Arithmetic: the running residual and diagonal sum of a cell are 64-bit reals, each new value
// formed in extended precision (long double) from the exact product of a head and a
// conductance and rounded to 64 bits; the multipliers and sums of the band solve stay in
// extended precision and are never stored; every value stored in BANDMAT or SLICEVEC goes
// through to_real32.
#include "solvers/sor1.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "basepkg/allot.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

namespace {

using Extended = long double;

template <class T>
T get(const View<T>& v, std::int64_t i) {
  return v(i);
}

template <class T>
T get(const Layer<T>& a, std::int32_t m, std::int32_t e) {
  return a(m, e);
}

// The cell of equation e of the slice of row I: its layer and column from SLICEEQN.
std::string equation_cell(Layer<std::int32_t> SLICEEQN, std::int32_t e, std::int32_t I, const Dims& dims) {
  for (std::int32_t J = 1; J <= dims.NCOLS; ++J)
    for (std::int32_t K = 1; K <= dims.NLAYERS; ++K)
      if (get(SLICEEQN, K, J) == e) return solver_cell_text(K, I, J);
  return solver_cell_text(0, I, 0);
}

}  // namespace

SorArrays sor1_views(WorkArray& X, const SorState& SOR, const Dims& dims) {
  const std::int64_t equations = elements_of(dims.NLAYERS, dims.NCOLS);
  SorArrays a;
  a.BANDMAT = Layer<float>(X.reals(SOR.LBANDMAT, elements_of(SOR.NBANDW, equations)), SOR.NBANDW);
  a.SLICEVEC = X.reals(SOR.LSLICEVEC, equations);
  a.SLICEEQN = Layer<std::int32_t>(X.ints(SOR.LSLICEEQN, equations), dims.NLAYERS);
  return a;
}

void sor1_allot_arrays(Allotment& allot, SorState& SOR, SolverShared& shared, const Dims& dims) {
  // A slice holds every layer of every column of one row; vertical neighbours are one equation
  // apart and the cell of the next column NLAYERS apart, hence NLAYERS + 1 values per equation.
  // Both are 32-bit integers; a model whose slice cannot be counted in 32 bits has already
  // passed the end of X and is stopped by the allotment.
  const std::int64_t equations = elements_of(dims.NLAYERS, dims.NCOLS);
  const std::int64_t band = std::int64_t{dims.NLAYERS} + 1;
  SOR.NSLICEEQ = static_cast<std::int32_t>(equations);
  SOR.NBANDW = static_cast<std::int32_t>(band);
  SOR.LBANDMAT = allot.take(elements_of(equations, band));
  SOR.LSLICEVEC = allot.take(equations);
  SOR.LSLICEEQN = allot.take(equations);
  solver_allot_change_lists(allot, shared);
}

void sor1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, SorState& SOR, SolverShared& shared,
                   const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT,
                     FMT("('0','SOR1 -- SLICE-SUCCESSIVE OVERRELAXATION PACKAGE',', VERSION 1, 12/08/83',"
                         "' INPUT READ FROM UNIT',I3)"),
                     {item(in_unit)});
  io_read_formatted(in_unit, FMT("(I10)"), {item(shared.ITERMAX)});
  io_write_formatted(LISTUNIT, FMT("(1X,I5,' ITERATIONS ALLOWED FOR SOR CLOSURE')"), {item(shared.ITERMAX)});

  Allotment allot(XNEXT, LISTUNIT);
  sor1_allot_arrays(allot, SOR, shared, dims);
  allot.report(FMT("(1X,I6,' ELEMENTS IN X ARRAY ARE USED BY SOR')"), XArrayWarning::DimensionedLarger, XSIZE);
}

void sor1_read_prepare(SorState& SOR, SolverShared& shared, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  io_read_formatted(in_unit, FMT("(2F10.0,I10)"), {item(shared.ACCPARM), item(shared.CLOSECRIT), item(SOR.SORPRINT)});
  solver_default_accparm(shared);
  if (SOR.SORPRINT < 1) SOR.SORPRINT = 999;
  io_write_formatted(LISTUNIT, FMT("('0',/,/,/,57X,'SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION',/,57X,43('-'))"));
  solver_print_controls(shared, LISTUNIT);
  io_write_formatted(LISTUNIT, FMT("(' ',52X,'SOR HEAD CHANGE PRINTOUT INTERVAL =',I9)"), {item(SOR.SORPRINT)});
}

std::int32_t sor1_solve_band(Layer<float> band, RealView SLICEVEC, std::int32_t neq, std::int32_t NBANDW) {
  // The band's view is copied into a local, which stays in registers across the elimination (a
  // layer view arrives in argument memory).
  Layer<float> BANDMAT = band;
  const Layer<float>& A = std::as_const(BANDMAT);
  if (neq < 1) return 0;

  // Forward elimination: cb times row n is taken from each row n + l that row n couples to,
  // over row n + l's stored part; column n of BANDMAT is not changed by its own step.
  for (std::int32_t n = 1; n <= neq - 1; ++n) {
    const float pivot = A(1, n);
    if (pivot == 0.0f) return n;
    const Extended c = 1.0L / pivot;
    for (std::int32_t l = 1; l <= NBANDW - 1 && n + l <= neq; ++l) {
      const Extended cb = A(l + 1, n) * c;
      for (std::int32_t m = l; m <= NBANDW - 1; ++m)
        BANDMAT(m - l + 1, n + l) = to_real32(A(m - l + 1, n + l) - cb * A(m + 1, n));
      SLICEVEC.set(n + l, to_real32(get(SLICEVEC, n + l) - cb * get(SLICEVEC, n)));
    }
  }

  // Back substitution, from the last equation up; the sum of the couplings to the equations
  // that follow is formed from 0 in ascending order.
  if (A(1, neq) == 0.0f) return neq;
  SLICEVEC.set(neq, to_real32(Extended(get(SLICEVEC, neq)) / A(1, neq)));
  for (std::int32_t n = neq - 1; n >= 1; --n) {
    const std::int32_t last = std::min(NBANDW - 1, neq - n);
    Extended s = 0;
    for (std::int32_t m = 1; m <= last; ++m) s += Extended(A(m + 1, n)) * get(SLICEVEC, n + m);
    SLICEVEC.set(n, to_real32((get(SLICEVEC, n) - s) / A(1, n)));
  }
  return 0;
}

void sor1_solve(GridArrays g, SorArrays a, ChangeLists changes, const SorState& SOR, SolverShared& shared,
                SolveNumbers n, const Dims& dims, const std::int32_t& LISTUNIT) {
  View<double> h = g.HEADCUR.values();
  const IntView IBOUND = g.IBOUND.values();
  const RealView CONDROW = g.CONDROW.values();
  const RealView CONDCOL = g.CONDCOL.values();
  const RealView CONDVERT = g.CONDVERT.values();
  const RealView DIAGCOEF = g.DIAGCOEF.values();
  const RealView RHS = g.RHS.values();
  Layer<float> BANDMAT = a.BANDMAT;
  RealView SLICEVEC = a.SLICEVEC;
  Layer<std::int32_t> SLICEEQN = a.SLICEEQN;
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS, NLAYERS = dims.NLAYERS;
  const std::int64_t NLAYCELLS = static_cast<std::int64_t>(NCOLS) * NROWS;
  const float ACCPARM = shared.ACCPARM;
  LargestChange largest;

  for (std::int32_t I = 1; I <= NROWS; ++I) {
    // Cell (J, I, K) is element first(J) + (K - 1) * NLAYCELLS.
    const auto first = [&](std::int32_t J) { return (static_cast<std::int64_t>(I) - 1) * NCOLS + J; };
    BANDMAT.values().fill(0.0f);

    // The variable-head cells of the slice, numbered column by column, layer fastest.
    std::int32_t neq = 0;
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      std::int64_t c = first(J);
      for (std::int32_t K = 1; K <= NLAYERS; ++K, c += NLAYCELLS) {
        SLICEEQN(K, J) = 0;
        if (get(IBOUND, c) > 0) SLICEEQN(K, J) = ++neq;
      }
    }

    // Each equation: its residual at the current heads, its diagonal, and its couplings to the
    // variable-head cells of the slice to the right and below. Every neighbour inside the grid
    // takes part in the residual and the diagonal with its current head, whatever its IBOUND.
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      std::int64_t c = first(J);
      for (std::int32_t K = 1; K <= NLAYERS; ++K, c += NLAYCELLS) {
        const std::int32_t e = get(SLICEEQN, K, J);
        if (e == 0) continue;
        double r = get(RHS, c), sum = 0.0;
        const auto face = [&](std::int64_t nbr, float C) {
          r = static_cast<double>(Extended(r) - Extended(get(h, nbr)) * C);
          sum = static_cast<double>(Extended(sum) - C);
        };
        if (J > 1) face(c - 1, get(CONDROW, c - 1));
        if (J < NCOLS) face(c + 1, get(CONDROW, c));
        if (I > 1) face(c - NCOLS, get(CONDCOL, c - NCOLS));
        if (I < NROWS) face(c + NCOLS, get(CONDCOL, c));
        if (K > 1) face(c - NLAYCELLS, get(CONDVERT, c - NLAYCELLS));
        if (K < NLAYERS) face(c + NLAYCELLS, get(CONDVERT, c));

        if (J < NCOLS) {
          const std::int32_t e2 = get(SLICEEQN, K, J + 1);
          if (e2 > 0) BANDMAT(e2 - e + 1, e) = get(CONDROW, c);
        }
        if (K < NLAYERS && get(SLICEEQN, K + 1, J) > 0) BANDMAT(2, e) = get(CONDVERT, c);
        const float G = get(DIAGCOEF, c);
        BANDMAT(1, e) = to_real32(Extended(sum) + G);
        const double hc = get(h, c);
        const double storage = static_cast<double>(G) * static_cast<double>(to_real32(hc));
        SLICEVEC.set(e, to_real32(Extended(r) - Extended(sum) * hc - storage));
      }
    }

    // SLICEVEC becomes the head change of every equation. A zero diagonal or pivot ends the run
    // before any head is touched.
    if (neq == 1) {
      if (get(BANDMAT, 1, 1) == 0.0f)
        io_abort(LISTUNIT, "SOR1: ZERO DIAGONAL OF THE ONE EQUATION OF THE SLICE OF ROW " + std::to_string(I) +
                               " AT " + equation_cell(SLICEEQN, 1, I, dims));
      SLICEVEC.set(1, to_real32(Extended(get(SLICEVEC, 1)) / get(BANDMAT, 1, 1)));
    } else if (neq >= 2) {
      const std::int32_t zero = sor1_solve_band(BANDMAT, SLICEVEC, neq, SOR.NBANDW);
      if (zero != 0)
        io_abort(LISTUNIT, "SOR1: ZERO PIVOT OF EQUATION " + std::to_string(zero) + " IN THE SLICE OF ROW " +
                               std::to_string(I) + " AT " + equation_cell(SLICEEQN, zero, I, dims));
    }

    // The over-relaxed change goes into the heads at once. The largest magnitude is held at full
    // precision over the layers of one column and narrowed to 32 bits when the column is done;
    // of equal magnitudes the one met first stays.
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      std::int64_t c = first(J);
      double column_max = largest.CHGMAX;
      for (std::int32_t K = 1; K <= NLAYERS; ++K, c += NLAYCELLS) {
        const std::int32_t e = get(SLICEEQN, K, J);
        if (e == 0) continue;
        // The product of two 32-bit reals is exact in 64 bits.
        const double dh = static_cast<double>(get(SLICEVEC, e)) * static_cast<double>(ACCPARM);
        h.set(c, get(h, c) + dh);
        if (std::fabs(dh) > column_max) {
          column_max = std::fabs(dh);
          largest.CHGSIGNED = to_real32(dh);
          largest.layer = K;
          largest.row = I;
          largest.column = J;
        }
      }
      largest.CHGMAX = to_real32(column_max);
    }
  }

  solver_end_iteration(largest, changes, shared, n.ITERNO);
  if (solver_summary(shared, n, SOR.SORPRINT, LISTUNIT))
    solver_print_change_table(FMT("('0','MAXIMUM HEAD CHANGE FOR EACH ITERATION:',/,'0',"
                                  "4('    HEAD CHANGE  LAYER,ROW,COL'),/,1X,120('-'))"),
                              FMT("((1X,4(4X,G12.4,' (',I3,',',I3,',',I3,')')))"), changes, n.ITERNO, LISTUNIT);
}

}  // namespace kestrun
