/*
 * Runs the river reaches on the shared list machine by handing it the RIV1 table row. The period's
 * read sets the entry count that both formulate and budget loop over.
 */
#include "stress/riv1.h"

namespace kestrun {

namespace {
const ListPackage& package() { return list_package(ListKind::RIV1); }
}  // namespace

void riv1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& RIV, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT) {
  list_allocate(package(), XNEXT, XSIZE, RIV, in_unit, LISTUNIT);
}

StressList riv1_view(WorkArray& X, const ListState& RIV) { return list_view(package(), X, RIV); }

void riv1_read_prepare(StressList RIVERLIST, ListState& RIV, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  list_read_prepare(package(), RIVERLIST, RIV, dims, in_unit, LISTUNIT);
}

void riv1_formulate(const ListState& RIV, StressList RIVERLIST, Grid<double> HEADCUR, Grid<float> DIAGCOEF,
                    Grid<float> RHS, Grid<std::int32_t> IBOUND) {
  // With stage 10, C 2 and bottom 8, a head of 9 takes 20 from RHS and 2 from DIAGCOEF; a head of
  // 5 takes only 4 from RHS, a fixed leakage.
  list_formulate(package(), RIV, RIVERLIST, {IBOUND, HEADCUR, DIAGCOEF, RHS});
}

void riv1_budget(BudgetStep& step, const ListState& RIV, StressList RIVERLIST, Grid<std::int32_t> IBOUND,
                 Grid<double> HEADCUR) {
  list_budget(package(), step, RIV, RIVERLIST, IBOUND, HEADCUR);
}

}  // namespace kestrun
