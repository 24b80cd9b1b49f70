// Output editing: one value and its descriptor's numbers in, the characters of its field out.
//
// Each function appends exactly w characters to `out` (nothing when w is 0 or less), so that the
// record writer can build a record in one buffer without any allocation per field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrun {

// Iw.m: at least m digits, a minus sign when negative, a plus sign in the plus-sign mode,
// right-justified; w asterisks when too long. A zero under m = 0 is a blank field.
void edit_integer_output(std::string& out, std::int32_t value, std::int32_t w, std::int32_t m, bool plus);

enum class RealForm : std::uint8_t {
  Fixed,           // Fw.d
  Exponent,        // Ew.dEe
  DoubleExponent,  // Dw.d: the exponent form with the letter D
  General,         // Gw.dEe: fixed or exponent form, chosen by the value's decimal exponent
};

// One real value. `real32` is true for a 32-bit value (widened to 64 bits by the caller), which
// shows at most 7 significant digits; a 64-bit value shows at most 16. `scale` is the scale
// factor k of kP. NaN and infinity give w asterisks.
void edit_real_output(std::string& out, double value, bool real32, RealForm form, std::int32_t w,
                      std::int32_t d, std::int32_t e, std::int32_t scale, bool plus);

// Aw: w < 0 means the item's length. A shorter w writes the leftmost w characters, a longer one
// w - length blanks and then the item.
void edit_chars_output(std::string& out, std::string_view value, std::int32_t w);

}  // namespace kestrun
