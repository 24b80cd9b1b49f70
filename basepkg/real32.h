// Rounding points of the arithmetic.
//
// Expressions are formed in extended precision (long double, the x87 80-bit format) and rounded
// to a 32-bit real where the value is stored; to_real32 marks each such point.
#pragma once

namespace kestrun {

// Rounds a value formed in extended precision to the nearest 32-bit real.
inline float to_real32(long double value) { return static_cast<float>(value); }

}  // namespace kestrun
