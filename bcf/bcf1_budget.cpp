// The block-centered flow package's budget terms: storage and the flow of the constant-head
// cells, with their print lines and cell-by-cell records, and the flows across the faces of
// every cell.
#include "bcf/bcf1.h"
#include "bcf/bcf1_layers.h"
#include "io/io.h"
#include "util/real32.h"

namespace kestrun {

namespace {

constexpr std::string_view kStorage = "         STORAGE";
constexpr std::string_view kConstantHead = "   CONSTANT HEAD";

// Storage of one variable-head cell over the time step, a volume: positive when the head fell
// and water left storage. In a convertible layer the part of the change above the top takes the
// primary coefficient and the part below it the secondary one, a head equal to the top the
// secondary one.
float storage_volume(float HPREV, float HEAD32, float STORPRI, bool convertible, float STORSEC, float TOP) {
  if (!convertible) return to_real32((static_cast<long double>(HPREV) - HEAD32) * STORPRI);
  const float SPREV = HPREV > TOP ? STORPRI : STORSEC;
  const float SCUR = HEAD32 > TOP ? STORPRI : STORSEC;
  return to_real32(static_cast<long double>(SPREV) * (static_cast<long double>(HPREV) - TOP) +
                   static_cast<long double>(SCUR) * TOP - static_cast<long double>(SCUR) * HEAD32);
}

// The head of the lower cell of a vertical pair as the flow between them takes it: at the lower
// cell's top when it lies in a convertible layer and its head, narrowed, is below that top.
long double lower_head(double head, bool convertible, float top) {
  if (convertible && head32(head) < top) return top;
  return head;
}

}  // namespace

void bcf1_budget(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF) {
  const Dims dims = step.dims;
  // The storage sums are volumes; the pass keeps them by the rule of every budget sum.
  RateBudgetPass storage(step, BCF.BCFCBU);
  const std::int32_t SAVECBC = storage.SAVECBC();
  if (BCF.STEADY == 0) {
    storage.clear_buff();
    std::int32_t KTOP = 0;
    for (std::int32_t K = 1; K <= dims.NLAYERS; ++K) {
      const bool convertible = has_top(BCF.LAYCON(K));
      if (convertible) ++KTOP;
      for (std::int32_t I = 1; I <= dims.NROWS; ++I)
        for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
          if (g.IBOUND(J, I, K) <= 0) continue;
          const float STORVOL =
              storage_volume(g.HEADPREV(J, I, K), head32(g.HEADCUR(J, I, K)), a.STORPRI(J, I, K), convertible,
                             convertible ? a.STORSEC(J, I, KTOP) : 0.0f, convertible ? a.TOP(J, I, KTOP) : 0.0f);
          if (SAVECBC == 1) {
            bcf1_require_step_length(step.DELT, "THE STORAGE RATES", step.STEPNO, step.PERIODNO, step.LISTUNIT);
            step.BUFF(J, I, K) = to_real32(static_cast<long double>(STORVOL) / step.DELT);
          }
          storage.book(STORVOL);
        }
    }
    storage.save(kStorage);
  }
  // A steady-state run's storage rates are 0 / DELT as well.
  bcf1_require_step_length(step.DELT, "THE STORAGE RATES", step.STEPNO, step.PERIODNO, step.LISTUNIT);
  budget_entry_from_volumes(step.budget, kStorage, storage.RATEIN(), storage.RATEOUT(), step.DELT);

  bcf1_constant_head_flow(step, g, a, BCF, SAVECBC);
  if (SAVECBC != 0) bcf1_face_flows(step, g, a, BCF);
}

