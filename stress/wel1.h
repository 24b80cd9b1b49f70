// WEL1, the well package: a volumetric rate into the aquifer at each listed cell (positive
// injects, negative withdraws), whatever the head.
#pragma once

#include <cstdint>

#include "basepkg/budget.h"
#include "stress/list_package.h"
#include "util/work_array.h"

namespace kestrun {

void wel1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& WEL, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT);
// WELLLIST at its start index.
StressList wel1_view(WorkArray& X, const ListState& WEL);
void wel1_read_prepare(StressList WELLLIST, ListState& WEL, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT);
void wel1_formulate(const ListState& WEL, StressList WELLLIST, Grid<float> RHS, Grid<std::int32_t> IBOUND);
void wel1_budget(BudgetStep& step, const ListState& WEL, StressList WELLLIST, Grid<std::int32_t> IBOUND);

}  // namespace kestrun
