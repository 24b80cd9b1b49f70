/*
 * Runs the wells on the shared list machine by handing it the WEL1 table row; a well's rate is
 * read as input and does not depend on the head.
 */
#include "stress/wel1.h"

namespace kestrun {

namespace {
const ListPackage& package() { return list_package(ListKind::WEL1); }
}  // namespace

void wel1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& WEL, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT) {
  list_allocate(package(), XNEXT, XSIZE, WEL, in_unit, LISTUNIT);
}

StressList wel1_view(WorkArray& X, const ListState& WEL) { return list_view(package(), X, WEL); }

void wel1_read_prepare(StressList WELLLIST, ListState& WEL, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT) {
  list_read_prepare(package(), WELLLIST, WEL, dims, in_unit, LISTUNIT);
}

void wel1_formulate(const ListState& WEL, StressList WELLLIST, Grid<float> RHS, Grid<std::int32_t> IBOUND) {
  // HEADCUR and DIAGCOEF stay empty: a well only takes its Q from RHS, so a Q of -50 raises RHS by
  // 50.
  list_formulate(package(), WEL, WELLLIST, {IBOUND, {}, {}, RHS});
}

void wel1_budget(BudgetStep& step, const ListState& WEL, StressList WELLLIST, Grid<std::int32_t> IBOUND) {
  // The head grid is empty here too, as the WEL1 rate is Q itself.
  list_budget(package(), step, WEL, WELLLIST, IBOUND, {});
}

}  // namespace kestrun
