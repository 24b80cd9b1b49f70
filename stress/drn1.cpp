/*
 * Ties the drain package to the shared list machine: the functions forward their arguments
 * together with the DRN1 entry of list_package, and no drain arithmetic is done here. ListState
 * and the DRAINLIST view carry the data from allotment through reading to formulation and budget.
 */
#include "stress/drn1.h"

namespace kestrun {

namespace {
const ListPackage& package() { return list_package(ListKind::DRN1); }
}  // namespace

void drn1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& DRN, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT) {
  list_allocate(package(), XNEXT, XSIZE, DRN, in_unit, LISTUNIT);
}

StressList drn1_view(WorkArray& X, const ListState& DRN) { return list_view(package(), X, DRN); }

void drn1_read_prepare(StressList DRAINLIST, ListState& DRN, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  list_read_prepare(package(), DRAINLIST, DRN, dims, in_unit, LISTUNIT);
}

void drn1_formulate(const ListState& DRN, StressList DRAINLIST, Grid<double> HEADCUR, Grid<float> DIAGCOEF,
                    Grid<float> RHS, Grid<std::int32_t> IBOUND) {
  // DIAGCOEF and RHS have the same type, so the compiler would not notice them swapped in this
  // list.
  list_formulate(package(), DRN, DRAINLIST, {IBOUND, HEADCUR, DIAGCOEF, RHS});
}

void drn1_budget(BudgetStep& step, const ListState& DRN, StressList DRAINLIST, Grid<double> HEADCUR,
                 Grid<std::int32_t> IBOUND) {
  list_budget(package(), step, DRN, DRAINLIST, IBOUND, HEADCUR);
}

}  // namespace kestrun
