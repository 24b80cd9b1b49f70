// The block-centered flow package's share of every iteration: the transmissivities of layers of
// type 1 and 3 from the current heads (cells go dry), the storage terms of transient runs, and
// the limit of the vertical flow into cells of convertible layers whose head lies below the top.
#include "bcf/bcf1.h"
#include "bcf/bcf1_cells.h"
#include "bcf/bcf1_layers.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

namespace {

// The line of a cell that went dry. The loop's counters reach it as copies: were their own
// addresses handed to the statement, the loop would have to reload them after every store. Kept
// out of line, so that the statement's set-up takes no register from the loop.
[[gnu::cold, gnu::noinline]] void report_dry(std::int32_t J, std::int32_t I, std::int32_t K, IterationNumbers n, std::int32_t LISTUNIT) {
  io_write_formatted(LISTUNIT,
                     FMT("('0',10('*'),'NODE',3I4,' (COL,ROW,LAYER) WENT DRY',' AT ITERATION =',I3,"
                         "'  TIME STEP =',I3,'  STRESS PERIOD =',I3)"),
                     {item(J), item(I), item(K), item(n.ITERNO), item(n.STEPNO), item(n.PERIODNO)});
}

}  // namespace

void bcf1_cell_transmissivity(GridArrays g, BcfArrays a, const BcfState& BCF, std::int32_t K, std::int32_t KBOT,
                              std::int32_t KTOP, IterationNumbers n, const Dims& dims, const std::int32_t& LISTUNIT) {
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS, NLAYERS = dims.NLAYERS;
  // Type 3 takes the lesser of head and top; type 1 has no top.
  const bool capped = BCF.LAYCON(K) != 1;
  Layer<std::int32_t> IB = g.IBOUND.plane(K);
  Layer<double> H = g.HEADCUR.plane(K);
  Layer<float> CC = g.CONDCOL.plane(K);
  Layer<float> HK = a.HYDCOND.plane(KBOT);
  Layer<float> BOT = a.BOTTOM.plane(KBOT);
  Layer<float> TOP = capped ? a.TOP.plane(KTOP) : Layer<float>();
  for (std::int32_t I = 1; I <= NROWS; ++I)
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      if (IB(J, I) == 0) {
        CC(J, I) = 0.0f;
        continue;
      }
      float HV = head32(H(J, I));
      if (capped && HV > TOP(J, I)) HV = TOP(J, I);
      const float THICK = to_real32(static_cast<long double>(HV) - BOT(J, I));
      if (THICK > 0.0f) {
        CC(J, I) = to_real32(static_cast<long double>(HK(J, I)) * THICK);
        continue;
      }
      report_dry(J, I, K, n, LISTUNIT);
      H(J, I) = kDryHead;
      CC(J, I) = 0.0f;
      IB(J, I) = 0;
      if (K < NLAYERS) g.CONDVERT(J, I, K) = 0.0f;
      if (K > 1) g.CONDVERT(J, I, K - 1) = 0.0f;
    }
}

void bcf1_layer_transmissivity(GridArrays g, BcfArrays a, const BcfState& BCF, std::int32_t K, std::int32_t KBOT,
                               std::int32_t KTOP, IterationNumbers n, const Dims& dims,
                               const std::int32_t& LISTUNIT) {
  bcf1_cell_transmissivity(g, a, BCF, K, KBOT, KTOP, n, dims, LISTUNIT);
  bcf1_branch_conductance(g.CONDROW, g.CONDCOL, a.ANISO, g.DELR, g.DELC, K, dims, LISTUNIT);
}

// Each layer loop below takes its layer views by value and works on copies of them in locals. A
// layer view is three words, more than the two registers a by-value argument gets, so it arrives
// in memory, and the compiler reads a view in argument memory anew at every cell of a loop that
// stores; a local copy whose address is never taken stays in registers, and each row's start is
// formed once. (Measured: 1.4 to 2 times the instructions of the same loop over raw pointers
// without the copies, 1.0 with them.)

// Storage of a layer of type 2 or 3: the change of head above the top is stored with the
// primary coefficient, below it with the secondary one; the previous head's coefficient is
// fixed for the step, the current head's is chosen anew at every iteration.
void bcf1_convertible_storage(Layer<float> diag, Layer<float> rhs, Layer<float> hprev, Layer<double> h,
                              Layer<std::int32_t> ib, Layer<float> sp, Layer<float> ss, Layer<float> top, float RECIPDT,
                              std::int32_t NCOLS, std::int32_t NROWS) {
  Layer<float> DIAG = diag, RHS = rhs;
  const Layer<float> HPREV = hprev, SP = sp, SS = ss, TOP = top;
  const Layer<double> H = h;
  const Layer<std::int32_t> IB = ib;
  for (std::int32_t I = 1; I <= NROWS; ++I)
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      if (IB(J, I) <= 0) continue;
      const float primary = to_real32(static_cast<long double>(SP(J, I)) * RECIPDT);
      const float secondary = to_real32(static_cast<long double>(SS(J, I)) * RECIPDT);
      const float T = TOP(J, I);
      const float HP = HPREV(J, I);
      const float SPREV = HP > T ? primary : secondary;
      const float SCUR = head32(H(J, I)) > T ? primary : secondary;
      DIAG(J, I) = to_real32(static_cast<long double>(DIAG(J, I)) - SCUR);
      RHS(J, I) = to_real32((static_cast<long double>(RHS(J, I)) - (static_cast<long double>(HP) - T) * SPREV) -
                            static_cast<long double>(SCUR) * T);
    }
}

