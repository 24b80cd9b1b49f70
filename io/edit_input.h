// Input editing: the characters of one field in, a value out. Errors are thrown as EditError.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace kestrun {

// `pos` moved n positions right. Positions past the end of a record are kept (every field there
// is empty), but held at a far limit so that no count of skips can wrap a position around.
inline std::size_t advance_position(std::size_t pos, std::int32_t n) {
  constexpr std::size_t kFarPosition = std::numeric_limits<std::size_t>::max() / 4;
  std::size_t step = n > 0 ? static_cast<std::size_t>(n) : 0;
  pos = std::min(pos, kFarPosition);
  return step > kFarPosition - pos ? kFarPosition : pos + step;
}

// The field of a numeric descriptor that starts at `pos` of the record: at most w characters,
// ending early at a comma, which is consumed, or at the end of the record. Advances `pos` past
// the field (beyond the record's end when the record ends within it, so that every further
// field on the record is empty).
// Whether a comma stands among the characters of `field`, looked for a word at a time: a field
// of four characters or more is covered by words of eight or four that may overlap.
inline bool holds_comma(std::string_view field) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  auto has_comma = [](std::uint64_t word, std::uint64_t ones) {
    std::uint64_t x = word ^ (ones * ',');  // a zero byte where a comma stands
    return ((x - ones) & ~x & (ones << 7)) != 0;
  };
  const char* p = field.data();
  std::size_t n = field.size();
  if (n >= 8) {
    std::uint64_t word;
    bool any = false;
    for (std::size_t k = 0; k + 8 <= n; k += 8) {
      std::memcpy(&word, p + k, 8);
      any |= has_comma(word, kOnes);
    }
    std::memcpy(&word, p + n - 8, 8);
    return any || has_comma(word, kOnes);
  }
  if (n >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return has_comma(first, kOnes & 0xFFFFFFFFu) || has_comma(last, kOnes & 0xFFFFFFFFu);
  }
  for (std::size_t k = 0; k < n; ++k)
    if (p[k] == ',') return true;
  return false;
}

inline std::string_view take_numeric_field(std::string_view record, std::size_t& pos, std::int32_t w) {
  std::size_t start = std::min(pos, record.size());
  std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
  std::string_view field = record.substr(start, width);
  std::size_t comma = holds_comma(field) ? field.find(',') : std::string_view::npos;
  if (comma != std::string_view::npos) {
    pos = start + comma + 1;
    return field.substr(0, comma);
  }
  pos = advance_position(pos, w);
  return field;
}

// The field of an A descriptor: w characters, or fewer where the record ends. Commas are data.
std::string_view take_chars_field(std::string_view record, std::size_t& pos, std::int32_t w);

// Past the decimal digits from p on (before end), each taken into `value` as its next digit.
inline const char* read_digits(const char* p, const char* end, std::uint64_t& value) {
  std::uint64_t v = value;
  for (; p < end; ++p) {
    unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (digit > 9) break;  // below '0' the difference wraps round to a large number
    v = v * 10 + digit;
  }
  value = v;
  return p;
}

// Iw: optional sign, decimal digits, or base#digits. blank_zero is the BZ mode.
std::int32_t edit_integer_general(std::string_view field, bool blank_zero);

// The same; the usual field (blanks, an optional sign and at most 10 decimal digits of a value
// that fits) is read here by a plain loop, any other by edit_integer_general.
inline std::int32_t edit_integer_input(std::string_view field, bool blank_zero) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && *p == ' ') ++p;
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* first = p;
  std::uint64_t magnitude = 0;
  p = read_digits(p, end, magnitude);
  if (p != end || p - first > 10 || magnitude > 2147483647u) [[unlikely]]
    return edit_integer_general(field, blank_zero);
  auto value = static_cast<std::int32_t>(magnitude);
  return negative ? -value : value;
}

// A real field reduced to its significant digits: the value is digits times 10 to the exp10.
struct RealDigits {
  bool negative = false;
  int count = 0;               // significant digits; only the first 18 count
  std::uint64_t mantissa = 0;  // those digits as an integer (below 10^18)
  long long exp10 = 0;
};

// The usual field: blanks, an optional sign, digits with at most one point and no blank or
// exponent among them, at most 18 significant digits. Returns false for any other field, which
// scan_real then reads.
inline bool scan_plain_real(std::string_view field, std::int32_t d, std::int32_t scale, RealDigits& r) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p < end && (*p == '+' || *p == '-')) r.negative = *p++ == '-';
  while (p < end && *p == '0') ++p;
  const char* first = p;
  std::uint64_t mantissa = 0;
  p = read_digits(p, end, mantissa);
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
    p = read_digits(p, end, mantissa);
    count += p - first;
    exp10 = -(p - fraction);  // every place after the point
  }
  if (p != end || count > 18) return false;
  r.count = static_cast<int>(count);
  r.mantissa = mantissa;
  r.exp10 = exp10 - scale;
  return true;
}

// Any real field, read in one pass: the mantissa's digits as an integer, then an exponent
// introduced by a letter or by a sign alone.
RealDigits scan_real(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero);

// Powers of ten that are exact in a float (up to 10^10) and in a double (up to 10^22).
inline constexpr float kFloatTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double kDoubleTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value nearest to the digits for T (float or double). A magnitude above T's largest finite
// value is an error; one too small for T becomes the nearest value of T, zero included.
//
// Where the digits as an integer and the power of ten are both exact in T, one multiplication or
// division gives the nearest value, as the machine rounds every operation to nearest (the digits
// of an ordinary field, up to 7 of them for a 32-bit value); other fields go through the general
// conversion of the standard library.
float convert_real32_general(const RealDigits& r);
double convert_real64_general(const RealDigits& r);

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
  if constexpr (single) return convert_real32_general(r);
  else return convert_real64_general(r);
}

// Fw.d, Ew.d, Dw.d, Gw.d, all alike: d is the number of implied decimals of a field without a
// point, scale the scale factor k (applied only when the field has no exponent).
inline float edit_real32_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  RealDigits r;
  if (!scan_plain_real(field, d, scale, r)) [[unlikely]] r = scan_real(field, d, scale, blank_zero);
  return convert_real<float>(r);
}
inline double edit_real64_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero) {
  RealDigits r;
  if (!scan_plain_real(field, d, scale, r)) [[unlikely]] r = scan_real(field, d, scale, blank_zero);
  return convert_real<double>(r);
}

// Aw into `length` characters at `dest`: the rightmost characters of a longer field; a shorter
// field fills the front and the rest is blanks.
void edit_chars_input(std::string_view field, char* dest, std::size_t length);

}  // namespace kestrun
