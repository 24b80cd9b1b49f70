// Array readers: a layer of reals, a layer of integers, a one-dimensional array of reals, each
// under its own array-control record read from the caller's input unit.
//
// A reader keeps nothing between calls: the control record lives in the call, and the array
// format is compiled from it at every call, so a changed format always takes effect. A layer's
// rows are read under the format compiled once for the layer: its text lives in the control
// record, which the reads of the rows cannot change.
//
// An array with no values (NCOLS or NROWS below 1, N below 1) still has its control record read
// and its announcement written, but no data are read (no record of the source unit is taken) and
// nothing is printed. No value is ever read or written outside the caller's array.
//
// Whatever unit number ARRSOURCE names, the unit layer decides what it binds to (every number but
// the console's is a file unit). Integer input never yields -2147483648, so -ARRSOURCE is always a
// 32-bit integer.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "io/io.h"
#include "util/layouts.h"
#include "util/real32.h"
#include "util/util.h"

namespace kestrun {
namespace {

// The fields of one array-control record; ARRMULT is a real for the real readers and an integer
// for the integer reader.
template <class T>
struct ArrayControl {
  std::int32_t ARRSOURCE = 0;
  T ARRMULT = 0;
  char ARRFORMAT[20] = {};
  std::int32_t ARRPRINT = 0;
};

template <class T>
ArrayControl<T> read_array_control(std::int32_t in_unit) {
  ArrayControl<T> c;
  const Format& format = [] () -> const Format& {
    if constexpr (std::is_same_v<T, float>) return FMT("(I10,F10.0,A20,I10)");
    else return FMT("(I10,I10,A20,I10)");
  }();
  io_read_formatted(in_unit, format,
                    {item(c.ARRSOURCE), item(c.ARRMULT), chars(c.ARRFORMAT, 20), item(c.ARRPRINT)});
  return c;
}

// The constant announcement: the multiplier by G15.7 for a real array, by I15 for an integer one.
template <class T>
void announce_constant(const FixedText<24>& title, T ARRMULT, std::int32_t layer_number, std::int32_t LISTUNIT) {
  constexpr bool real = std::is_same_v<T, float>;
  if (layer_number > 0) {
    const Format& format = real ? FMT("('0',52X,6A4,' =',G15.7,' FOR LAYER',I3)")
                                : FMT("('0',52X,6A4,' =',I15,' FOR LAYER',I3)");
    io_write_formatted(LISTUNIT, format, {chars(title.c, 4, 6), item(ARRMULT), item(layer_number)});
  } else {
    const Format& format = real ? FMT("('0',52X,6A4,' =',G15.7)") : FMT("('0',52X,6A4,' =',I15)");
    io_write_formatted(LISTUNIT, format, {chars(title.c, 4, 6), item(ARRMULT)});
  }
}

template <class T>
void announce_text(const FixedText<24>& title, const ArrayControl<T>& c, std::int32_t layer_number,
                   std::int32_t LISTUNIT) {
  if (layer_number > 0) {
    io_write_formatted(
        LISTUNIT,
        FMT("('0',/,/,/,30X,6A4,' FOR LAYER',I3,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,96('-'))"),
        {chars(title.c, 4, 6), item(layer_number), item(c.ARRSOURCE), chars(c.ARRFORMAT, 20)});
  } else {
    io_write_formatted(
        LISTUNIT, FMT("('0',/,/,/,30X,6A4,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,83('-'))"),
        {chars(title.c, 4, 6), item(c.ARRSOURCE), chars(c.ARRFORMAT, 20)});
  }
}

void announce_unformatted(const FixedText<24>& title, std::int32_t U, std::int32_t layer_number,
                          std::int32_t LISTUNIT) {
  if (layer_number > 0) {
    io_write_formatted(
        LISTUNIT, FMT("('0',/,/,/,30X,6A4,', LAYER',I3,' WILL BE READ UNFORMATTED ON UNIT',I3,/,30X,73('-'))"),
        {chars(title.c, 4, 6), item(layer_number), item(U)});
  } else {
    io_write_formatted(LISTUNIT,
                       FMT("('0',/,/,/,30X,6A4,' WILL BE READ UNFORMATTED ON UNIT',I3,/,30X,60('-'))"),
                       {chars(title.c, 4, 6), item(U)});
  }
}

// Every value times the multiplier: reals as the product rounded to 32 bits, integers as the low
// 32 bits of the product (two's complement wrap). The product of two 32-bit reals is exact in 64
// bits, so the one rounding is the narrowing to 32 bits, as from an extended product; and a
// product beyond the 32-bit range raises its overflow at this narrowing, in the statement itself.
void multiply(RealView values, float ARRMULT) {
  for (std::int64_t i = 1; i <= values.size(); ++i) {
    values.set(i, to_real32(static_cast<double>(ARRMULT) * values(i)));
  }
}

void multiply(IntView values, std::int32_t ARRMULT) {
  const std::uint32_t m = static_cast<std::uint32_t>(ARRMULT);
  for (std::int64_t i = 1; i <= values.size(); ++i) {
    values.set(i, static_cast<std::int32_t>(m * static_cast<std::uint32_t>(values(i))));
  }
}

// The array format of one READ, compiled from its 20 characters.
Format array_format(const char (&ARRFORMAT)[20]) {
  return Format::runtime(std::string_view(ARRFORMAT, sizeof ARRFORMAT));
}

// Both layer readers: T is float for a real layer, std::int32_t for an integer layer.
template <class T>
void read_layer(View<T> A, std::string_view ARRTITLE, std::int32_t NROWS, std::int32_t NCOLS,
                std::int32_t layer_number, std::int32_t in_unit, std::int32_t LISTUNIT) {
  const std::int64_t n = layer_size(NCOLS, NROWS);
  View<T> values = A.sub(1, n);
  const FixedText<24> title(ARRTITLE);
  const ArrayControl<T> c = read_array_control<T>(in_unit);

  if (c.ARRSOURCE == 0) {
    values.fill(c.ARRMULT);
    announce_constant(title, c.ARRMULT, layer_number, LISTUNIT);
    return;
  }
  if (c.ARRSOURCE > 0) {
    announce_text(title, c, layer_number, LISTUNIT);
    if (n > 0) {
      const Format format = array_format(c.ARRFORMAT);
      const Layer<T> rows(values, NCOLS);
      for (std::int32_t I = 1; I <= NROWS; ++I) io_read_formatted(c.ARRSOURCE, format, {rows.row(I).as_item()});
    }
  } else {
    const std::int32_t U = -c.ARRSOURCE;
    announce_unformatted(title, U, layer_number, LISTUNIT);
    if (n > 0) {
      io_read_unformatted(U, {});  // the header record, not examined
      io_read_unformatted(U, {values.as_item()});
    }
  }
  if (c.ARRMULT != 0) multiply(values, c.ARRMULT);

  if (c.ARRPRINT < 0) return;
  if constexpr (std::is_same_v<T, float>) {
    util_print_layer_wrapped(values, ARRTITLE, 0, 0, NCOLS, NROWS, 0, c.ARRPRINT, LISTUNIT);
  } else {
    print_wrapped_rows(int_print_layout(c.ARRPRINT), values, NCOLS, NROWS, LISTUNIT);
  }
}

}  // namespace

void util_read_real_2d(RealView A, std::string_view ARRTITLE, std::int32_t NROWS, std::int32_t NCOLS,
                       std::int32_t layer_number, std::int32_t in_unit, std::int32_t LISTUNIT) {
  read_layer(A, ARRTITLE, NROWS, NCOLS, layer_number, in_unit, LISTUNIT);
}

void util_read_int_2d(IntView IA, std::string_view ARRTITLE, std::int32_t NROWS, std::int32_t NCOLS,
                      std::int32_t layer_number, std::int32_t in_unit, std::int32_t LISTUNIT) {
  read_layer(IA, ARRTITLE, NROWS, NCOLS, layer_number, in_unit, LISTUNIT);
}

void util_read_real_1d(RealView A, std::string_view ARRTITLE, std::int32_t N, std::int32_t in_unit,
                       std::int32_t LISTUNIT) {
  const std::int64_t n = N < 1 ? 0 : N;
  RealView values = A.sub(1, n);
  const FixedText<24> title(ARRTITLE);
  const ArrayControl<float> c = read_array_control<float>(in_unit);

  if (c.ARRSOURCE <= 0) {
    values.fill(c.ARRMULT);
    announce_constant(title, c.ARRMULT, 0, LISTUNIT);
    return;
  }
  io_write_formatted(
      LISTUNIT, FMT("('0',/,/,/,30X,6A4,' WILL BE READ ON UNIT',I3,' USING FORMAT: ',A20,/,30X,79('-'),/)"),
      {chars(title.c, 4, 6), item(c.ARRSOURCE), chars(c.ARRFORMAT, 20)});
  if (n == 0) return;
  io_read_formatted(c.ARRSOURCE, array_format(c.ARRFORMAT), {values.as_item()});
  if (c.ARRMULT != 0) multiply(values, c.ARRMULT);
  if (c.ARRPRINT >= 0) io_write_formatted(LISTUNIT, FMT("((1X,1P,G12.5,9(1X,G12.5)))"), {values.as_item()});
}

}  // namespace kestrun
