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

// A real field reduced to its significant digits: the value is digits times 10 to the exp10.
struct RealDigits {
  bool negative = false;
  int count = 0;               // significant digits; only the first 18 count
  std::uint64_t mantissa = 0;  // those digits as an integer (below 10^18)
  long long exp10 = 0;
};

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The usual field: blanks, an optional sign, digits with at most one point and no blank or
// exponent among them, at most 18 significant digits. Returns false for any other field, which
// the general scan then reads.
bool scan_plain_real(std::string_view field, std::int32_t d, std::int32_t scale, RealDigits& r) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && is_blank(*p)) ++p;
  if (p < end && (*p == '+' || *p == '-')) r.negative = *p++ == '-';
  while (p < end && *p == '0') ++p;
  const char* first = p;
  std::uint64_t mantissa = 0;
  while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  long long count = p - first;  // significant digits before the point
  long long exp10 = -static_cast<long long>(d);
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    if (count == 0) {
      while (p < end && *p == '0') ++p;  // leading zeros after the point
      first = p;
    } else {
      first = fraction;
    }
    while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
    count += p - first;
    exp10 = -(p - fraction);  // every place after the point
  }
  if (p != end || count > 18) return false;
  r.count = static_cast<int>(count);
  r.mantissa = mantissa;
  r.exp10 = exp10 - scale;
  return true;
}

// Reads any field in one pass: the mantissa's digits as an integer, then an exponent introduced
// by a letter or by a sign alone. Kept out of line, so that the usual field is read by a short
// path.
[[gnu::noinline]] RealDigits scan_real(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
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

// Powers of ten that are exact in a float (up to 10^10) and in a double (up to 10^22).
constexpr float kFloatTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double kDoubleTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value nearest to the digits for T (float or double). A magnitude above T's largest finite
// value is an error; one too small for T becomes the nearest value of T, zero included.
//
// Where the digits as an integer and the power of ten are both exact in T, one multiplication or
// division gives the nearest value, as the machine rounds every operation to nearest (the digits
// of an ordinary field, up to 7 of them for a 32-bit value); other fields go through the general
// conversion of the standard library.
template <class T>
T convert_real_general(const RealDigits& r);

template <class T>
T convert_real(const RealDigits& r) {
  if (r.count == 0) return T(0);
  constexpr bool single = std::is_same_v<T, float>;
  constexpr std::uint64_t kExactMantissa = single ? (1u << 24) : (1ull << 53);
  constexpr long long kExactPower = single ? 10 : 22;
  if (r.mantissa <= kExactMantissa && r.exp10 >= -kExactPower && r.exp10 <= kExactPower) {
    std::size_t power = static_cast<std::size_t>(r.exp10 < 0 ? -r.exp10 : r.exp10);
    T tens;
    if constexpr (single) tens = kFloatTens[power];
    else tens = kDoubleTens[power];
    T value = static_cast<T>(r.mantissa);
    value = r.exp10 < 0 ? value / tens : value * tens;
    return r.negative ? -value : value;
  }
  return convert_real_general<T>(r);
}

// The general conversion of convert_real, kept out of line.
template <class T>
[[gnu::noinline]] T convert_real_general(const RealDigits& r) {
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

std::string_view take_chars_field(std::string_view record, std::size_t& pos, std::int32_t w) {
  std::size_t start = std::min(pos, record.size());
  std::string_view field = record.substr(start, w > 0 ? static_cast<std::size_t>(w) : 0);
  pos = advance_position(pos, w);
  return field;
}

namespace {

// Any integer field, by the general loop; kept out of line, so that the usual field is read by a
// short path.
[[gnu::noinline]] std::int32_t edit_integer_general(std::string_view field, bool blank_zero) {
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

}  // namespace

std::int32_t edit_integer_input(std::string_view field, bool blank_zero) {
  {
    // The usual field: blanks, an optional sign and at most 10 decimal digits, read by a plain
    // loop; any other field is read by the general loop.
    const char* p = field.data();
    const char* const end = p + field.size();
    while (p < end && *p == ' ') ++p;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* first = p;
    std::uint64_t magnitude = 0;
    while (p < end && is_digit(*p)) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p++ - '0');
    if (p == end && p - first <= 10) {
      if (magnitude >= kLimit) throw EditError{kIntegerTooLarge};
      auto value = static_cast<std::int32_t>(magnitude);
      return negative ? -value : value;
    }
  }
  return edit_integer_general(field, blank_zero);
}

float edit_real32_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  RealDigits r;
  if (!scan_plain_real(field, d, scale, r)) r = scan_real(field, d, scale, blank_zero);
  return convert_real<float>(r);
}

double edit_real64_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  RealDigits r;
  if (!scan_plain_real(field, d, scale, r)) r = scan_real(field, d, scale, blank_zero);
  return convert_real<double>(r);
}

void edit_chars_input(std::string_view field, char* dest, std::size_t length) {
  std::string_view taken = field.size() > length ? field.substr(field.size() - length) : field;
  std::copy(taken.begin(), taken.end(), dest);
  std::fill(dest + taken.size(), dest + length, ' ');
}

}  // namespace kestrun
