// Output editing of integers, reals and characters.
//
// Reals are edited from their decimal form: the magnitude as a string of at most 16 significant
// digits d1 d2 ... with a decimal exponent x, the value being 0.d1d2... times 10 to the x. The
// string is cut to the number of digits the descriptor keeps and rounded half up on the first
// digit cut off; digit places beyond the string (or beyond 7 digits for a 32-bit value) print as
// zeros.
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
#include <charconv>
#include <cmath>

#include "io/format_decimal.h"

namespace kestrun {

namespace {

// Cuts the digit string to `keep` digits and rounds half up on the first digit cut off (an
// implied leading zero when keep < 0). Returns true on a carry through all nines, which leaves
// the string "1" with x one larger.
bool round_digits(DecimalForm& f, long keep) {
  if (keep >= f.count) return false;
  if (keep < 0) {
    f.count = 0;
    return false;
  }
  bool up = f.digit[keep] >= '5';
  f.count = static_cast<int>(keep);
  if (up) {
    int i = f.count - 1;
    while (i >= 0 && f.digit[i] == '9') --i;
    if (i < 0) {
      f.digit[0] = '1';
      f.count = 1;
      ++f.x;
      return true;
    }
    ++f.digit[i];
    f.count = i + 1;
  }
  while (f.count > 0 && f.digit[f.count - 1] == '0') --f.count;
  return false;
}

// Digit place j of the string (0 is d1); places outside it are zeros.
char digit_at(const DecimalForm& f, long j) { return (j >= 0 && j < f.count) ? f.digit[j] : '0'; }

void asterisks(std::string& out, std::int32_t w) { out.append(static_cast<std::size_t>(w), '*'); }

// The sign of a real result: none for a result that shows no non-zero digit.
char real_sign(bool negative, bool shows_digit, bool plus) {
  if (!shows_digit) return 0;
  return negative ? '-' : plus ? '+' : 0;
}

// The layout of the fixed forms of F and G: sign, integer digits, point, `after` decimals, then
// `trailing` blanks. `f.x` places the digit string against the point.
void fixed_layout(std::string& out, const DecimalForm& f, char sign, long after, long trailing, std::int32_t w) {
  bool zero = f.count == 0;
  long before = zero ? 0 : std::max(f.x, 0);
  bool lone_zero = before == 0 && after == 0;  // a result without any digit shows "0."
  long length = (sign ? 1 : 0) + before + (lone_zero ? 1 : 0) + 1 + after + trailing;
  if (length > w) return asterisks(out, w);
  out.append(static_cast<std::size_t>(w - length), ' ');
  if (sign) out.push_back(sign);
  for (long j = 0; j < before; ++j) out.push_back(digit_at(f, j));
  if (lone_zero) out.push_back('0');
  out.push_back('.');
  long first = zero ? 0 : f.x;
  for (long i = 0; i < after; ++i) out.push_back(zero ? '0' : digit_at(f, first + i));
  out.append(static_cast<std::size_t>(trailing), ' ');
}

void edit_fixed(std::string& out, DecimalForm f, bool negative, int limit, std::int32_t w, std::int32_t d,
                std::int32_t k, bool plus) {
  if (f.count > 0) f.x += k;
  round_digits(f, std::min<long>(static_cast<long>(f.x) + d, limit));
  fixed_layout(out, f, real_sign(negative, f.count > 0, plus), d, 0, w);
}

void edit_exponent(std::string& out, DecimalForm f, bool negative, int limit, std::int32_t w, std::int32_t d,
                   std::int32_t e, std::int32_t k, char letter, bool plus) {
  long places = k <= 0 ? static_cast<long>(d) + k : static_cast<long>(d) + 1;
  if (places <= 0 || k > static_cast<long>(d) + 1) return asterisks(out, w);
  round_digits(f, std::min<long>(places, limit));
  bool zero = f.count == 0;
  char sign = real_sign(negative, !zero, plus);
  int exponent = zero ? 0 : f.x - k;
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  int exponent_digits = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  bool with_letter = exponent_digits <= e;
  if (!with_letter && !(e == 2 && exponent_digits == 3)) return asterisks(out, w);
  long exponent_length = with_letter ? 2 + static_cast<long>(e) : 4;
  long before = k > 0 ? k : 0;
  long length = (sign ? 1 : 0) + before + 1 + (places - before) + (k < 0 ? -static_cast<long>(k) : 0) +
                exponent_length;
  if (length > w) return asterisks(out, w);
  out.append(static_cast<std::size_t>(w - length), ' ');
  if (sign) out.push_back(sign);
  for (long j = 0; j < before; ++j) out.push_back(digit_at(f, j));
  out.push_back('.');
  if (k < 0) out.append(static_cast<std::size_t>(-static_cast<long>(k)), '0');
  for (long j = before; j < places; ++j) out.push_back(digit_at(f, j));
  if (with_letter) out.push_back(letter);
  out.push_back(exponent < 0 ? '-' : '+');
  long shown = with_letter ? e : 3;
  char digits[3] = {static_cast<char>('0' + magnitude / 100), static_cast<char>('0' + magnitude / 10 % 10),
                    static_cast<char>('0' + magnitude % 10)};
  if (shown > 3) out.append(static_cast<std::size_t>(shown - 3), '0');
  for (long j = std::max(0L, 3 - shown); j < 3; ++j) out.push_back(digits[j]);
}

void edit_general(std::string& out, DecimalForm f, bool negative, int limit, std::int32_t w, std::int32_t d,
                  std::int32_t e, std::int32_t k, bool plus) {
  // The form is chosen on the exponent before rounding; the fixed form ignores the scale factor.
  if (f.x < 0 || f.x > d) return edit_exponent(out, f, negative, limit, w, d, e, k, 'E', plus);
  long after = static_cast<long>(d) - f.x;
  // After a carry the same number of digits shows one place fewer after the point.
  if (round_digits(f, std::min<long>(d, limit))) after = std::max(0L, after - 1);
  fixed_layout(out, f, real_sign(negative, f.count > 0, plus), after, static_cast<long>(e) + 2, w);
}

}  // namespace

void edit_integer_output(std::string& out, std::int32_t value, std::int32_t w, std::int32_t m, bool plus) {
  if (w <= 0) return;
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char digits[12];
  int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (magnitude == 0 && m == 0) {
    out.append(static_cast<std::size_t>(w), ' ');
    return;
  }
  long shown = std::max<long>(count, m);
  bool sign = value < 0 || plus;
  long length = shown + (sign ? 1 : 0);
  if (length > w) return asterisks(out, w);
  out.append(static_cast<std::size_t>(w - length), ' ');
  if (sign) out.push_back(value < 0 ? '-' : '+');
  out.append(static_cast<std::size_t>(shown - count), '0');
  out.append(digits, static_cast<std::size_t>(count));
}

void edit_real_output(std::string& out, double value, bool real32, RealForm form, std::int32_t w,
                      std::int32_t d, std::int32_t e, std::int32_t scale, bool plus) {
  if (w <= 0) return;
  if (!std::isfinite(value)) return asterisks(out, w);
  DecimalForm f = real32 ? decimal_form_real32(static_cast<float>(std::fabs(value))) : decimal_form(std::fabs(value));
  bool negative = std::signbit(value);
  int limit = real32 ? 7 : 16;
  switch (form) {
    case RealForm::Fixed: return edit_fixed(out, f, negative, limit, w, d, scale, plus);
    case RealForm::Exponent: return edit_exponent(out, f, negative, limit, w, d, e, scale, 'E', plus);
    case RealForm::DoubleExponent: return edit_exponent(out, f, negative, limit, w, d, 2, scale, 'D', plus);
    case RealForm::General: return edit_general(out, f, negative, limit, w, d, e, scale, plus);
  }
}

void edit_chars_output(std::string& out, std::string_view value, std::int32_t w) {
  std::size_t width = w < 0 ? value.size() : static_cast<std::size_t>(w);
  if (width <= value.size()) {
    out.append(value.substr(0, width));
  } else {
    out.append(width - value.size(), ' ');
    out.append(value);
  }
}

}  // namespace kestrun
