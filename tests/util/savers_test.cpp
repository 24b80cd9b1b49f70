// Saved layer records and cell-by-cell budget records, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "util/util.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr std::int32_t kList = 4;

class Savers : public RunFixture {};

std::string values_image(int first, int last) {
  std::string s;
  for (int v = first; v <= last; ++v) s += le32(static_cast<float>(v));
  return s;
}

TEST_F(Savers, OneLayerOfThreeColumnsAndTwoRowsIs74Bytes) {
  Storage s(6);
  for (int v = 1; v <= 6; ++v) s.reals().set(v, static_cast<float>(v));
  EXPECT_EQ(run({"heads"}, [&] {
              util_save_layer(s.reals(), "            HEAD", 2, 1, 10.5f, 20.25f, 3, 2, 3, 30);
            }),
            -1);
  const std::string header = le32(2) + le32(1) + le32(10.5f) + le32(20.25f) + "            HEAD" + le32(3) + le32(2) + le32(3);
  const std::string expected = byte(0x4B) + byte(0x2C) + header + byte(0x2C) + byte(0x18) + values_image(1, 6) + byte(0x18) + byte(0x82);
  EXPECT_EQ(expected.size(), 74u);
  EXPECT_EQ(bytes("heads"), expected);
}

// Two layers saved on one unit share the file mark and the end mark; a layer with no values has
// an empty data record.
TEST_F(Savers, LayersOnOneUnitAndAnEmptyLayer) {
  Storage s(2);
  s.reals().set(1, 1.0f);
  s.reals().set(2, 2.0f);
  EXPECT_EQ(run({"saves"}, [&] {
              util_save_layer(s.reals(), "            HEAD", 1, 1, 1.0f, 1.0f, 2, 1, 1, 31);
              util_save_layer(s.reals(), "        DRAWDOWN", 1, 1, 1.0f, 1.0f, 2, 0, 1, 31);
            }),
            -1);
  const std::string h1 = le32(1) + le32(1) + le32(1.0f) + le32(1.0f) + "            HEAD" + le32(2) + le32(1) + le32(1);
  const std::string h2 = le32(1) + le32(1) + le32(1.0f) + le32(1.0f) + "        DRAWDOWN" + le32(2) + le32(0) + le32(1);
  EXPECT_EQ(bytes("saves"), byte(0x4B) + byte(44) + h1 + byte(44) + byte(8) + values_image(1, 2) + byte(8) +
                                    byte(44) + h2 + byte(44) + byte(0) + byte(0) + byte(0x82));
}

// A 10 x 10 x 1 budget record: the announcement on the listing, the 36-byte header, and 400 data
// bytes in three full continued blocks and one of 16 bytes.
TEST_F(Savers, BudgetRecordOfTenByTenByOne) {
  Storage s(100);
  for (int v = 1; v <= 100; ++v) s.reals().set(v, static_cast<float>(v));
  EXPECT_EQ(run({"listing", "budget"}, [&] {
              util_save_budget(2, 1, "   CONSTANT HEAD", 50, s.reals(), 10, 10, 1, kList);
            }),
            -1);
  EXPECT_EQ(bytes("listing"),
            records({" \"   CONSTANT HEAD\" BUDGET VALUES WILL BE SAVED ON UNIT 50 AT END OF TIME STEP  2, STRESS PERIOD  1"}));
  std::string expected = byte(0x4B) + byte(0x24) + le32(2) + le32(1) + "   CONSTANT HEAD" + le32(10) + le32(10) + le32(1) + byte(0x24);
  for (int b = 0; b < 3; ++b) expected += byte(0x81) + values_image(32 * b + 1, 32 * b + 32) + byte(0x81);
  expected += byte(0x10) + values_image(97, 100) + byte(0x10) + byte(0x82);
  EXPECT_EQ(bytes("budget"), expected);
}

}  // namespace
}  // namespace kestrun
