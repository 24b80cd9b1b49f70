// The decimal form of reals for output editing.
#include "io/format_decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kestrun {

namespace {

using Wide = unsigned __int128;

// Powers of ten up to 10^31, the largest that times a 24-bit mantissa stays below 2^128.
constexpr int kMaxPower = 31;
constexpr auto kPowersOfTen = [] {
  struct Table {
    Wide value[kMaxPower + 1];
  } table{};
  Wide p = 1;
  for (int i = 0; i <= kMaxPower; ++i) {
    table.value[i] = p;
    p *= 10;
  }
  return table;
}();

// The number of decimal digits of n (below 10^16).
int digit_count(std::uint64_t n) {
  int count = 1;
  while (count < 16 && n >= static_cast<std::uint64_t>(kPowersOfTen.value[count])) ++count;
  return count;
}

}  // namespace

DecimalForm decimal_form(double magnitude) {
  DecimalForm f;
  if (magnitude == 0) return f;
  // "d.ddddddddddddddde+XX": 16 significant digits, correctly rounded.
  char text[40];
  auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);
  std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i < 17; ++i) digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  const char* p = text + 18;  // past "d.ddddddddddddddde"
  bool negative = *p++ == '-';
  int exponent = 0;
  while (p < result.ptr) exponent = exponent * 10 + (*p++ - '0');
  f.digits = digits;
  f.x = (negative ? -exponent : exponent) + 1;
  return f;
}

DecimalForm decimal_form_real32_wide(float magnitude) {
  if (!(magnitude > 0)) return {};
  // The value is m times 2 to the q exactly, m odd and below 2^24.
  std::uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  std::uint32_t field = bits >> 23;
  std::uint64_t m = bits & 0x7fffffu;
  int q = -149;
  if (field != 0) {
    m |= 0x800000u;
    q = static_cast<int>(field) - 150;
  }
  int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;
  if (q >= 0) {
    // An integer: its own digits when it has at most 16.
    if (q > 63 - 24 || (m << q) >= kTen16) return decimal_form(magnitude);
    std::uint64_t n = m << q;
    int count = digit_count(n);
    return {n * static_cast<std::uint64_t>(kPowersOfTen.value[16 - count]), count};
  }
  // T = floor(value times 10^(16 - x)) must have 16 digits; x is searched for from the
  // estimate of the binary exponent, where the product fits in 128 bits.
  int p = -q;
  int binary_exponent = static_cast<int>(std::bit_width(m)) - 1 + q;
  int x = ((binary_exponent * 78913) >> 18) + 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int s = 16 - x;
    if (s < 0 || s > kMaxPower || p > 127) break;
    Wide product = static_cast<Wide>(m) * kPowersOfTen.value[s];
    Wide t = product >> p;
    if (t >= kTen16) {
      ++x;
      continue;
    }
    if (t < kTen15) {
      --x;
      continue;
    }
    Wide rest = product & ((Wide(1) << p) - 1);
    Wide half = Wide(1) << (p - 1);
    return round_to_sixteen(static_cast<std::uint64_t>(t), x, rest < half ? -1 : rest > half, rest != 0);
  }
  return decimal_form(magnitude);
}

}  // namespace kestrun
