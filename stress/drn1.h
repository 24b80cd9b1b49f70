// DRN1, the drain package: an outflow proportional to the height of the head above the
// drain elevation, none while the head is at or below it.
#pragma once

#include <cstdint>

#include "basepkg/budget.h"
#include "stress/list_package.h"
#include "util/work_array.h"

namespace kestrun {

void drn1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, ListState& DRN, const std::int32_t& in_unit,
                   const std::int32_t& LISTUNIT);
// DRAINLIST at its start index.
StressList drn1_view(WorkArray& X, const ListState& DRN);
void drn1_read_prepare(StressList DRAINLIST, ListState& DRN, const Dims& dims, const std::int32_t& in_unit,
                       const std::int32_t& LISTUNIT);
void drn1_formulate(const ListState& DRN, StressList DRAINLIST, Grid<double> HEADCUR, Grid<float> DIAGCOEF,
                    Grid<float> RHS, Grid<std::int32_t> IBOUND);
void drn1_budget(BudgetStep& step, const ListState& DRN, StressList DRAINLIST, Grid<double> HEADCUR,
                 Grid<std::int32_t> IBOUND);

}  // namespace kestrun
