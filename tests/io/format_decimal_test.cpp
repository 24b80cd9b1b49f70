// The fast decimal form of 32-bit values gives the same digits and exponent as the general
// conversion, over a wide sample of bit patterns and at the values where rounding is closest.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/format_decimal.h"

namespace kestrun {
namespace {

std::string shown(const DecimalForm& f) { return std::to_string(f.digits) + " x=" + std::to_string(f.x); }

void expect_same(float value) {
  EXPECT_EQ(shown(decimal_form_real32(value)), shown(decimal_form(static_cast<double>(value)))) << value;
}

TEST(FormatDecimal, Real32FormMatchesTheGeneralConversion) {
  // Every 4099th positive finite bit pattern, subnormals included.
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 4099) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    expect_same(value);
  }
  // Powers of ten and their neighbours, where the exponent estimate and the carry are at stake.
  for (int e = -45; e <= 38; ++e) {
    float ten = static_cast<float>(std::pow(10.0, e));
    for (float v : {ten, std::nextafter(ten, 0.0f), std::nextafter(ten, FLT_MAX)}) {
      if (v > 0 && std::isfinite(v)) expect_same(v);
    }
  }
  for (float v : {FLT_MIN, FLT_MAX, FLT_TRUE_MIN, 0.1f, 0.5f, 1.0f, 999.96f, 123456789.0f, 16777216.0f,
                  1.0e16f, 9.999999e15f}) {
    expect_same(v);
  }
  EXPECT_EQ(decimal_form_real32(0.0f).digits, 0u);
  EXPECT_EQ(decimal_form_real32(0.0f).x, 0);
}

}  // namespace
}  // namespace kestrun
