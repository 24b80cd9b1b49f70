// GHB1, the general-head boundary package: a flow proportional to the boundary head less
// the head of the cell, in either direction.
#pragma once

#include <cstdint>

#include "basepkg/budget.h"
#include "stress/list_package.h"
#include "util/work_array.h"

namespace kestrun {

void ghb1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& GHB, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT);
// BOUNDLIST at its start index.
StressList ghb1_view(WorkArray& X, const ListState& GHB);
void ghb1_read_prepare(StressList BOUNDLIST, ListState& GHB, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT);
void ghb1_formulate(const ListState& GHB, StressList BOUNDLIST, Grid<float> DIAGCOEF, Grid<float> RHS,
                    Grid<std::int32_t> IBOUND);
void ghb1_budget(BudgetStep& step, const ListState& GHB, StressList BOUNDLIST, Grid<double> HEADCUR,
                 Grid<std::int32_t> IBOUND);

}  // namespace kestrun
