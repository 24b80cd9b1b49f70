// The recharge package RCH1: one volumetric recharge rate per vertical column of cells, read each
// stress period as a flux per unit area and applied to one cell of the column chosen by the
// option (1 the top layer, 2 the layer IRCH gives, 3 the highest cell that is not no-flow).
#pragma once

#include <cstdint>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "util/work_array.h"

namespace kestrun {

// RCH1's scalars and start indices. RECHCODE and IRCHCODE are the period's codes (less than 0:
// keep the previous period's array); LIRCH stays 0 unless the option is 2.
struct Rch1State {
  std::int32_t RCHOPT = 0;
  std::int32_t RCHCBU = 0;
  std::int32_t LRECH = 0;
  std::int32_t LIRCH = 0;
  std::int32_t RECHCODE = 0;
  std::int32_t IRCHCODE = 0;
};

// RECH: the volumetric recharge of each column (positive into the aquifer); IRCH: the receiving
// layer of each column (option 2 only). Both indexed (J, I).
struct Rch1Arrays {
  Layer<float> RECH;
  Layer<std::int32_t> IRCH;
};

Rch1Arrays rch1_views(WorkArray& X, const Rch1State& RCH, const Dims& dims);

void rch1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, Rch1State& RCH, const Dims& dims,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void rch1_read_prepare(Rch1State& RCH, Rch1Arrays a, RealView DELR, RealView DELC, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void rch1_formulate(const Rch1State& RCH, Rch1Arrays a, Grid<float> RHS, Grid<std::int32_t> IBOUND,
                    const Dims& dims);
void rch1_budget(BudgetStep& step, const Rch1State& RCH, Rch1Arrays a, Grid<std::int32_t> IBOUND);

}  // namespace kestrun
