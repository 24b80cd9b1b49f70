// RIV1, the river package: leakage through the river bed, proportional to the stage less
// the head while the head is above the river bottom, and to the stage less the bottom below it.
#pragma once

#include <cstdint>

#include "basepkg/budget.h"
#include "stress/list_package.h"
#include "util/work_array.h"

namespace kestrun {

void riv1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& RIV, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT);
// RIVERLIST at its start index.
StressList riv1_view(WorkArray& X, const ListState& RIV);
void riv1_read_prepare(StressList RIVERLIST, ListState& RIV, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT);
void riv1_formulate(const ListState& RIV, StressList RIVERLIST, Grid<double> HEADCUR, Grid<float> DIAGCOEF,
                    Grid<float> RHS, Grid<std::int32_t> IBOUND);
void riv1_budget(BudgetStep& step, const ListState& RIV, StressList RIVERLIST, Grid<std::int32_t> IBOUND,
                 Grid<double> HEADCUR);

}  // namespace kestrun
