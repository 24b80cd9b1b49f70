// Savers of unformatted records: the saved layer record (heads, drawdowns) and the cell-by-cell
// budget record of one budget term. Each is a header record followed by one data record; a data
// record of an array with no values (a dimension below 1) is an empty record.
#include <cstdint>

#include "io/io.h"
#include "util/layouts.h"
#include "util/util.h"

namespace kestrun {
namespace {

// The data record: the first `n` values of the array in storage order.
void write_values(RealView array, std::int64_t n, std::int32_t unit) {
  if (n == 0) {
    io_write_unformatted(unit, std::span<const Item>());
  } else {
    io_write_unformatted(unit, {array.as_item(1, n)});
  }
}

}  // namespace

void util_save_layer(RealView layer, std::string_view SAVETEXT, std::int32_t STEPNO,
                     std::int32_t PERIODNO, float PERIODTIME, float SIMTIME, std::int32_t NCOLS,
                     std::int32_t NROWS, std::int32_t layer_number, std::int32_t unit) {
  const FixedText<16> label(SAVETEXT);
  io_write_unformatted(unit, {item(STEPNO), item(PERIODNO), item(PERIODTIME), item(SIMTIME),
                              chars(label.c, 16), item(NCOLS), item(NROWS), item(layer_number)});
  write_values(layer, layer_size(NCOLS, NROWS), unit);
}

void util_save_budget(std::int32_t STEPNO, std::int32_t PERIODNO, std::string_view SAVETEXT,
                      std::int32_t SAVEUNIT, RealView array, std::int32_t NCOLS,
                      std::int32_t NROWS, std::int32_t NLAYERS, std::int32_t LISTUNIT) {
  const FixedText<16> label(SAVETEXT);
  io_write_formatted(LISTUNIT,
                     FMT("(1X,'\"',4A4,'\" BUDGET VALUES WILL BE SAVED ON UNIT',I3,' AT END OF TIME STEP',I3,"
                         "', STRESS PERIOD',I3)"),
                     {chars(label.c, 4, 4), item(SAVEUNIT), item(STEPNO), item(PERIODNO)});
  io_write_unformatted(SAVEUNIT, {item(STEPNO), item(PERIODNO), chars(label.c, 16), item(NCOLS), item(NROWS),
                                  item(NLAYERS)});
  const std::int64_t per_layer = layer_size(NCOLS, NROWS);
  write_values(array, NLAYERS < 1 ? 0 : per_layer * NLAYERS, SAVEUNIT);
}

}  // namespace kestrun
