// Layer printers and the column-number heading above a printed layer.
//
// A layer with no values (NCOLS or NROWS below 1) prints nothing at all: no page header, no
// heading, no rows. Column numbers of 1000 and more show their last three digits: the hundreds
// digit is (j / 100) mod 10, like the tens digit.
#include <algorithm>
#include <cstdint>

#include "io/io.h"
#include "util/layouts.h"
#include "util/util.h"

namespace kestrun {
namespace {

constexpr std::int64_t kHeadingCells = 130;
constexpr char kDigits[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// One line of the heading buffer: 130 cells numbered from 1. A cell outside the buffer receives
// nothing (only parameters no layout has could reach one).
struct HeadingLine {
  char cells[kHeadingCells];
  HeadingLine() { std::fill(std::begin(cells), std::end(cells), ' '); }
  void put(std::int64_t cell, std::int64_t digit) {
    if (cell >= 1 && cell <= kHeadingCells) cells[cell - 1] = kDigits[digit % 10];
  }
  // "(1X,130A1)" with cells 1 to `count`.
  void write(std::int64_t count, std::int32_t unit) {
    count = std::clamp<std::int64_t>(count, 0, kHeadingCells);
    io_write_formatted(unit, FMT("(1X,130A1)"), {chars(cells, 1, static_cast<std::int32_t>(count))});
  }
};

// The page header above a layer or a strip of it.
void write_page_header(std::string_view SAVETEXT, std::int32_t layer_number, std::int32_t STEPNO,
                       std::int32_t PERIODNO, std::int32_t unit) {
  const FixedText<16> label(SAVETEXT);
  io_write_formatted(
      unit,
      FMT("('1',10X,4A4,' IN LAYER',I3,' AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3,/,11X,71('-'))"),
      {chars(label.c, 4, 4), item(layer_number), item(STEPNO), item(PERIODNO)});
}

template <class T>
void print_rows(const PrintLayout& layout, View<T> layer, std::int32_t NCOLS, std::int32_t NROWS, std::int32_t unit) {
  const std::int64_t n = layer_size(NCOLS, NROWS);
  if (n == 0) return;
  const Layer<T> values(layer.sub(1, n), NCOLS);
  util_print_column_numbers(1, NCOLS, layout.LEADCELLS, layout.PERLINE, layout.CELLWIDTH, unit);
  for (std::int32_t I = 1; I <= NROWS; ++I) io_write_formatted(unit, *layout.wrapped, {item(I), values.row(I).as_item()});
}

}  // namespace

void print_wrapped_rows(const PrintLayout& layout, RealView values, std::int32_t NCOLS,
                        std::int32_t NROWS, std::int32_t unit) {
  print_rows(layout, values, NCOLS, NROWS, unit);
}

void print_wrapped_rows(const PrintLayout& layout, IntView values, std::int32_t NCOLS,
                        std::int32_t NROWS, std::int32_t unit) {
  print_rows(layout, values, NCOLS, NROWS, unit);
}

// The heading: an empty line, the number lines (when the line length fits in 130 cells), and the
// dot line. A heading for no columns, or with fewer than one column per line, is not written.
void util_print_column_numbers(std::int32_t FIRSTCOL, std::int32_t LASTCOL, std::int32_t LEADCELLS,
                               std::int32_t PERLINE, std::int32_t CELLWIDTH, std::int32_t unit) {
  const std::int64_t n = static_cast<std::int64_t>(LASTCOL) - FIRSTCOL + 1;
  if (n < 1 || PERLINE < 1) return;
  io_write_formatted(unit, FMT("(1X)"));
  const std::int64_t len = std::min<std::int64_t>(n, PERLINE) * CELLWIDTH + LEADCELLS;
  if (len <= kHeadingCells) {
    const std::int64_t lines = (n - 1) / PERLINE + 1;
    for (std::int64_t L = 1; L <= lines; ++L) {
      HeadingLine line;
      std::int64_t p = LEADCELLS;
      const std::int64_t first = FIRSTCOL + (L - 1) * PERLINE;
      const std::int64_t last = std::min<std::int64_t>(FIRSTCOL + L * PERLINE - 1, LASTCOL);
      for (std::int64_t j = first; j <= last; ++j) {
        // Column numbers are 1 or more from every caller; a digit is taken from the magnitude.
        const std::int64_t m = j < 0 ? -j : j;
        p += CELLWIDTH;
        line.put(p, m % 10);
        if (m >= 10) line.put(p - 1, (m / 10) % 10);
        if (m >= 100) line.put(p - 2, (m / 100) % 10);
      }
      line.write(p, unit);
    }
  }
  HeadingLine dots;
  std::fill(std::begin(dots.cells), std::end(dots.cells), '.');
  dots.write(std::min<std::int64_t>(len + 5, kHeadingCells), unit);
}

void util_print_layer_strips(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                             std::int32_t PERIODNO, std::int32_t NCOLS, std::int32_t NROWS,
                             std::int32_t layer_number, std::int32_t PRINTCODE, std::int32_t unit) {
  const std::int64_t n = layer_size(NCOLS, NROWS);
  if (n == 0) return;
  const Layer<float> values(layer.sub(1, n), NCOLS);
  const PrintLayout& layout = real_print_layout(PRINTCODE);
  const std::int64_t strips = (NCOLS - 1) / layout.PERLINE + 1;
  for (std::int64_t s = 1; s <= strips; ++s) {
    const std::int64_t first = (s - 1) * layout.PERLINE + 1;
    const std::int64_t last = std::min<std::int64_t>(s * layout.PERLINE, NCOLS);
    write_page_header(SAVETEXT, layer_number, STEPNO, PERIODNO, unit);
    util_print_column_numbers(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last),
                              layout.LEADCELLS, layout.PERLINE, layout.CELLWIDTH, unit);
    for (std::int32_t I = 1; I <= NROWS; ++I)
      io_write_formatted(unit, *layout.strip, {item(I), values.row(I).as_item(first, last - first + 1)});
  }
}

void util_print_layer_wrapped(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                              std::int32_t PERIODNO, std::int32_t NCOLS, std::int32_t NROWS,
                              std::int32_t layer_number, std::int32_t PRINTCODE, std::int32_t unit) {
  if (layer_size(NCOLS, NROWS) == 0) return;
  if (layer_number > 0) write_page_header(SAVETEXT, layer_number, STEPNO, PERIODNO, unit);
  print_wrapped_rows(real_print_layout(PRINTCODE), layer, NCOLS, NROWS, unit);
}

}  // namespace kestrun
