// Array utilities: the layer printers, the array readers and the savers of layers and
// cell-by-cell budget terms.
//
// Labels are passed as their characters: a save or budget label is 16 characters, an array title
// 24, right-aligned with leading blanks by the caller. Layers are NCOLS x NROWS values stored
// column-fastest, seen row by row through layer views. Views are handles, taken by value.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/work_array.h"

namespace kestrun {

// Column-number heading above a printed layer: an empty line, the number lines, the dot line.
void util_print_column_numbers(std::int32_t FIRSTCOL, std::int32_t LASTCOL, std::int32_t LEADCELLS,
                               std::int32_t PERLINE, std::int32_t CELLWIDTH, std::int32_t unit);

// One layer in vertical strips of columns, each strip on a page of its own.
void util_print_layer_strips(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                             std::int32_t PERIODNO, std::int32_t NCOLS, std::int32_t NROWS,
                             std::int32_t layer_number, std::int32_t PRINTCODE, std::int32_t unit);

// One layer with every row wrapped over as many lines as it needs, under one heading.
void util_print_layer_wrapped(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                              std::int32_t PERIODNO, std::int32_t NCOLS, std::int32_t NROWS,
                              std::int32_t layer_number, std::int32_t PRINTCODE, std::int32_t unit);

// The saved layer record (header and data) of one layer of heads or drawdowns.
void util_save_layer(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                     std::int32_t PERIODNO, float PERIODTIME, float SIMTIME, std::int32_t NCOLS,
                     std::int32_t NROWS, std::int32_t layer_number, std::int32_t unit);

// Announces on the listing, then writes the cell-by-cell budget record of one term.
void util_save_budget(std::int32_t STEPNO, std::int32_t PERIODNO, std::string_view SAVETEXT,
                      std::int32_t SAVEUNIT, RealView array, std::int32_t NCOLS,
                      std::int32_t NROWS, std::int32_t NLAYERS, std::int32_t LISTUNIT);

// Array readers: each reads its array-control record from `in_unit`, then the values.
void util_read_real_2d(RealView A, std::string_view ARRTITLE, std::int32_t NROWS, std::int32_t NCOLS,
                       std::int32_t layer_number, std::int32_t in_unit, std::int32_t LISTUNIT);
void util_read_int_2d(IntView IA, std::string_view ARRTITLE, std::int32_t NROWS, std::int32_t NCOLS,
                      std::int32_t layer_number, std::int32_t in_unit, std::int32_t LISTUNIT);
void util_read_real_1d(RealView A, std::string_view ARRTITLE, std::int32_t N, std::int32_t in_unit,
                       std::int32_t LISTUNIT);

}  // namespace kestrun
