/*
 * Runs the general-head boundaries on the shared list machine by handing it the GHB1 table row.
 * The allotment must come first, since the view uses the start index and maximum it sets.
 */
#include "stress/ghb1.h"

namespace kestrun {

namespace {
const ListPackage& package() { return list_package(ListKind::GHB1); }
}  // namespace

void ghb1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& GHB, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT) {
  list_allocate(package(), XNEXT, XSIZE, GHB, in_unit, LISTUNIT);
}

StressList ghb1_view(WorkArray& X, const ListState& GHB) { return list_view(package(), X, GHB); }

void ghb1_read_prepare(StressList BOUNDLIST, ListState& GHB, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  list_read_prepare(package(), BOUNDLIST, GHB, dims, in_unit, LISTUNIT);
}

void ghb1_formulate(const ListState& GHB, StressList BOUNDLIST, Grid<float> DIAGCOEF, Grid<float> RHS,
                    Grid<std::int32_t> IBOUND) {
  // HEADCUR is left empty because the GHB1 rule has no head test: with C 2 and hb 10 it takes 2
  // from DIAGCOEF and 20 from RHS.
  list_formulate(package(), GHB, BOUNDLIST, {IBOUND, {}, DIAGCOEF, RHS});
}

void ghb1_budget(BudgetStep& step, const ListState& GHB, StressList BOUNDLIST, Grid<double> HEADCUR,
                 Grid<std::int32_t> IBOUND) {
  list_budget(package(), step, GHB, BOUNDLIST, IBOUND, HEADCUR);
}

}  // namespace kestrun
