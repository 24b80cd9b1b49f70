// The machine that the two areal stress packages share: one value per vertical column of cells
// (column J, row I), given every stress period as layers of the grid's size and applied to one
// cell of the column chosen by the package's option.
//
// The machine holds what RCH1 and EVT1 do alike: the option record with its listing lines and the
// allotment of the package's layers, the reading or reuse of a layer each stress period, the
// multiplication of a rate per unit area by the cell area, the layer-index array with its check,
// the receiving cell of each column, and the budget pass over the receiving cells. A package is one
// row of texts (ArealTexts) and its own rule for the terms and the rate of a cell.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "basepkg/bas1.h"
#include "basepkg/budget.h"
#include "io/format.h"
#include "util/real32.h"
#include "util/work_array.h"

namespace kestrun {

// The texts and the shape of one areal package.
struct ArealTexts {
  std::string_view tag;                // package tag in the messages of bad input ("RCH1")
  const Format* banner;                // first line, with the input unit
  std::int32_t max_option;             // options 1 to max_option are legal
  const Format* illegal_option;        // the line written before the stop on any other option
  const Format* option_lines[3];       // the line of option 1, 2, 3
  const Format* cbc_line;              // the line of a positive cell-by-cell code, with the unit
  const Format* usage_line;            // elements of X this package took
  std::string_view budget_name;        // 16 characters: budget entry and cell-by-cell label
  std::string_view index_name;         // name of the layer-index array ("IRCH")
  std::string_view index_title;        // its 24-character title for the array reader
  const Format* index_reuse;           // the line written when the layer index is kept
};

// The banner, the option record, the option and cell-by-cell lines, the package's layers (NCOLS x NROWS
// elements each: the real layers in the order given, then the layer-index array for option 2,
// whose start stays 0 otherwise) and the report of the use of X. An illegal option writes its line
// and stops the run.
void areal_allocate(const ArealTexts& texts, std::int32_t& XNEXT, const std::int32_t& XSIZE, std::int32_t& OPT,
                    std::int32_t& CBU, std::initializer_list<std::int32_t*> real_starts, std::int32_t& LINDEX,
                    const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT);

// A real layer (or a layer-index array) of the package at its start index; a start of 0 (the
// index array of options 1 and 3) gives a view without values.
Layer<float> areal_real_layer(WorkArray& X, std::int32_t start, const Dims& dims);
Layer<std::int32_t> areal_index_layer(WorkArray& X, std::int32_t start, const Dims& dims);

// A real layer of the period: a negative code keeps the previous period's values and writes the
// reuse line; otherwise the layer is read through the array reader under its title. Returns
// whether the layer was read.
bool areal_read_or_reuse(std::int32_t code, const Format& reuse_line, Layer<float> layer, std::string_view title,
                         const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT);

// A rate per unit area becomes a volumetric rate: DELR(J) x value x DELC(I), multiplied in this
// order in extended precision and rounded once.
void areal_times_cell_area(Layer<float> layer, RealView DELR, RealView DELC, const Dims& dims);

// The layer-index array of option 2 for the period: read or kept as the code says, then every
// value checked to name a layer of the grid. A value outside 1 to NLAYERS, also one of an array
// kept before it was ever read, ends the run with a message naming the package, the row and column
// and the value.
void areal_read_index(const ArealTexts& texts, std::int32_t code, Layer<std::int32_t> INDEX, const Dims& dims,
                      const std::int32_t& in_unit, const std::int32_t& LISTUNIT);

// The layer of the cell that receives the value of column (J, I), or 0 when the column receives
// nothing. Option 1: layer 1 when it is variable-head. Option 2: the layer INDEX(J, I) when that
// cell is variable-head. Option 3: down the column past no-flow cells to the first cell that is not
// no-flow, when that one is variable-head (a constant-head cell ends the walk with nothing).
inline std::int32_t areal_receiving_layer(std::int32_t OPT, Grid<std::int32_t> IBOUND, Layer<std::int32_t> INDEX,
                                          std::int32_t J, std::int32_t I, std::int32_t NLAYERS) {
  switch (OPT) {
    case 1:
      return IBOUND(J, I, 1) > 0 ? 1 : 0;
    case 2: {
      const std::int32_t K = INDEX(J, I);
      return IBOUND(J, I, K) > 0 ? K : 0;
    }
    default:
      for (std::int32_t K = 1; K <= NLAYERS; ++K) {
        const std::int32_t code = IBOUND(J, I, K);
        if (code < 0) return 0;
        if (code > 0) return K;
      }
      return 0;
  }
}

// Calls cell(J, I, K) for every column that has a receiving cell, rows outer, columns inner.
template <class Cell>
void areal_for_each_cell(std::int32_t OPT, Grid<std::int32_t> IBOUND, Layer<std::int32_t> INDEX, const Dims& dims,
                         Cell cell) {
  for (std::int32_t I = 1; I <= dims.NROWS; ++I)
    for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
      const std::int32_t K = areal_receiving_layer(OPT, IBOUND, INDEX, J, I, dims.NLAYERS);
      if (K != 0) cell(J, I, K);
    }
}

// How a package books the rate of a receiving cell.
enum class ArealBooking {
  BySign,       // a positive rate is inflow, a negative one outflow (its magnitude); 0 neither
  OutflowOnly,  // the rate, unrounded, is taken from the outflow sum whatever its sign; no inflow
};

// The budget pass of an areal package: BUFF cleared when the step saves, rate(J, I, K) of every
// receiving cell booked (a rate of nullopt books and stores nothing), the rate stored in BUFF
// when the step saves, the cell-by-cell record under the budget name, and the budget entry (for
// OutflowOnly its inflow values are set to 0).
template <class Rate>
void areal_budget_pass(BudgetStep& step, const ArealTexts& texts, ArealBooking booking, std::int32_t OPT,
                       std::int32_t CBU, Grid<std::int32_t> IBOUND, Layer<std::int32_t> INDEX, Rate rate) {
  RateBudgetPass pass(step, CBU);
  pass.clear_buff();
  Grid<float> BUFF = step.BUFF;
  areal_for_each_cell(OPT, IBOUND, INDEX, step.dims, [&](std::int32_t J, std::int32_t I, std::int32_t K) {
    const std::optional<long double> Q = rate(J, I, K);
    if (!Q) return;
    if (booking == ArealBooking::BySign)
      pass.book(to_real32(*Q));
    else
      pass.subtract_from_outflow(*Q);
    if (pass.SAVECBC() == 1) BUFF(J, I, K) = to_real32(*Q);
  });
  pass.save(texts.budget_name);
  pass.entry(texts.budget_name,
             booking == ArealBooking::BySign ? InflowVolume::Accumulated : InflowVolume::Cleared);
}

}  // namespace kestrun