// Storage of any other layer: the primary coefficient alone, its rate kept unrounded. Only
// variable-head cells take the terms, so the head 1.0E30 of a cell that went dry never enters.
void bcf1_confined_storage(Layer<float> diag, Layer<float> rhs, Layer<float> hprev, Layer<std::int32_t> ib,
                           Layer<float> sp, float RECIPDT, std::int32_t NCOLS, std::int32_t NROWS) {
  Layer<float> DIAG = diag, RHS = rhs;
  const Layer<float> HPREV = hprev, SP = sp;
  const Layer<std::int32_t> IB = ib;
  for (std::int32_t I = 1; I <= NROWS; ++I)
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      if (IB(J, I) <= 0) continue;
      const long double SRATE = static_cast<long double>(SP(J, I)) * RECIPDT;
      DIAG(J, I) = to_real32(static_cast<long double>(DIAG(J, I)) - SRATE);
      RHS(J, I) = to_real32(static_cast<long double>(RHS(J, I)) - HPREV(J, I) * SRATE);
    }
}

// The flow from the cell above into a cell below its top is formed as if the head stood at the
// top: CONDVERT x (h above - top) in place of CONDVERT x (h above - h).
void bcf1_limit_from_above(Layer<float> diag, Layer<float> rhs, Layer<double> h, Layer<std::int32_t> ib,
                           Layer<float> cvabove, Layer<float> top, std::int32_t NCOLS, std::int32_t NROWS) {
  Layer<float> DIAG = diag, RHS = rhs;
  const Layer<float> CVABOVE = cvabove, TOP = top;
  const Layer<double> H = h;
  const Layer<std::int32_t> IB = ib;
  for (std::int32_t I = 1; I <= NROWS; ++I)
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      if (IB(J, I) <= 0) continue;
      const float T = TOP(J, I);
      if (!(head32(H(J, I)) < T)) continue;
      const float CV = CVABOVE(J, I);
      RHS(J, I) = to_real32(static_cast<long double>(CV) * T + RHS(J, I));
      DIAG(J, I) = to_real32(static_cast<long double>(CV) + DIAG(J, I));
    }
}

// The same limit seen from the upper cell: its equation gains CONDVERT x (top - h below), with
// the lower head at its current value narrowed to 32 bits.
void bcf1_limit_toward_below(Layer<float> rhs, Layer<std::int32_t> ib, Layer<double> hbelow, Layer<float> cv,
                             Layer<float> topbelow, std::int32_t NCOLS, std::int32_t NROWS) {
  Layer<float> RHS = rhs;
  const Layer<float> CV = cv, TOPBELOW = topbelow;
  const Layer<double> HBELOW = hbelow;
  const Layer<std::int32_t> IB = ib;
  for (std::int32_t I = 1; I <= NROWS; ++I)
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      if (IB(J, I) <= 0) continue;
      const float T = TOPBELOW(J, I);
      const float HB = head32(HBELOW(J, I));
      if (!(HB < T)) continue;
      RHS(J, I) = to_real32(static_cast<long double>(RHS(J, I)) - CV(J, I) * (static_cast<long double>(T) - HB));
    }
}

void bcf1_formulate(GridArrays g, BcfArrays a, const BcfState& BCF, const float& DELT, IterationNumbers n,
                    const Dims& dims, const std::int32_t& LISTUNIT) {
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS, NLAYERS = dims.NLAYERS;

  std::int32_t KBOT = 0, KTOP = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const std::int32_t type = BCF.LAYCON(K);
    if (has_top(type)) ++KTOP;
    if (has_bottom(type)) bcf1_layer_transmissivity(g, a, BCF, K, ++KBOT, KTOP, n, dims, LISTUNIT);
  }

  if (BCF.STEADY == 0) {
    bcf1_require_step_length(DELT, "THE STORAGE TERMS", n.STEPNO, n.PERIODNO, LISTUNIT);
    const float RECIPDT = to_real32(1.0L / DELT);
    KTOP = 0;
    for (std::int32_t K = 1; K <= NLAYERS; ++K) {
      if (has_top(BCF.LAYCON(K))) {
        ++KTOP;
        bcf1_convertible_storage(g.DIAGCOEF.plane(K), g.RHS.plane(K), g.HEADPREV.plane(K), g.HEADCUR.plane(K),
                                 g.IBOUND.plane(K), a.STORPRI.plane(K), a.STORSEC.plane(KTOP), a.TOP.plane(KTOP), RECIPDT,
                                 NCOLS, NROWS);
      } else {
        bcf1_confined_storage(g.DIAGCOEF.plane(K), g.RHS.plane(K), g.HEADPREV.plane(K), g.IBOUND.plane(K),
                              a.STORPRI.plane(K), RECIPDT, NCOLS, NROWS);
      }
    }
  }

  KTOP = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    if (has_top(BCF.LAYCON(K))) {
      ++KTOP;
      if (K > 1)
        bcf1_limit_from_above(g.DIAGCOEF.plane(K), g.RHS.plane(K), g.HEADCUR.plane(K), g.IBOUND.plane(K),
                              g.CONDVERT.plane(K - 1), a.TOP.plane(KTOP), NCOLS, NROWS);
    }
    if (K < NLAYERS && has_top(BCF.LAYCON(K + 1)))
      bcf1_limit_toward_below(g.RHS.plane(K), g.IBOUND.plane(K), g.HEADCUR.plane(K + 1), g.CONDVERT.plane(K),
                              a.TOP.plane(KTOP + 1), NCOLS, NROWS);
  }
}

}  // namespace kestrun
