// Print layouts of layer arrays: the twelve real layouts chosen by a layer print code and the six
// integer layouts of the integer array reader, in one table.
//
// Every layout has the parameters of its column-number heading (values per line, character cells
// per column, cells before the first column) and its row formats. A real layout has a strip row
// format (one line per row) and a wrapped row format (the strip format, then "/" and a group of 5
// blank columns and PERLINE values to which the format reverts); an integer layout only a wrapped
// one. The formats are parsed the first time the table is used and kept for the whole run.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/format.h"
#include "util/work_array.h"

namespace kestrun {

struct PrintLayout {
  std::int32_t PERLINE;    // values on a printed line, column numbers on a heading line
  std::int32_t CELLWIDTH;  // heading cells taken by one column
  std::int32_t LEADCELLS;  // heading cells before the first column's cells
  const Format* strip;     // strip row format (real layouts; null for integer layouts)
  const Format* wrapped;   // row format whose continuation lines repeat the last group
};

// Real layout of a layer print code; codes below 1 or above 12 act as 12.
const PrintLayout& real_print_layout(std::int32_t PRINTCODE);
// Integer layout of an integer print code 0 to 5; any other code acts as 0 (the reader never
// passes a negative code: a negative code means no print).
const PrintLayout& int_print_layout(std::int32_t code);

// Writes the column-number heading for columns 1 to NCOLS under `layout`, then each row I of the
// layer (NCOLS x NROWS values, column fastest) by one statement of the layout's wrapped row format
// with I and the row's NCOLS values. Writes nothing when the layer holds no values.
void print_wrapped_rows(const PrintLayout& layout, RealView values, std::int32_t NCOLS,
                        std::int32_t NROWS, std::int32_t unit);
void print_wrapped_rows(const PrintLayout& layout, IntView values, std::int32_t NCOLS,
                        std::int32_t NROWS, std::int32_t unit);

// Number of values of a layer of NCOLS x NROWS: 0 when either dimension is below 1.
inline std::int64_t layer_size(std::int32_t NCOLS, std::int32_t NROWS) {
  return (NCOLS < 1 || NROWS < 1) ? 0 : static_cast<std::int64_t>(NCOLS) * NROWS;
}

// A label or title of N characters as the 4-character words of its format: the caller's
// characters, cut to N or filled out with blanks on the right, so that a statement never reads
// beyond the caller's text.
template <std::size_t N>
struct FixedText {
  char c[N];
  explicit FixedText(std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) c[i] = i < text.size() ? text[i] : ' ';
  }
};

}  // namespace kestrun
