// The areal packages' shared machine: the option record and allotment, a layer read or kept
// each stress period, the cell area, and the layer-index array with its check.
#include "stress/areal_package.h"

#include <string>

#include "basepkg/allot.h"
#include "io/io.h"
#include "util/real32.h"
#include "util/util.h"

namespace kestrun {

// Carries a package's per-column values from input into the work array. The allotment here
// reserves NCOLS x NROWS elements per layer and hands the start indices back to the caller, so it
// must run before the view functions, which turn a start index into a layer. The period readers
// then overwrite those elements in place, and a negative code keeps the old values simply by not
// reading. Option, codes and start indices live with the caller; nothing is remembered here
// between calls.
void areal_allocate(const ArealTexts& texts, std::int32_t& XNEXT, const std::int32_t& XSIZE, std::int32_t& OPT,
                    std::int32_t& CBU, std::initializer_list<std::int32_t*> real_starts, std::int32_t& LINDEX,
                    const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  io_write_formatted(LISTUNIT, *texts.banner, {item(in_unit)});
  io_read_formatted(in_unit, FMT("(2I10)"), {item(OPT), item(CBU)});
  // Must come before the option's line is looked up: OPT - 1 indexes option_lines, so OPT = 0
  // would reach before the array, and EVT1 leaves its third entry null.
  if (OPT < 1 || OPT > texts.max_option) {
    io_write_formatted(LISTUNIT, *texts.illegal_option);
    io_stop();
  }
  Allotment allot(XNEXT, LISTUNIT);
  io_write_formatted(LISTUNIT, *texts.option_lines[OPT - 1]);
  if (CBU > 0) io_write_formatted(LISTUNIT, *texts.cbc_line, {item(CBU)});
  const std::int64_t per_layer = elements_of(dims.NCOLS, dims.NROWS);
  for (std::int32_t* start : real_starts) *start = allot.take(per_layer);
  if (OPT == 2) LINDEX = allot.take(per_layer);
  allot.report(*texts.usage_line, XArrayWarning::MadeLarger, XSIZE);
}

Layer<float> areal_real_layer(WorkArray& X, std::int32_t start, const Dims& dims) {
  return Layer<float>(X.reals(start, elements_of(dims.NCOLS, dims.NROWS)), dims.NCOLS);
}

Layer<std::int32_t> areal_index_layer(WorkArray& X, std::int32_t start, const Dims& dims) {
  // The view without values must not be indexed; areal_receiving_layer reads INDEX under option 2
  // only.
  if (start == 0) return Layer<std::int32_t>();
  return Layer<std::int32_t>(X.ints(start, elements_of(dims.NCOLS, dims.NROWS)), dims.NCOLS);
}

bool areal_read_or_reuse(std::int32_t code, const Format& reuse_line, Layer<float> layer, std::string_view title,
                         const Dims& dims, const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  if (code < 0) {
    io_write_formatted(LISTUNIT, reuse_line);
    return false;
  }
  util_read_real_2d(layer.values(), title, dims.NROWS, dims.NCOLS, 0, in_unit, LISTUNIT);
  return true;
}

// Works in place, so it may run only once per read, which is what the result of
// areal_read_or_reuse is for. With DELR 10 and DELC 20 a rate of 0.5 becomes 100; a second pass
// over the kept layer would make it 20000.
void areal_times_cell_area(Layer<float> layer, RealView DELR, RealView DELC, const Dims& dims) {
  for (std::int32_t I = 1; I <= dims.NROWS; ++I)
    for (std::int32_t J = 1; J <= dims.NCOLS; ++J)
      layer(J, I) = to_real32(static_cast<long double>(DELR(J)) * layer(J, I) * DELC(I));
}

void areal_read_index(const ArealTexts& texts, std::int32_t code, Layer<std::int32_t> INDEX, const Dims& dims,
                      const std::int32_t& in_unit, const std::int32_t& LISTUNIT) {
  if (code < 0)
    io_write_formatted(LISTUNIT, *texts.index_reuse);
  else
    util_read_int_2d(INDEX.values(), texts.index_title, dims.NROWS, dims.NCOLS, 0, in_unit, LISTUNIT);
  // A layer outside the grid would address a cell outside it. An array kept before it was ever
  // read holds the zeros of the work array's start, and is refused here too.
  for (std::int32_t I = 1; I <= dims.NROWS; ++I)
    for (std::int32_t J = 1; J <= dims.NCOLS; ++J) {
      const std::int32_t K = INDEX(J, I);
      if (K >= 1 && K <= dims.NLAYERS) continue;
      std::string message = std::string(texts.tag) + ": LAYER INDEX " + std::string(texts.index_name) + " OF ROW " +
                            std::to_string(I) + ", COLUMN " + std::to_string(J) + " IS " + std::to_string(K) +
                            ", NOT A LAYER FROM 1 TO " + std::to_string(dims.NLAYERS);
      // An array that was read has already passed this check in its own period, so a bad value
      // under a negative code points to one never read.
      if (code < 0) message += " (" + std::string(texts.index_name) + " IS REUSED BEFORE IT WAS EVER READ)";
      io_abort(LISTUNIT, message);
    }
}

}  // namespace kestrun
