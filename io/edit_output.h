// Output editing: one value and its descriptor's numbers in, the characters of its field out.
//
// Each function writes exactly w characters at `out` (nothing when w is 0 or less) and returns the
// end of what it wrote, so that the record writer edits every field straight into its record
// buffer. The caller provides room for w characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrun {

// Iw.m: at least m digits, a minus sign when negative, a plus sign in the plus-sign mode,
// right-justified; w asterisks when too long. A zero under m = 0 is a blank field.
char* edit_integer_output(char* out, std::int32_t value, std::int32_t w, std::int32_t m, bool plus);

enum class RealForm : std::uint8_t {
  Fixed,           // Fw.d
  Exponent,        // Ew.dEe
  DoubleExponent,  // Dw.d: the exponent form with the letter D
  General,         // Gw.dEe: fixed or exponent form, chosen by the value's decimal exponent
};

// One real value: a 32-bit value shows at most 7 significant digits, a 64-bit value at most 16.
// `scale` is the scale factor k of kP. NaN and infinity give w asterisks.
char* edit_real_output(char* out, float value, RealForm form, std::int32_t w, std::int32_t d, std::int32_t e,
                       std::int32_t scale, bool plus);
char* edit_real_output(char* out, double value, RealForm form, std::int32_t w, std::int32_t d, std::int32_t e,
                       std::int32_t scale, bool plus);

// Aw with w given as `width` (the item's length when the descriptor has no w): a shorter width
// writes the leftmost characters, a longer one width - length blanks and then the item.
char* edit_chars_output(char* out, std::string_view value, std::size_t width);

}  // namespace kestrun
