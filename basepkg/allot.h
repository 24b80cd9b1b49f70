// The allotment of arrays in the work array X, shared by the allocate routine of every package.
//
// A package's allocate routine prints its banner, reads its first records and prints its option
// lines, then takes its arrays one after another from XNEXT and reports its use of X:
//
//   Allotment allot(XNEXT, LISTUNIT);
//   LWELLLIST = allot.take(elements_of(4, MXWELL));
//   allot.report(FMT("(1X,I6,' ELEMENTS IN X ARRAY ARE USED FOR WELLS')"),
//                XArrayWarning::DimensionedLarger, XSIZE);
//
// An allocate routine computes start indices only; no element of X is touched, and the run is
// stopped by the driver, not here, when X is too small.
#pragma once

#include <cstdint>

#include "io/format.h"

namespace kestrun {

// The warning line written when the arrays allotted so far pass the end of X.
enum class XArrayWarning {
  DimensionedLarger,  // "   ***X ARRAY MUST BE DIMENSIONED LARGER***"
  MadeLarger,         // "   ***X ARRAY MUST BE MADE LARGER***"
};

// The element count of an array of a * b * c * d values, formed in 64 bits. A product beyond
// the 64-bit range is held at the largest value of its sign, which no allotment can take.
std::int64_t elements_of(std::int64_t a, std::int64_t b = 1, std::int64_t c = 1, std::int64_t d = 1);

// One package's allotment: remembers XNEXT at entry and advances it array by array.
class Allotment {
 public:
  Allotment(std::int32_t& XNEXT, const std::int32_t& LISTUNIT);

  // Takes `elements` elements of X for the next array: returns its start index (XNEXT) and
  // advances XNEXT. An XNEXT beyond the 32-bit range ends the run with a message.
  std::int32_t take(std::int64_t elements);

  // The usage line (the package's format with one I6 field, given the elements this package
  // took), the line of all elements used out of XSIZE, and the warning when they exceed XSIZE.
  void report(const Format& usage_line, XArrayWarning warning, const std::int32_t& XSIZE);

 private:
  std::int32_t& XNEXT_;
  const std::int32_t& LISTUNIT_;
  std::int32_t entry_;
};

}  // namespace kestrun
