// Output editing of integers, reals and characters.
//
// Reals are edited from their decimal form: the magnitude as a string of 16 significant digits
// d1 d2 ... d16 with a decimal exponent x, the value being 0.d1d2... times 10 to the x. The string
// is cut to the number of digits the descriptor keeps and rounded half up on the first digit cut
// off; digit places beyond the string (or beyond 7 digits for a 32-bit value) print as zeros. The
// digit string is held as an integer, so cutting and rounding it is one division, and only the
// digits kept are turned into characters.
//
// Choices of this implementation for what the system's own formats never meet:
// - SP puts a plus sign before positive integers and zero, and before positive reals that show a
//   non-zero digit; a real that shows no non-zero digit has no sign at all. S and SS turn it off.
// - Ew.d and Dw.d with a scale factor k <= -d or k > d + 1 keep no sensible digit string and are
//   written as w asterisks; with k > 0 a zero shows "0." before the decimals.
// - The exponent is written with the letter, its sign and at least e digits; when it needs more
//   than e digits it is written as its sign and three digits without the letter if e is 2 and
//   three digits suffice, and as w asterisks otherwise.
// - Iw.0 writes a zero as a blank field.
#include "io/edit_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "io/format_decimal.h"

namespace kestrun {

namespace {

// The small steps of a field are inlined into each editor, so that a field costs no calls.
#define KESTRUN_STEP [[gnu::always_inline]] inline

constexpr auto kPowersOfTen = [] {
  struct Table {
    std::uint64_t value[19];
  } table{};
  std::uint64_t p = 1;
  for (int i = 0; i <= 18; ++i) {
    table.value[i] = p;
    p *= 10;
  }
  return table;
}();

// The eight digits of n < 10^8 as characters, the first digit in the lowest byte: n is split
// into two halves of four digits, each of them into two pairs and each pair into two digits, the
// parts side by side in one 64-bit word (a division by 100 or 10 of numbers this small is a
// multiplication and a shift).
KESTRUN_STEP std::uint64_t eight_digit_chars(std::uint32_t n) {
  std::uint64_t y = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
  std::uint64_t z = ((y * 10486) >> 20) & 0x0000007F0000007Full;
  y = ((y - z * 100) << 16) | z;
  z = ((y * 103) >> 10) & 0x000F000F000F000Full;
  y = ((y - z * 10) << 8) | z;
  return y | 0x3030303030303030ull;
}

// The last `count` (0 to 8) of the eight characters at `out`, as two overlapping stores.
KESTRUN_STEP void store_last(char* out, std::uint64_t chars, long count) {
  if (count >= 4) {
    auto first = static_cast<std::uint32_t>(chars >> (8 * (8 - count)));
    auto last = static_cast<std::uint32_t>(chars >> 32);
    std::memcpy(out, &first, 4);
    std::memcpy(out + count - 4, &last, 4);
  } else if (count >= 2) {
    auto first = static_cast<std::uint16_t>(chars >> (8 * (8 - count)));
    auto last = static_cast<std::uint16_t>(chars >> 48);
    std::memcpy(out, &first, 2);
    std::memcpy(out + count - 2, &last, 2);
  } else if (count == 1) {
    *out = static_cast<char>(chars >> 56);
  }
}

// The `count` digits of n < 10^count as characters at `out`, first digit first.
KESTRUN_STEP void digit_chars(std::uint64_t n, long count, char* out) {
  while (count > 8) {
    std::uint64_t high = n / 100000000;
    std::uint64_t chars = eight_digit_chars(static_cast<std::uint32_t>(n - high * 100000000));
    count -= 8;
    std::memcpy(out + count, &chars, 8);
    n = high;
  }
  store_last(out, eight_digit_chars(static_cast<std::uint32_t>(n)), count);
}

// The number of decimal digits of n (1 for 0): estimated from its bit width (log10 2 is about
// 1233 / 4096), the estimate being the count or one less.
KESTRUN_STEP int decimal_digits(std::uint32_t n) {
  n |= 1;  // the same count, and 1 for 0
  int estimate = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;
  return estimate + (n >= kPowersOfTen.value[estimate]);
}

// The digit string cut to the digits a field keeps: `count` digits d1... held as the integer
// `value` (none when the field shows no digit), x being the decimal exponent after rounding.
struct KeptDigits {
  std::uint64_t value = 0;
  long count = 0;
  int x = 0;
  bool carried = false;  // the rounding carried through all nines, which made x one larger
};

// Cuts the digit string to `keep` digits and rounds half up on the first digit cut off (an
// implied leading zero when keep < 0). A carry through all nines leaves the string "1" with x one
// larger.
KESTRUN_STEP KeptDigits round_digits(const DecimalForm& f, long keep) {
  KeptDigits k;
  k.x = f.x;
  if (f.digits == 0 || keep < 0) return k;
  if (keep >= 16) {
    k.value = f.digits;
    k.count = 16;
    return k;
  }
  std::uint64_t unit = kPowersOfTen.value[16 - keep];
  std::uint64_t kept = f.digits / unit;
  if (f.digits - kept * unit >= unit / 2) {
    ++kept;
    if (kept == kPowersOfTen.value[keep]) {
      k.value = 1;
      k.count = 1;
      ++k.x;
      k.carried = true;
      return k;
    }
  }
  if (kept != 0) {
    k.value = kept;
    k.count = keep;
  }
  return k;
}

// n copies of c (none when n <= 0). A field's runs of blanks, zeros or asterisks are short: they
// are written as two overlapping stores of 1, 2, 4 or 8 characters.
KESTRUN_STEP char* fill(char* out, char c, long n) {
  if (n <= 0) return out;
  const std::uint64_t eight = 0x0101010101010101ull * static_cast<unsigned char>(c);
  if (n >= 8) {
    for (long i = 0; i + 8 < n; i += 8) std::memcpy(out + i, &eight, 8);
    std::memcpy(out + n - 8, &eight, 8);
  } else if (n >= 4) {
    std::memcpy(out, &eight, 4);
    std::memcpy(out + n - 4, &eight, 4);
  } else if (n >= 2) {
    std::memcpy(out, &eight, 2);
    std::memcpy(out + n - 2, &eight, 2);
  } else {
    *out = c;
  }
  return out + n;
}

char* asterisks(char* out, std::int32_t w) { return fill(out, '*', w); }

// The n characters before `end` set to c; returns where they start.
KESTRUN_STEP char* fill_back(char* end, char c, long n) {
  if (n <= 0) return end;
  fill(end - n, c, n);
  return end - n;
}

// The digit places of a field's number, handed out from the right: first `zeros` zeros (places
// beyond the digits the value shows), then the kept digits from the last one on, then zeros
// (places between the point and d1).
class PlacesFromRight {
 public:
  PlacesFromRight(const KeptDigits& k, long zeros) : value_(k.value), count_(k.count), zeros_(k.count ? zeros : 0) {}

