/*
 * Hands out consecutive index ranges of one work array by moving a shared next-free index forward.
 * elements_of sizes a request, take turns it into a start index, and report, called after the
 * takes, measures what was taken since construction. The index is held by reference, so a take
 * moves the caller's own variable and the next package starts where this one stopped.
 */
#include "basepkg/allot.h"

#include <limits>

#include "io/io.h"

namespace kestrun {

std::int64_t elements_of(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  std::int64_t product = 1;
  for (std::int64_t factor : {a, b, c, d}) {
    std::int64_t next;
    if (__builtin_mul_overflow(product, factor, &next)) {
      // product still holds the value before the failed multiplication and cannot be 0 here, so
      // the two signs settle the sign of the result. Later factors are not looked at.
      const bool negative = (product < 0) != (factor < 0);
      return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    product = next;
  }
  return product;
}

Allotment::Allotment(std::int32_t& XNEXT, const std::int32_t& LISTUNIT)
    : XNEXT_(XNEXT), LISTUNIT_(LISTUNIT), entry_(XNEXT) {}

std::int32_t Allotment::take(std::int64_t elements) {
  const std::int32_t start = XNEXT_;
  constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t bottom = std::numeric_limits<std::int32_t>::min();
  // XNEXT and the count are compared before they are added, so that no sum leaves 64 bits.
  if (elements > top - start || elements < bottom - start)
    io_abort(LISTUNIT_, "ARRAYS OF THIS MODEL EXCEED THE 32-BIT RANGE OF THE WORK ARRAY INDEX");
  XNEXT_ = static_cast<std::int32_t>(start + elements);
  return start;
}

void Allotment::report(const Format& usage_line, XArrayWarning warning, const std::int32_t& XSIZE) {
  // Indices start at 1: with entry_ 1 and XNEXT_ 101, both counts are 100, and an XSIZE of 100
  // gives no warning.
  const std::int32_t used_here = static_cast<std::int32_t>(std::int64_t{XNEXT_} - entry_);
  const std::int32_t used_all = static_cast<std::int32_t>(std::int64_t{XNEXT_} - 1);
  io_write_formatted(LISTUNIT_, usage_line, {item(used_here)});
  io_write_formatted(LISTUNIT_, FMT("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)"),
                     {item(used_all), item(XSIZE)});
  if (std::int64_t{XNEXT_} - 1 > XSIZE) {
    if (warning == XArrayWarning::DimensionedLarger)
      io_write_formatted(LISTUNIT_, FMT("(1X,'   ***X ARRAY MUST BE DIMENSIONED LARGER***')"));
    else
      io_write_formatted(LISTUNIT_, FMT("(1X,'   ***X ARRAY MUST BE MADE LARGER***')"));
  }
}

}  // namespace kestrun
