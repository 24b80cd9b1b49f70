// The recharge package: its texts on the areal machine, and its rule for a receiving cell, a
// known inflow that never depends on the head.
#include "stress/rch1.h"

#include <optional>

#include "io/io.h"
#include "stress/areal_package.h"
#include "util/real32.h"

namespace kestrun {

namespace {

// Made on the first call and shared by the later ones, so the reference stays valid between calls.
const ArealTexts& texts() {
  static const ArealTexts t{
      "RCH1",
      &FMT("('0','RCH1 -- RECHARGE PACKAGE, VERSION 1, 12/08/83',' INPUT READ FROM UNIT',I3)"),
      3,
      &FMT("(1X,'ILLEGAL OPTION CODE. SIMULATION ABORTING')"),
      {&FMT("(1X,'OPTION 1 -- RECHARGE TO TOP LAYER')"),
       &FMT("(1X,'OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH',' VERTICAL COLUMN')"),
       &FMT("(1X,'OPTION 3 -- RECHARGE TO HIGHEST ACTIVE NODE IN EACH',' VERTICAL COLUMN')")},
      &FMT("(1X,'CELL-BY-CELL FLOW TERMS WILL BE RECORDED ON UNIT',I3)"),
      &FMT("(1X,I6,' ELEMENTS OF X ARRAY USED FOR RECHARGE')"),
      "        RECHARGE",
      "IRCH",
      "    RECHARGE LAYER INDEX",
      &FMT("('0','REUSING IRCH FROM LAST STRESS PERIOD')"),
  };
  return t;
}

}  // namespace

// rch1_allocate must have run first, since the start indices used here are set there.
Rch1Arrays rch1_views(WorkArray& X, const Rch1State& RCH, const Dims& dims) {
  return {areal_real_layer(X, RCH.LRECH, dims), areal_index_layer(X, RCH.LIRCH, dims)};
}

void rch1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, Rch1State& RCH, const Dims& dims,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  areal_allocate(texts(), XNEXT, XSIZE, RCH.RCHOPT, RCH.RCHCBU, {&RCH.LRECH}, RCH.LIRCH, dims, in_unit, LISTUNIT);
}

// Input order is fixed: the record of two codes, then RECH if it is read anew, then IRCH under
// option 2. The area product applies to a new array only: a flux of 0.001 on a 100 by 100 cell
// becomes 10, and a second product would make it 100000.
void rch1_read_prepare(Rch1State& RCH, Rch1Arrays a, RealView DELR, RealView DELC, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_read_formatted(in_unit, FMT("(2I10)"), {item(RCH.RECHCODE), item(RCH.IRCHCODE)});
  // A kept RECH holds its volumetric rates already.
  if (areal_read_or_reuse(RCH.RECHCODE, FMT("('0','REUSING RECH FROM LAST STRESS PERIOD')"), a.RECH,
                          "                RECHARGE", dims, in_unit, LISTUNIT))
    areal_times_cell_area(a.RECH, DELR, DELC, dims);
  if (RCH.RCHOPT == 2) areal_read_index(texts(), RCH.IRCHCODE, a.IRCH, dims, in_unit, LISTUNIT);
}

void rch1_formulate(const Rch1State& RCH, Rch1Arrays a, Grid<float> RHS, Grid<std::int32_t> IBOUND,
                    const Dims& dims) {
  areal_for_each_cell(RCH.RCHOPT, IBOUND, a.IRCH, dims, [&](std::int32_t J, std::int32_t I, std::int32_t K) {
    // Recharge is a known inflow, so it goes to the right side with its sign reversed and leaves
    // the diagonal alone: RHS -5 with RECH 10 becomes -15. The difference is formed in extended
    // precision and rounded once.
    RHS(J, I, K) = to_real32(static_cast<long double>(RHS(J, I, K)) - a.RECH(J, I));
  });
}

void rch1_budget(BudgetStep& step, const Rch1State& RCH, Rch1Arrays a, Grid<std::int32_t> IBOUND) {
  areal_budget_pass(step, texts(), ArealBooking::BySign, RCH.RCHOPT, RCH.RCHCBU, IBOUND, a.IRCH,
                    [&](std::int32_t J, std::int32_t I, std::int32_t) -> std::optional<long double> {
                      // The layer goes unnamed because a column has one rate whichever cell
                      // receives it. A value is always returned, as no head test can drop a cell.
                      return a.RECH(J, I);
                    });
}

}  // namespace kestrun
