// Input editing of integers, reals and characters.
//
// Blanks and tab characters are ignored in the BN mode; in the BZ mode they are zeros, except
// before the first character that is not a blank and right after an exponent letter.
//
// Choices of this implementation for input the notation leaves open:
// - A sign may stand only at the start of an integer field; in the base#digits form it stands
//   before the base, and "#digits" alone is base 16. A base form with no digits is 0.
// - A real's exponent, by a letter or by a sign alone, must follow at least a digit or a point.
// - A field that gives no significant digit reads as +0.
#include "io/edit_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "io/format.h"

namespace kestrun {

namespace {

constexpr int kIntegerTooLarge = 6100;
constexpr int kIntegerBadCharacter = 6101;
constexpr int kRealSecondPoint = 6102;
constexpr int kRealBadCharacter = 6103;
constexpr int kRealOutOfRange = 6104;
constexpr int kSecondBaseMark = 6302;
constexpr int kBadBase = 6303;

constexpr std::uint64_t kLimit = 2147483648u;  // the smallest integer magnitude that does not fit

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value of a digit or letter of a based integer (letters A to Z are 10 to 35), or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Reads any field in one pass: the mantissa's digits as an integer, then an exponent introduced
// by a letter or by a sign alone. Kept out of line, so that the usual field is read by a short
// path.
RealDigits scan_real(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  RealDigits r;
  int count = 0;
  std::uint64_t mantissa = 0;
  long long exp10 = 0;
  const char* p = field.data();
  const char* const end = p + field.size();
  // Blanks before the first character that is not a blank are ignored in either mode.
  while (p < end && is_blank(*p)) ++p;
  if (p < end && (*p == '+' || *p == '-')) r.negative = *p++ == '-';
  bool any_digit = false;  // a digit of the mantissa
  bool point = false;
  for (; p < end; ++p) {
    char c = *p;
    if (is_blank(c)) {
      if (!blank_zero) continue;
      c = '0';
    }
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (count == 0 && c == '0') {
        if (point) --exp10;  // a leading zero after the point
      } else if (count < 18) {
        ++count;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (point) --exp10;
      } else if (!point) {
        ++exp10;  // a digit beyond the 18th before the point still counts as a place
      }
    } else if (c == '.') {
      if (point) throw EditError{any_digit ? kRealBadCharacter : kRealSecondPoint};
      point = true;
    } else {
      break;
    }
  }
  if (!point) exp10 -= d;
  r.count = count;
  r.mantissa = mantissa;
  if (p == end) {
    r.exp10 = exp10 - scale;
    return r;
  }
  // The exponent: a letter and an optional sign, or a sign alone, then digits. Blanks right after
  // the letter are ignored in either mode.
  if (!any_digit && !point) throw EditError{kRealBadCharacter};
  char c = *p++;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    while (p < end && is_blank(*p)) ++p;
    if (p < end && (*p == '+' || *p == '-')) c = *p++;
  } else if (c != '+' && c != '-') {
    throw EditError{kRealBadCharacter};
  }
  bool exponent_negative = c == '-';
  bool exponent_digit = false;
  long long exponent_value = 0;
  for (; p < end; ++p) {
    char e = *p;
    if (is_blank(e)) {
      if (!blank_zero) continue;
      e = '0';
    }
    if (e < '0' || e > '9') throw EditError{kRealBadCharacter};
    exponent_digit = true;
    exponent_value = std::min(exponent_value * 10 + (e - '0'), 1000000LL);
  }
  if (!exponent_digit) throw EditError{kRealBadCharacter};
  r.exp10 = exp10 + (exponent_negative ? -exponent_value : exponent_value);
  return r;
}

namespace {

// The conversion of convert_real for any digits, kept out of line.
template <class T>
T convert_real_general(const RealDigits& r) {
  T zero = r.negative ? -T(0) : T(0);
  long long order = r.count + r.exp10;  // the value lies in [10^(order-1), 10^order)
  if (order > 400) throw EditError{kRealOutOfRange};
  if (order < -400) return zero;
  char text[48];
  char* p = text;
  if (r.negative) *p++ = '-';
  p = std::to_chars(p, text + sizeof text - 24, r.mantissa).ptr;  // at most 18 digits
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, r.exp10).ptr;
  T value;
  auto result = std::from_chars(text, p, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (order > 0) throw EditError{kRealOutOfRange};
    return zero;
  }
  if (std::isinf(value)) throw EditError{kRealOutOfRange};
  if (std::fabs(value) == std::numeric_limits<T>::max()) {
    // The nearest value is the largest one; the field is still out of range when it lies above it.
    using Wider = std::conditional_t<std::is_same_v<T, float>, double, long double>;
    Wider wide;
    std::from_chars(text, p, wide);
    if (std::fabs(wide) > static_cast<Wider>(std::numeric_limits<T>::max())) throw EditError{kRealOutOfRange};
  }
  return value;
}

}  // namespace

float convert_real32_general(const RealDigits& r) { return convert_real_general<float>(r); }
double convert_real64_general(const RealDigits& r) { return convert_real_general<double>(r); }



std::string_view take_chars_field(std::string_view record, std::size_t& pos, std::int32_t w) {
  std::size_t start = std::min(pos, record.size());
  std::string_view field = record.substr(start, w > 0 ? static_cast<std::size_t>(w) : 0);
  pos = advance_position(pos, w);
  return field;
}

std::int32_t edit_integer_general(std::string_view field, bool blank_zero) {
  bool seen = false;
  bool negative = false;
  bool based = false;
  bool any_digit = false;
  int base = 10;
  std::uint64_t magnitude = 0;  // held at kLimit once it reaches it
  for (char c : field) {
    if (is_blank(c)) {
      if (!blank_zero || !seen) continue;
      c = '0';
    }
    if (!seen) {
      seen = true;
      if (c == '+' || c == '-') {
        negative = c == '-';
        continue;
      }
    }
    if (c == '#') {
      if (based) throw EditError{kSecondBaseMark};
      std::uint64_t given = any_digit ? magnitude : 16;
      if (given < 2 || given > 36) throw EditError{kBadBase};
      base = static_cast<int>(given);
      based = true;
      magnitude = 0;
      continue;
    }
    int value = digit_value(c);
    if (value < 0 || value >= base) throw EditError{kIntegerBadCharacter};
    any_digit = true;
    magnitude = std::min<std::uint64_t>(magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(value), kLimit);
  }
  if (magnitude >= kLimit) throw EditError{kIntegerTooLarge};
  auto value = static_cast<std::int32_t>(magnitude);
  return negative ? -value : value;
}

void edit_chars_input(std::string_view field, char* dest, std::size_t length) {
  std::string_view taken = field.size() > length ? field.substr(field.size() - length) : field;
  std::copy(taken.begin(), taken.end(), dest);
  std::fill(dest + taken.size(), dest + length, ' ');
}

}  // namespace kestrun