  // Writes the next n places so that they end at `end`; returns where they start.
  char* write(char* end, long n) {
    long z = std::min(n, zeros_);
    end = fill_back(end, '0', z);
    zeros_ -= z;
    n -= z;
    if (n > 0 && count_ > 0) {
      long c = std::min(n, count_);
      std::uint64_t digits = value_;
      if (c < count_) {
        std::uint64_t unit = kPowersOfTen.value[c];
        digits = value_ % unit;
        value_ /= unit;
      }
      end -= c;
      digit_chars(digits, static_cast<int>(c), end);
      count_ -= c;
      n -= c;
    }
    return fill_back(end, '0', n);
  }

 private:
  std::uint64_t value_;
  long count_;
  long zeros_;
};

// The digit places of a field's number around its point, written so that they end at `end`:
// `after` places after the point, the point, `before` places before it; returns where they start.
// `zeros` places beyond the kept digits are zeros. Where all the places fit in 18 digits (every
// field of the system's formats) they are one integer, split at the point by one division.
KESTRUN_STEP char* places_around_point(char* end, const KeptDigits& k, long zeros, long after, long before) {
  if (after + before <= 18) {
    std::uint64_t n = k.count ? k.value * kPowersOfTen.value[zeros] : 0;
    end -= after + 1 + before;
    if (after + before <= 8) {
      // One word of characters: the last `after` of them after the point, those before it
      // ahead of the point.
      std::uint64_t chars = eight_digit_chars(static_cast<std::uint32_t>(n));
      store_last(end + before + 1, chars, after);
      if (before > 0) store_last(end, chars << (8 * after), before);
    } else {
      std::uint64_t unit = kPowersOfTen.value[after];
      std::uint64_t whole = n / unit;
      digit_chars(n - whole * unit, after, end + before + 1);
      digit_chars(whole, before, end);
    }
    end[before] = '.';
    return end;
  }
  PlacesFromRight places(k, zeros);
  end = places.write(end, after);
  *--end = '.';
  return places.write(end, before);
}

// The sign of a real result: none for a result that shows no non-zero digit.
KESTRUN_STEP char real_sign(bool negative, bool shows_digit, bool plus) {
  if (!shows_digit) return 0;
  return negative ? '-' : plus ? '+' : 0;
}

// The layout of the fixed forms of F and G: sign, integer digits, point, `after` decimals, then
// `trailing` blanks, right-justified in w columns. `k.x` places the digit string against the
// point. The field is written from its right end.
KESTRUN_STEP char* fixed_layout(char* out, const KeptDigits& k, char sign, long after, long trailing, std::int32_t w) {
  bool zero = k.count == 0;
  long before = zero ? 0 : std::max(k.x, 0);
  bool lone_zero = before == 0 && after == 0;  // a result without any digit shows "0."
  long integer_places = before + (lone_zero ? 1 : 0);
  long length = (sign ? 1 : 0) + integer_places + 1 + after + trailing;
  if (length > w) return asterisks(out, w);
  char* end = fill_back(out + w, ' ', trailing);
  end = places_around_point(end, k, k.x + after - k.count, after, integer_places);
  if (sign) *--end = sign;
  fill(out, ' ', end - out);
  return out + w;
}

KESTRUN_STEP char* edit_fixed(char* out, DecimalForm f, bool negative, int limit, std::int32_t w, std::int32_t d,
                 std::int32_t scale, bool plus) {
  if (f.digits != 0) f.x += scale;
  KeptDigits k = round_digits(f, std::min<long>(static_cast<long>(f.x) + d, limit));
  return fixed_layout(out, k, real_sign(negative, k.count > 0, plus), d, 0, w);
}

KESTRUN_STEP char* edit_exponent(char* out, const DecimalForm& f, bool negative, int limit, std::int32_t w, std::int32_t d,
                    std::int32_t e, std::int32_t scale, char letter, bool plus) {
  long places = scale <= 0 ? static_cast<long>(d) + scale : static_cast<long>(d) + 1;
  if (places <= 0 || scale > static_cast<long>(d) + 1) return asterisks(out, w);
  KeptDigits k = round_digits(f, std::min<long>(places, limit));
  bool zero = k.count == 0;
  char sign = real_sign(negative, !zero, plus);
  int exponent = zero ? 0 : k.x - scale;
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  int exponent_digits = decimal_digits(magnitude);
  bool with_letter = exponent_digits <= e;
  if (!with_letter && !(e == 2 && exponent_digits == 3)) return asterisks(out, w);
  long exponent_length = with_letter ? 2 + static_cast<long>(e) : 4;
  long before = scale > 0 ? scale : 0;
  long leading_zeros = scale < 0 ? -static_cast<long>(scale) : 0;
  long length = (sign ? 1 : 0) + before + 1 + (places - before) + leading_zeros + exponent_length;
  if (length > w) return asterisks(out, w);
  // From the right end: the exponent, the decimals (after -k zeros when k < 0), the point and the
  // k digits before it when k > 0.
  char* end = out + w - exponent_digits;
  digit_chars(magnitude, exponent_digits, end);
  end = fill_back(end, '0', (with_letter ? e : 3) - exponent_digits);
  *--end = exponent < 0 ? '-' : '+';
  if (with_letter) *--end = letter;
  end = places_around_point(end, k, places - k.count, places - before + leading_zeros, before);
  if (sign) *--end = sign;
  fill(out, ' ', end - out);
  return out + w;
}

KESTRUN_STEP char* edit_general(char* out, const DecimalForm& f, bool negative, int limit, std::int32_t w, std::int32_t d,
                   std::int32_t e, std::int32_t scale, bool plus) {
  // The form is chosen on the exponent before rounding; the fixed form ignores the scale factor.
  if (f.x < 0 || f.x > d) return edit_exponent(out, f, negative, limit, w, d, e, scale, 'E', plus);
  long after = static_cast<long>(d) - f.x;
  KeptDigits k = round_digits(f, std::min<long>(d, limit));
  // After a carry the same number of digits shows one place fewer after the point.
  if (k.carried) after = std::max(0L, after - 1);
  return fixed_layout(out, k, real_sign(negative, k.count > 0, plus), after, static_cast<long>(e) + 2, w);
}

KESTRUN_STEP char* edit_real(char* out, const DecimalForm& f, bool negative, int limit, RealForm form, std::int32_t w,
                std::int32_t d, std::int32_t e, std::int32_t scale, bool plus) {
  switch (form) {
    case RealForm::Fixed: return edit_fixed(out, f, negative, limit, w, d, scale, plus);
    case RealForm::Exponent: return edit_exponent(out, f, negative, limit, w, d, e, scale, 'E', plus);
    case RealForm::DoubleExponent: return edit_exponent(out, f, negative, limit, w, d, 2, scale, 'D', plus);
    case RealForm::General: return edit_general(out, f, negative, limit, w, d, e, scale, plus);
  }
  return out;
}

}  // namespace

char* edit_integer_output(char* out, std::int32_t value, std::int32_t w, std::int32_t m, bool plus) {
  if (w <= 0) return out;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  if (magnitude == 0 && m == 0) return fill(out, ' ', w);
  int count = decimal_digits(magnitude);
  long shown = std::max<long>(count, m);
  bool sign = value < 0 || plus;
  long length = shown + (sign ? 1 : 0);
  if (length > w) return asterisks(out, w);
  out = fill(out, ' ', w - length);
  if (sign) *out++ = value < 0 ? '-' : '+';
  out = fill(out, '0', shown - count);
  digit_chars(magnitude, count, out);
  return out + count;
}

char* edit_real_output(char* out, float value, RealForm form, std::int32_t w, std::int32_t d, std::int32_t e,
                       std::int32_t scale, bool plus) {
  if (w <= 0) return out;
  if (!std::isfinite(value)) return asterisks(out, w);
  return edit_real(out, decimal_form_real32(std::fabs(value)), std::signbit(value), 7, form, w, d, e, scale, plus);
}

char* edit_real_output(char* out, double value, RealForm form, std::int32_t w, std::int32_t d, std::int32_t e,
                       std::int32_t scale, bool plus) {
  if (w <= 0) return out;
  if (!std::isfinite(value)) return asterisks(out, w);
  return edit_real(out, decimal_form(std::fabs(value)), std::signbit(value), 16, form, w, d, e, scale, plus);
}

char* edit_chars_output(char* out, std::string_view value, std::size_t width) {
  if (width <= value.size()) {
    std::memcpy(out, value.data(), width);
    return out + width;
  }
  out = fill(out, ' ', static_cast<long>(width - value.size()));
  std::memcpy(out, value.data(), value.size());
  return out + value.size();
}

}  // namespace kestrun
