// The evapotranspiration package: its texts on the areal machine, and its rule for an ET cell,
// three ranges of the head on the ET curve.
#include "stress/evt1.h"

#include "io/io.h"
#include "stress/areal_package.h"
#include "util/real32.h"

namespace kestrun {

namespace {

const ArealTexts& texts() {
  static const ArealTexts t{
      "EVT1",
      &FMT("('0','EVT1 -- EVAPOTRANSPIRATION PACKAGE, VERSION 1,',' 12/08/83',' INPUT READ FROM UNIT',I3)"),
      2,
      &FMT("(1X,'ILLEGAL ET OPTION CODE. SIMULATION ABORTING')"),
      {&FMT("(1X,'OPTION 1 -- EVAPOTRANSPIRATION FROM TOP LAYER')"),
       &FMT("(1X,'OPTION 2 -- EVAPOTRANSPIRATION FROM ONE SPECIFIED',' NODE IN EACH VERTICAL COLUMN')"), nullptr},
      &FMT("(1X,'CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT',I3)"),
      &FMT("(1X,I6,' ELEMENTS OF X ARRAY USED FOR EVAPOTRANSPIRATION')"),
      "              ET",
      "IEVT",
      "          ET LAYER INDEX",
      &FMT("('0','REUSING IEVT FROM LAST STRESS PERIOD')"),
  };
  return t;
}

}  // namespace

EtDepth evt1_depth(double h, float S, float X) {
  if (h >= S) return {EtDepth::Range::AtSurface, 0.0f};
  // The head lies below S, so its 32-bit value does not exceed S and d is never negative: a
  // depth of 0 or less leaves no linear range and X is never a divisor unless it is above 0.
  const float d = to_real32(static_cast<long double>(S) - to_real32(h));
  if (d < X) return {EtDepth::Range::Linear, d};
  return {EtDepth::Range::Below, d};
}

Evt1Arrays evt1_views(WorkArray& X, const Evt1State& EVT, const Dims& dims) {
  return {areal_real_layer(X, EVT.LEVTR, dims), areal_real_layer(X, EVT.LEXDP, dims),
          areal_real_layer(X, EVT.LSURF, dims), areal_index_layer(X, EVT.LIEVT, dims)};
}

void evt1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, Evt1State& EVT, const Dims& dims,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  areal_allocate(texts(), XNEXT, XSIZE, EVT.EVTOPT, EVT.EVTCBU, {&EVT.LEVTR, &EVT.LEXDP, &EVT.LSURF}, EVT.LIEVT,
                 dims, in_unit, LISTUNIT);
}

void evt1_read_prepare(Evt1State& EVT, Evt1Arrays a, RealView DELR, RealView DELC, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_read_formatted(in_unit, FMT("(4I10)"),
                    {item(EVT.SURFCODE), item(EVT.EVTRCODE), item(EVT.EXDPCODE), item(EVT.IEVTCODE)});
  areal_read_or_reuse(EVT.SURFCODE, FMT("('0','REUSING SURF FROM LAST STRESS PERIOD')"), a.SURF,
                      "              ET SURFACE", dims, in_unit, LISTUNIT);
  // A kept EVTR holds its volumetric rates already.
  if (areal_read_or_reuse(EVT.EVTRCODE, FMT("('0','REUSING EVTR FROM LAST STRESS PERIOD')"), a.EVTR,
                          " EVAPOTRANSPIRATION RATE", dims, in_unit, LISTUNIT))
    areal_times_cell_area(a.EVTR, DELR, DELC, dims);
  areal_read_or_reuse(EVT.EXDPCODE, FMT("('0','REUSING EXDP FROM LAST STRESS PERIOD')"), a.EXDP,
                      "        EXTINCTION DEPTH", dims, in_unit, LISTUNIT);
  if (EVT.EVTOPT == 2) areal_read_index(texts(), EVT.IEVTCODE, a.IEVT, dims, in_unit, LISTUNIT);
}

void evt1_formulate(const Evt1State& EVT, Evt1Arrays a, Grid<float> RHS, Grid<float> DIAGCOEF,
                    Grid<std::int32_t> IBOUND, Grid<double> HEADCUR, const Dims& dims) {
  areal_for_each_cell(EVT.EVTOPT, IBOUND, a.IEVT, dims, [&](std::int32_t J, std::int32_t I, std::int32_t K) {
    const float C = a.EVTR(J, I), S = a.SURF(J, I), X = a.EXDP(J, I);
    switch (evt1_depth(HEADCUR(J, I, K), S, X).range) {
      case EtDepth::Range::AtSurface:
        RHS(J, I, K) = to_real32(static_cast<long double>(RHS(J, I, K)) + C);
        break;
      case EtDepth::Range::Linear:
        // The outflow C - C x S / X + (C / X) x h: its known part on RHS, its head
        // coefficient on DIAGCOEF.
        RHS(J, I, K) = to_real32((static_cast<long double>(RHS(J, I, K)) - static_cast<long double>(C) * S / X) + C);
        DIAGCOEF(J, I, K) = to_real32(static_cast<long double>(DIAGCOEF(J, I, K)) - static_cast<long double>(C) / X);
        break;
      case EtDepth::Range::Below:
        break;
    }
  });
}

void evt1_budget(BudgetStep& step, const Evt1State& EVT, Evt1Arrays a, Grid<std::int32_t> IBOUND,
                 Grid<double> HEADCUR) {
  areal_budget_pass(step, texts(), ArealBooking::OutflowOnly, EVT.EVTOPT, EVT.EVTCBU, IBOUND, a.IEVT,
                    [&](std::int32_t J, std::int32_t I, std::int32_t K) -> std::optional<long double> {
                      const float C = a.EVTR(J, I), X = a.EXDP(J, I);
                      const EtDepth e = evt1_depth(HEADCUR(J, I, K), a.SURF(J, I), X);
                      switch (e.range) {
                        case EtDepth::Range::AtSurface:
                          return -static_cast<long double>(C);
                        case EtDepth::Range::Linear:
                          return static_cast<long double>(C) * e.d / X - C;
                        case EtDepth::Range::Below:
                          break;
                      }
                      return std::nullopt;
                    });
}

}  // namespace kestrun
