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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value of a digit or letter of a based integer (letters A to Z are 10 to 35), or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// A real field reduced to its significant digits: the value is digits times 10 to the exp10.
struct RealDigits {
  bool negative = false;
  char digits[18];  // only the first 18 significant digits count
  int count = 0;
  long long exp10 = 0;
};

RealDigits scan_real(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  enum class Part { Mantissa, ExponentStart, ExponentDigits } part = Part::Mantissa;
  RealDigits r;
  bool seen = false;          // a character that is not a blank has been met
  bool any_digit = false;     // a digit of the mantissa
  bool point = false;
  bool exponent = false;
  bool exponent_negative = false;
  bool exponent_digit = false;
  bool after_letter = false;  // right after the exponent letter, where BZ blanks are ignored
  long long exponent_value = 0;
  for (char c : field) {
    if (is_blank(c)) {
      if (!blank_zero || !seen || after_letter) continue;
      c = '0';
    }
    switch (part) {
      case Part::Mantissa:
        if (!seen && (c == '+' || c == '-')) {
          seen = true;
          r.negative = c == '-';
          continue;
        }
        seen = true;
        if (c >= '0' && c <= '9') {
          any_digit = true;
          if (r.count == 0 && c == '0') {
            if (point) --r.exp10;  // a leading zero after the point
          } else if (r.count < 18) {
            r.digits[r.count++] = c;
            if (point) --r.exp10;
          } else if (!point) {
            ++r.exp10;  // a digit beyond the 18th before the point still counts as a place
          }
        } else if (c == '.') {
          if (point) throw EditError{any_digit ? kRealBadCharacter : kRealSecondPoint};
          point = true;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
          if (!any_digit && !point) throw EditError{kRealBadCharacter};
          exponent = true;
          after_letter = true;
          part = Part::ExponentStart;
        } else if (c == '+' || c == '-') {
          if (!any_digit && !point) throw EditError{kRealBadCharacter};
          exponent = true;
          exponent_negative = c == '-';
          part = Part::ExponentDigits;
        } else {
          throw EditError{kRealBadCharacter};
        }
        break;
      case Part::ExponentStart:
        after_letter = false;
        part = Part::ExponentDigits;
        if (c == '+' || c == '-') {
          exponent_negative = c == '-';
          break;
        }
        [[fallthrough]];
      case Part::ExponentDigits:
        if (c < '0' || c > '9') throw EditError{kRealBadCharacter};
        exponent_digit = true;
        exponent_value = std::min(exponent_value * 10 + (c - '0'), 1000000LL);
        break;
    }
  }
  if (exponent && !exponent_digit) throw EditError{kRealBadCharacter};
  if (!point) r.exp10 -= d;
  if (exponent) {
    r.exp10 += exponent_negative ? -exponent_value : exponent_value;
  } else {
    r.exp10 -= scale;
  }
  return r;
}

// The value nearest to the digits for T (float or double). A magnitude above T's largest finite
// value is an error; one too small for T becomes the nearest value of T, zero included.
template <class T>
T convert_real(const RealDigits& r) {
  if (r.count == 0) return T(0);
  T zero = r.negative ? -T(0) : T(0);
  long long order = r.count + r.exp10;  // the value lies in [10^(order-1), 10^order)
  if (order > 400) throw EditError{kRealOutOfRange};
  if (order < -400) return zero;
  char text[48];
  char* p = text;
  if (r.negative) *p++ = '-';
  p = std::copy(r.digits, r.digits + r.count, p);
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

std::size_t advance_position(std::size_t pos, std::int32_t n) {
  constexpr std::size_t kFarPosition = std::numeric_limits<std::size_t>::max() / 4;
  std::size_t step = n > 0 ? static_cast<std::size_t>(n) : 0;
  pos = std::min(pos, kFarPosition);
  return step > kFarPosition - pos ? kFarPosition : pos + step;
}

std::string_view take_numeric_field(std::string_view record, std::size_t& pos, std::int32_t w) {
  std::size_t start = std::min(pos, record.size());
  std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
  std::string_view field = record.substr(start, width);
  std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) {
    pos = start + comma + 1;
    return field.substr(0, comma);
  }
  pos = advance_position(pos, w);
  return field;
}

std::string_view take_chars_field(std::string_view record, std::size_t& pos, std::int32_t w) {
  std::size_t start = std::min(pos, record.size());
  std::string_view field = record.substr(start, w > 0 ? static_cast<std::size_t>(w) : 0);
  pos = advance_position(pos, w);
  return field;
}

std::int32_t edit_integer_input(std::string_view field, bool blank_zero) {
  constexpr std::uint64_t kLimit = 2147483648u;  // the smallest magnitude that does not fit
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

float edit_real32_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  return convert_real<float>(scan_real(field, d, scale, blank_zero));
}

double edit_real64_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  return convert_real<double>(scan_real(field, d, scale, blank_zero));
}

void edit_chars_input(std::string_view field, char* dest, std::size_t length) {
  std::string_view taken = field.size() > length ? field.substr(field.size() - length) : field;
  std::copy(taken.begin(), taken.end(), dest);
  std::fill(dest + taken.size(), dest + length, ' ');
}

}  // namespace kestrun