void bcf1_constant_head_flow(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF,
                             std::int32_t SAVECBC) {
  const std::int32_t NCOLS = step.dims.NCOLS, NROWS = step.dims.NROWS, NLAYERS = step.dims.NLAYERS;
  RateBudgetPass pass(step, BCF.BCFCBU);
  pass.clear_buff();
  std::int32_t KTOP = 0;
  for (std::int32_t K = 1; K <= NLAYERS; ++K) {
    const bool convertible = has_top(BCF.LAYCON(K));
    if (convertible) ++KTOP;
    const bool below_convertible = K < NLAYERS && has_top(BCF.LAYCON(K + 1));
    for (std::int32_t I = 1; I <= NROWS; ++I)
      for (std::int32_t J = 1; J <= NCOLS; ++J) {
        if (g.IBOUND(J, I, K) >= 0) continue;
        const double h = g.HEADCUR(J, I, K);
        // A face toward a variable-head neighbour carries C x D, D narrowed to 32 bits before
        // the product; each face is booked in or out on its own, so one cell can add to both.
        auto flow = [&](float C, long double D) {
          const float Q = to_real32(static_cast<long double>(C) * to_real32(D));
          pass.book(Q);
          return Q;
        };
        float left = 0.0f, right = 0.0f, back = 0.0f, front = 0.0f, upper = 0.0f, lower = 0.0f;
        if (J > 1 && g.IBOUND(J - 1, I, K) > 0)
          left = flow(g.CONDROW(J - 1, I, K), static_cast<long double>(h) - g.HEADCUR(J - 1, I, K));
        if (J < NCOLS && g.IBOUND(J + 1, I, K) > 0)
          right = flow(g.CONDROW(J, I, K), static_cast<long double>(h) - g.HEADCUR(J + 1, I, K));
        if (I > 1 && g.IBOUND(J, I - 1, K) > 0)
          back = flow(g.CONDCOL(J, I - 1, K), static_cast<long double>(h) - g.HEADCUR(J, I - 1, K));
        if (I < NROWS && g.IBOUND(J, I + 1, K) > 0)
          front = flow(g.CONDCOL(J, I, K), static_cast<long double>(h) - g.HEADCUR(J, I + 1, K));
        // Vertically it is the lower cell of each pair whose head is limited at its top.
        if (K > 1 && g.IBOUND(J, I, K - 1) > 0) {
          const long double HC = lower_head(h, convertible, convertible ? a.TOP(J, I, KTOP) : 0.0f);
          upper = flow(g.CONDVERT(J, I, K - 1), HC - g.HEADCUR(J, I, K - 1));
        }
        if (K < NLAYERS && g.IBOUND(J, I, K + 1) > 0) {
          const long double HN =
              lower_head(g.HEADCUR(J, I, K + 1), below_convertible, below_convertible ? a.TOP(J, I, KTOP + 1) : 0.0f);
          lower = flow(g.CONDVERT(J, I, K), static_cast<long double>(h) - HN);
        }
        const float CHRATE = to_real32(static_cast<long double>(left) + right + back + front + upper + lower);
        if (pass.printing())
          io_write_formatted(step.LISTUNIT,
                             FMT("('0',4A4,'   PERIOD',I3,'   STEP',I3,'   LAYER',I3,'   ROW',I4,'   COL',I4,"
                                 "'   RATE ',G15.7)"),
                             {chars(kConstantHead.data(), 4, 4), item(step.PERIODNO), item(step.STEPNO), item(K),
                              item(I), item(J), item(CHRATE)});
        if (SAVECBC == 1) step.BUFF(J, I, K) = CHRATE;
      }
  }
  pass.save(kConstantHead);
  pass.entry(kConstantHead);
}

void bcf1_face_flows(BudgetStep& step, GridArrays g, BcfArrays a, const BcfState& BCF) {
  const std::int32_t NCOLS = step.dims.NCOLS, NROWS = step.dims.NROWS, NLAYERS = step.dims.NLAYERS;
  // The records go through the pass's saver; its sums are not used.
  RateBudgetPass records(step, BCF.BCFCBU);
  Grid<float> BUFF = step.BUFF;
  const Grid<std::int32_t> IBOUND = g.IBOUND;
  const Grid<double> HEADCUR = g.HEADCUR;
  // A pair carries a flow only when one of its cells is variable-head.
  auto active = [&](std::int32_t j1, std::int32_t i1, std::int32_t k1, std::int32_t j2, std::int32_t i2,
                    std::int32_t k2) { return IBOUND(j1, i1, k1) > 0 || IBOUND(j2, i2, k2) > 0; };

  if (NCOLS - 1 >= 1) {
    BUFF.fill(0.0f);
    for (std::int32_t K = 1; K <= NLAYERS; ++K)
      for (std::int32_t I = 1; I <= NROWS; ++I)
        for (std::int32_t J = 1; J <= NCOLS - 1; ++J) {
          if (!active(J, I, K, J + 1, I, K)) continue;
          // The difference of the two 64-bit heads enters the product unrounded.
          BUFF(J, I, K) = to_real32(static_cast<long double>(g.CONDROW(J, I, K)) *
                                    (static_cast<long double>(HEADCUR(J, I, K)) - HEADCUR(J + 1, I, K)));
        }
    records.save("FLOW RIGHT FACE ");
  }
  if (NROWS - 1 >= 1) {
    BUFF.fill(0.0f);
    for (std::int32_t K = 1; K <= NLAYERS; ++K)
      for (std::int32_t I = 1; I <= NROWS - 1; ++I)
        for (std::int32_t J = 1; J <= NCOLS; ++J) {
          if (!active(J, I, K, J, I + 1, K)) continue;
          const float D = to_real32(static_cast<long double>(HEADCUR(J, I, K)) - HEADCUR(J, I + 1, K));
          BUFF(J, I, K) = to_real32(static_cast<long double>(g.CONDCOL(J, I, K)) * D);
        }
    records.save("FLOW FRONT FACE ");
  }
  if (NLAYERS - 1 >= 1) {
    BUFF.fill(0.0f);
    std::int32_t KTOP = 0;
    for (std::int32_t K = 1; K <= NLAYERS - 1; ++K) {
      if (has_top(BCF.LAYCON(K))) ++KTOP;
      const bool below_convertible = has_top(BCF.LAYCON(K + 1));
      for (std::int32_t I = 1; I <= NROWS; ++I)
        for (std::int32_t J = 1; J <= NCOLS; ++J) {
          if (!active(J, I, K, J, I, K + 1)) continue;
          const long double HL =
              lower_head(HEADCUR(J, I, K + 1), below_convertible, below_convertible ? a.TOP(J, I, KTOP + 1) : 0.0f);
          const float D = to_real32(static_cast<long double>(HEADCUR(J, I, K)) - HL);
          BUFF(J, I, K) = to_real32(static_cast<long double>(g.CONDVERT(J, I, K)) * D);
        }
    }
    records.save("FLOW LOWER FACE ");
  }
}

}  // namespace kestrun
