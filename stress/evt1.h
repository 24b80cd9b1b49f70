// The evapotranspiration package EVT1: water removed from one cell of each vertical column of
// cells (option 1 the top layer, 2 the layer IEVT gives), at the full rate while the head stands
// at or above the ET surface, falling linearly to 0 at the extinction depth below it.
#pragma once

#include <cstdint>
#include <optional>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "util/work_array.h"

namespace kestrun {

// EVT1's scalars, start indices and the period's codes (less than 0: keep the previous period's
// array); LIEVT stays 0 unless the option is 2.
struct Evt1State {
  std::int32_t EVTOPT = 0;
  std::int32_t EVTCBU = 0;
  std::int32_t LEVTR = 0;
  std::int32_t LEXDP = 0;
  std::int32_t LSURF = 0;
  std::int32_t LIEVT = 0;
  std::int32_t SURFCODE = 0;
  std::int32_t EVTRCODE = 0;
  std::int32_t EXDPCODE = 0;
  std::int32_t IEVTCODE = 0;
};

// EVTR: the maximum volumetric ET rate of each column; EXDP: the extinction depth below the
// surface; SURF: the ET surface elevation; IEVT: the layer of each column (option 2 only).
struct Evt1Arrays {
  Layer<float> EVTR;
  Layer<float> EXDP;
  Layer<float> SURF;
  Layer<std::int32_t> IEVT;
};

Evt1Arrays evt1_views(WorkArray& X, const Evt1State& EVT, const Dims& dims);

void evt1_allocate(std::int32_t& XNEXT, const std::int32_t& XSIZE, Evt1State& EVT, const Dims& dims,
                   const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void evt1_read_prepare(Evt1State& EVT, Evt1Arrays a, RealView DELR, RealView DELC, const Dims& dims,
                       const std::int32_t& in_unit, const std::int32_t& LISTUNIT);
void evt1_formulate(const Evt1State& EVT, Evt1Arrays a, Grid<float> RHS, Grid<float> DIAGCOEF,
                    Grid<std::int32_t> IBOUND, Grid<double> HEADCUR, const Dims& dims);
void evt1_budget(BudgetStep& step, const Evt1State& EVT, Evt1Arrays a, Grid<std::int32_t> IBOUND,
                 Grid<double> HEADCUR);

// Where a head stands on the ET curve of a cell with surface S and extinction depth X: at or
// above the surface (the 64-bit head against S), within the extinction depth (the depth d, the
// surface less the head narrowed to 32 bits, rounded to 32 bits, below X), or deeper.
struct EtDepth {
  enum class Range { AtSurface, Linear, Below };
  Range range;
  float d;  // the depth in the linear range
};
EtDepth evt1_depth(double h, float S, float X);

}  // namespace kestrun
