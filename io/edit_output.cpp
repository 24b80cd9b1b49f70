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
#include <cmath>
#include <cstring>

#include "io/format_decimal.h"

namespace kestrun {

namespace {

constexpr auto kPowersOfTen = [] {
  struct Table {
    std::uint64_t value[17];
  } table{};
  std::uint64_t p = 1;
  for (int i = 0; i <= 16; ++i) {
    table.value[i] = p;
    p *= 10;
  }
  return table;
}();

// "00" "01" ... "99": two digits at a time.
constexpr auto kDigitPairs = [] {
  struct Table {
    char c[200];
  } table{};
  for (int i = 0; i < 100; ++i) {
    table.c[2 * i] = static_cast<char>('0' + i / 10);
    table.c[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}();

// The last `count` digits of n as characters at `out`, first digit first.
template <class Unsigned>
void digit_chars(Unsigned n, int count, char* out) {
  int i = count;
  while (i >= 2) {
    unsigned pair = static_cast<unsigned>(n % 100);
    n /= 100;
    i -= 2;
    std::memcpy(out + i, kDigitPairs.c + 2 * pair, 2);
  }
  if (i == 1) out[0] = static_cast<char>('0' + n % 10);
}

// The digit string cut to the digits a field keeps, as characters: `count` digits d1... (none
// when the field shows no digit), x being the decimal exponent after rounding.
struct KeptDigits {
  char digit[16];
  long count = 0;
  int x = 0;
  bool carried = false;  // the rounding carried through all nines, which made x one larger

  // Digit place j (0 is d1); places outside the kept digits are zeros.
  char at(long j) const { return (j >= 0 && j < count) ? digit[j] : '0'; }
};

// Cuts the digit string to `keep` digits and rounds half up on the first digit cut off (an
// implied leading zero when keep < 0). A carry through all nines leaves the string "1" with x one
// larger.
KeptDigits round_digits(const DecimalForm& f, long keep) {
  KeptDigits k;
  k.x = f.x;
  if (f.digits == 0 || keep < 0) return k;
  std::uint64_t kept = f.digits;
  if (keep < 16) {
    std::uint64_t unit = kPowersOfTen.value[16 - keep];
    kept = f.digits / unit;
    if (f.digits % unit >= unit / 2) {
      ++kept;
      if (kept == kPowersOfTen.value[keep]) {
        k.digit[0] = '1';
        k.count = 1;
        ++k.x;
        k.carried = true;
        return k;
      }
    }
  } else {
    keep = 16;
  }
  if (kept == 0) return k;
  k.count = keep;
  digit_chars(kept, static_cast<int>(keep), k.digit);
  return k;
}

char* fill(char* out, char c, long n) {
  if (n <= 0) return out;
  std::memset(out, c, static_cast<std::size_t>(n));
  return out + n;
}

char* asterisks(char* out, std::int32_t w) { return fill(out, '*', w); }

// Writes digit places from .. from + n - 1 of the kept digits.
char* put_places(char* out, const KeptDigits& k, long from, long n) {
  for (long j = from; j < from + n; ++j) *out++ = k.at(j);
  return out;
}

// The sign of a real result: none for a result that shows no non-zero digit.
char real_sign(bool negative, bool shows_digit, bool plus) {
  if (!shows_digit) return 0;
  return negative ? '-' : plus ? '+' : 0;
}

// The layout of the fixed forms of F and G: sign, integer digits, point, `after` decimals, then
// `trailing` blanks. `k.x` places the digit string against the point.
char* fixed_layout(char* out, const KeptDigits& k, char sign, long after, long trailing, std::int32_t w) {
  bool zero = k.count == 0;
  long before = zero ? 0 : std::max(k.x, 0);
  bool lone_zero = before == 0 && after == 0;  // a result without any digit shows "0."
  long length = (sign ? 1 : 0) + before + (lone_zero ? 1 : 0) + 1 + after + trailing;
  if (length > w) return asterisks(out, w);
  out = fill(out, ' ', w - length);
  if (sign) *out++ = sign;
  out = put_places(out, k, 0, before);
  if (lone_zero) *out++ = '0';
  *out++ = '.';
  out = put_places(out, k, zero ? 0 : k.x, after);
  return fill(out, ' ', trailing);
}

char* edit_fixed(char* out, DecimalForm f, bool negative, int limit, std::int32_t w, std::int32_t d,
                 std::int32_t scale, bool plus) {
  if (f.digits != 0) f.x += scale;
  KeptDigits k = round_digits(f, std::min<long>(static_cast<long>(f.x) + d, limit));
  return fixed_layout(out, k, real_sign(negative, k.count > 0, plus), d, 0, w);
}

char* edit_exponent(char* out, const DecimalForm& f, bool negative, int limit, std::int32_t w, std::int32_t d,
                    std::int32_t e, std::int32_t scale, char letter, bool plus) {
  long places = scale <= 0 ? static_cast<long>(d) + scale : static_cast<long>(d) + 1;
  if (places <= 0 || scale > static_cast<long>(d) + 1) return asterisks(out, w);
  KeptDigits k = round_digits(f, std::min<long>(places, limit));
  bool zero = k.count == 0;
  char sign = real_sign(negative, !zero, plus);
  int exponent = zero ? 0 : k.x - scale;
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  int exponent_digits = 1;
  while (exponent_digits < 10 && magnitude >= kPowersOfTen.value[exponent_digits]) ++exponent_digits;
  bool with_letter = exponent_digits <= e;
  if (!with_letter && !(e == 2 && exponent_digits == 3)) return asterisks(out, w);
  long exponent_length = with_letter ? 2 + static_cast<long>(e) : 4;
  long before = scale > 0 ? scale : 0;
  long leading_zeros = scale < 0 ? -static_cast<long>(scale) : 0;
  long length = (sign ? 1 : 0) + before + 1 + (places - before) + leading_zeros + exponent_length;
  if (length > w) return asterisks(out, w);
  out = fill(out, ' ', w - length);
  if (sign) *out++ = sign;
  out = put_places(out, k, 0, before);
  *out++ = '.';
  out = fill(out, '0', leading_zeros);
  out = put_places(out, k, before, places - before);
  if (with_letter) *out++ = letter;
  *out++ = exponent < 0 ? '-' : '+';
  out = fill(out, '0', (with_letter ? e : 3) - exponent_digits);
  digit_chars(magnitude, exponent_digits, out);
  return out + exponent_digits;
}

char* edit_general(char* out, const DecimalForm& f, bool negative, int limit, std::int32_t w, std::int32_t d,
                   std::int32_t e, std::int32_t scale, bool plus) {
  // The form is chosen on the exponent before rounding; the fixed form ignores the scale factor.
  if (f.x < 0 || f.x > d) return edit_exponent(out, f, negative, limit, w, d, e, scale, 'E', plus);
  long after = static_cast<long>(d) - f.x;
  KeptDigits k = round_digits(f, std::min<long>(d, limit));
  // After a carry the same number of digits shows one place fewer after the point.
  if (k.carried) after = std::max(0L, after - 1);
  return fixed_layout(out, k, real_sign(negative, k.count > 0, plus), after, static_cast<long>(e) + 2, w);
}

char* edit_real(char* out, const DecimalForm& f, bool negative, int limit, RealForm form, std::int32_t w,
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
  int count = 1;
  while (count < 10 && magnitude >= static_cast<std::uint32_t>(kPowersOfTen.value[count])) ++count;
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
