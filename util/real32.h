// Rounding points of the arithmetic.
//
// Expressions are formed in extended precision (long double, the x87 80-bit format) and rounded
// to a 32-bit real where the value is stored; to_real32 marks each such point.
#pragma once

namespace kestrun {

// Rounds a value formed in extended precision to the nearest 32-bit real.
//
// The x87 unit reports an overflow or invalid operation of the narrowing store only at its next
// floating-point instruction, and stores no meaningful value; the wait after the store makes a
// value beyond the 32-bit range end the run here, at the narrowing, while the traps are on.
inline float to_real32(long double value) {
  float narrowed = static_cast<float>(value);
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fwait" : "+m"(narrowed));
#endif
  return narrowed;
}

// Rounds a 64-bit value (for example the exact product of two 32-bit reals) to a 32-bit real; the
// conversion reports its faults at once.
inline float to_real32(double value) { return static_cast<float>(value); }

}  // namespace kestrun
