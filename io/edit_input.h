// Input editing: the characters of one field in, a value out. Errors are thrown as EditError.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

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
inline std::string_view take_numeric_field(std::string_view record, std::size_t& pos, std::int32_t w) {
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

// The field of an A descriptor: w characters, or fewer where the record ends. Commas are data.
std::string_view take_chars_field(std::string_view record, std::size_t& pos, std::int32_t w);

// Iw: optional sign, decimal digits, or base#digits. blank_zero is the BZ mode.
std::int32_t edit_integer_input(std::string_view field, bool blank_zero);

// Fw.d, Ew.d, Dw.d, Gw.d, all alike: d is the number of implied decimals of a field without a
// point, scale the scale factor k (applied only when the field has no exponent).
float edit_real32_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero);
double edit_real64_input(std::string_view field, std::int32_t d, std::int32_t scale, bool blank_zero);

// Aw into `length` characters at `dest`: the rightmost characters of a longer field; a shorter
// field fills the front and the rest is blanks.
void edit_chars_input(std::string_view field, char* dest, std::size_t length);

}  // namespace kestrun
