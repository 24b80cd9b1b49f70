// Cell preparation (no-flow cells cleared, unreachable cells removed, the constant conductances,
// vertical conductances and storage coefficients times the cell area) and the branch
// conductances of one layer.
#include "bcf/bcf1.h"
#include "bcf/bcf1_layers.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

namespace {

// A branch conductance whose denominator is exactly 0 has no value: the run ends before the
// division, naming the two cells (the neighbour along the row, or the one along the column),
// their widths and transmissivities. The values are read here, out of line and before TR(J, I)
// is replaced, so that the cell loop holds none of them for the message and the loads of the
// loop go straight to the arithmetic.
[[noreturn, gnu::cold, gnu::noinline]] void zero_denominator(Layer<float> TR, RealView DELR, RealView DELC,
                                                             std::int32_t K, std::int32_t I, std::int32_t J,
                                                             bool along_row, std::int32_t LISTUNIT) {
  const std::string neighbour = along_row ? "COLUMN " + std::to_string(J + 1) : "ROW " + std::to_string(I + 1);
  const char* width = along_row ? "DELR" : "DELC";
  const float width1 = along_row ? DELR(J) : DELC(I);
  const float width2 = along_row ? DELR(J + 1) : DELC(I + 1);
  const float tr2 = along_row ? TR(J + 1, I) : TR(J, I + 1);
  io_abort(LISTUNIT, "BCF1: BRANCH CONDUCTANCE WITH ZERO DENOMINATOR BETWEEN LAYER " + std::to_string(K) + " ROW " +
                         std::to_string(I) + " COLUMN " + std::to_string(J) + " AND " + neighbour + " (" + width +
                         " " + io_message_value(width1) + " AND " + io_message_value(width2) + ", TRANSMISSIVITY " +
                         io_message_value(TR(J, I)) + " AND " + io_message_value(tr2) + ")");
}

}  // namespace

void bcf1_branch_conductance(Grid<float> CONDROW, Grid<float> CONDCOL, RealView ANISO, RealView DELR, RealView DELC,
                             std::int32_t K, const Dims& dims, const std::int32_t& LISTUNIT) {
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS;
  const float ANISO2 = to_real32(2.0L * ANISO(K));
  Layer<float> CR = CONDROW.plane(K);
  // TR: the transmissivities, replaced by the conductances along columns cell by cell. A cell's
  // value is replaced only after the cells before it have read it and it has read its own
  // neighbours, which lie after it.
  Layer<float> TR = CONDCOL.plane(K);
  for (std::int32_t I = 1; I <= NROWS; ++I) {
    const long double DELCI = DELC(I);
    for (std::int32_t J = 1; J <= NCOLS; ++J) {
      const float TRJI = TR(J, I);
      if (TRJI == 0.0f) {
        CR(J, I) = 0.0f;
        continue;
      }
      if (J < NCOLS) {
        const float TRnext = TR(J + 1, I);
        const long double numerator = DELCI * TRnext * TRJI * 2;
        const long double denominator =
            static_cast<long double>(DELR(J)) * TRnext + static_cast<long double>(DELR(J + 1)) * TRJI;
        if (denominator == 0.0L)
          zero_denominator(TR, DELR, DELC, K, I, J, true, LISTUNIT);
        CR(J, I) = to_real32(numerator / denominator);
      }
      if (I < NROWS) {
        const float TRbelow = TR(J, I + 1);
        const long double numerator = static_cast<long double>(DELR(J)) * ANISO2 * TRbelow * TRJI;
        const long double denominator = DELCI * TRbelow + static_cast<long double>(DELC(I + 1)) * TRJI;
        if (denominator == 0.0L)
          zero_denominator(TR, DELR, DELC, K, I, J, false, LISTUNIT);
        TR(J, I) = to_real32(numerator / denominator);
      }
    }
  }
}

void bcf1_prepare_cells(GridArrays g, BcfArrays a, const BcfState& BCF, const Dims& dims,
                        const std::int32_t& LISTUNIT) {
  const std::int32_t NCOLS = dims.NCOLS, NROWS = dims.NROWS, NLAYERS = dims.NLAYERS;

  // No-flow cells take no part: their vertical leakances, transmissivity and conductivity are
  // cleared.
  std::int32_t KBOT = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const bool bottom = has_bottom(BCF.LAYCON(K));
    if (bottom) ++KBOT;
    for (std::int32_t I = 1; I <= NROWS; ++I)
      for (std::int32_t J = 1; J <= NCOLS; ++J) {
        if (g.IBOUND(J, I, K) != 0) continue;
        if (K < NLAYERS) g.CONDVERT(J, I, K) = 0.0f;
        if (K > 1) g.CONDVERT(J, I, K - 1) = 0.0f;
        g.CONDCOL(J, I, K) = 0.0f;
        if (bottom) a.HYDCOND(J, I, KBOT) = 0.0f;
      }
  }

  // A cell whose horizontal input and both vertical leakances, as read, are all 0 is reached
  // by no conductance: it is removed. Its neighbours' transmissivities are not looked at.
  KBOT = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const bool bottom = has_bottom(BCF.LAYCON(K));
    if (bottom) ++KBOT;
    for (std::int32_t I = 1; I <= NROWS; ++I)
      for (std::int32_t J = 1; J <= NCOLS; ++J) {
        if (g.IBOUND(J, I, K) == 0) continue;
        const float horizontal = bottom ? a.HYDCOND(J, I, KBOT) : g.CONDCOL(J, I, K);
        if (horizontal != 0.0f) continue;
        if (K < NLAYERS && g.CONDVERT(J, I, K) != 0.0f) continue;
        if (K > 1 && g.CONDVERT(J, I, K - 1) != 0.0f) continue;
        g.IBOUND(J, I, K) = 0;
        g.HEADCUR(J, I, K) = kRemovedHead;
        if (bottom) g.CONDCOL(J, I, K) = 0.0f;
        io_write_formatted(LISTUNIT,
                           FMT("(1X,'NODE (LAYER,ROW,COL)',3I4,' ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0')"),
                           {item(K), item(I), item(J)});
      }
  }

  // The conductances of layers whose transmissivity is constant are formed once; those of
  // layers of type 1 and 3 follow the heads at every iteration.
  for (std::int32_t K = 1; K <= NLAYERS; ++K)
    if (!has_bottom(BCF.LAYCON(K))) bcf1_branch_conductance(g.CONDROW, g.CONDCOL, a.ANISO, g.DELR, g.DELC, K, dims, LISTUNIT);

  // Leakances and storage coefficients times the cell area, at every cell whatever its IBOUND.
  auto times_area = [&](Layer<float> A) {
    for (std::int32_t I = 1; I <= NROWS; ++I)
      for (std::int32_t J = 1; J <= NCOLS; ++J)
        A(J, I) = to_real32((static_cast<long double>(g.DELR(J)) * A(J, I)) * g.DELC(I));
  };
  for (std::int32_t K = 1; K <= NLAYERS - 1; ++K) times_area(g.CONDVERT.plane(K));
  if (BCF.STEADY == 0) {
    std::int32_t KTOP = 0;
    for (std::int32_t K = 1; K <= NLAYERS; ++K) {
      times_area(a.STORPRI.plane(K));
      if (has_top(BCF.LAYCON(K))) times_area(a.STORSEC.plane(++KTOP));
    }
  }
}

}  // namespace kestrun
