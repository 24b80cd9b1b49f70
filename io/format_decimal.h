// The decimal form of a real value for output editing: its magnitude as 0.d1d2...d16 times 10 to
// the x, d1 not zero, the 16 significant digits correctly rounded from the binary value (ties to
// even) and held as the integer d1d2...d16. Zero has the digits 0 and x = 0.
#pragma once

#include <cstdint>

namespace kestrun {

inline constexpr std::uint64_t kTen15 = 1000000000000000ull;
inline constexpr std::uint64_t kTen16 = 10000000000000000ull;

struct DecimalForm {
  std::uint64_t digits = 0;  // 10^15 <= digits < 10^16, or 0 for zero
  int x = 0;
};

// Any finite magnitude (not negative), by the general conversion of the standard library.
DecimalForm decimal_form(double magnitude);

// The finite magnitude of a 32-bit value, the same digits as decimal_form gives, formed with
// integer arithmetic where the exact value fits in 128 bits (every value a listing prints but the
// smallest and the largest), which is several times faster.
DecimalForm decimal_form_real32(float magnitude);

}  // namespace kestrun
