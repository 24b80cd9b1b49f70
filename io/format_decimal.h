// The decimal form of a real value for output editing: its magnitude as 0.d1d2...dn times 10 to
// the x, d1 not zero, with at most 16 significant digits correctly rounded from the binary value
// (ties to even). Zero has no digits and x = 0.
#pragma once

namespace kestrun {

struct DecimalForm {
  char digit[17];
  int count = 0;  // significant digits, without trailing zeros
  int x = 0;
};

// Any finite magnitude (not negative), by the general conversion of the standard library.
DecimalForm decimal_form(double magnitude);

// The magnitude of a 32-bit value, the same digits as decimal_form gives, formed with integer
// arithmetic where the exact value fits in 128 bits (every value a listing prints but the
// smallest and the largest), which is several times faster.
DecimalForm decimal_form_real32(float magnitude);

}  // namespace kestrun
