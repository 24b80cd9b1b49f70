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
DecimalForm decimal_form_real32_wide(float magnitude);

// The decimal form from T = floor(value times 10^(16 - x)), of 16 or 17 digits, and the exact
// rest cut off below one unit of T: `half` compares the rest with one half (-1, 0 or 1), `rest`
// says whether it is not zero. Rounds to 16 digits, ties to even; a 17th digit is dropped (and x
// is one larger).
[[gnu::always_inline]] inline DecimalForm round_to_sixteen(std::uint64_t t, int x, int half, bool rest) {
  if (t < kTen16) {
    if (half > 0 || (half == 0 && (t & 1))) ++t;
    if (t == kTen16) return {kTen15, x + 1};
    return {t, x};
  }
  std::uint64_t digits = t / 10;
  std::uint64_t dropped = t % 10;
  if (dropped > 5 || (dropped == 5 && (rest || (digits & 1)))) ++digits;
  if (digits == kTen16) return {kTen15, x + 2};
  return {digits, x + 1};
}

// Powers of five up to 5^17, the largest that times a 24-bit mantissa stays below 2^64.
inline constexpr std::uint64_t kPowersOfFive[18] = {
    1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125,
    6103515625, 30517578125, 152587890625, 762939453125};

// The same digits, inlined into the editor for the normal values from about 0.1 up to 2^40,
// where the exact value times 10^(16 - x) is one 64-bit product: the mantissa m below 2^24
// times 5^s (s up to 17), shifted by the binary exponent. Other values take the general way.
[[gnu::always_inline]] inline DecimalForm decimal_form_real32(float magnitude) {
  std::uint32_t bits = __builtin_bit_cast(std::uint32_t, magnitude);
  int field = static_cast<int>(bits >> 23);
  if (field != 0) {
    // The value is m times 2 to the q exactly. x is estimated from the binary exponent (log10 2
    // is about 78913 / 2^18); the estimate is the true x or one less, and with one less T comes
    // out with 17 digits and drops its last digit in the rounding.
    std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    int q = field - 150;
    int x = (((23 + q) * 78913) >> 18) + 1;
    int s = 16 - x;
    int shift = -q - s;
    if (s >= 0 && s <= 17 && shift < 64 && shift > -40) {
      std::uint64_t product = m * kPowersOfFive[s];
      if (shift <= 0) {
        std::uint64_t t = product << -shift;  // exact: t < 10^17
        if (t >= kTen15 && t < 10 * kTen16) return round_to_sixteen(t, x, -1, false);
      } else {
        std::uint64_t t = product >> shift;
        std::uint64_t rest = product & ((std::uint64_t(1) << shift) - 1);
        std::uint64_t half = std::uint64_t(1) << (shift - 1);
        if (t >= kTen15 && t < 10 * kTen16) return round_to_sixteen(t, x, rest < half ? -1 : rest > half, rest != 0);
      }
    }
  }
  return decimal_form_real32_wide(magnitude);
}

}  // namespace kestrun
