// Input editing: the characters of one field in, a value out. Errors are thrown as EditError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrun {

// `pos` moved n positions right. Positions past the end of a record are kept (every field there
// is empty), but held at a far limit so that no count of skips can wrap a position around.
std::size_t advance_position(std::size_t pos, std::int32_t n);

// The field of a numeric descriptor that starts at `pos` of the record: at most w characters,
// ending early at a comma, which is consumed, or at the end of the record. Advances `pos` past
// the field (beyond the record's end when the record ends within it, so that every further
// field on the record is empty).
std::string_view take_numeric_field(std::string_view record, std::size_t& pos, std::int32_t w);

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
