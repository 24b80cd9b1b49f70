/*
 * Keeps the heading parameters and row format texts of the print layouts in one constant table and
 * turns them into parsed formats on the first lookup. Both lookups map a print code to a row
 * number, replacing codes out of range, and then go through one shared static table. They return
 * references into that table, so a caller may hold a layout without copying it.
 */
#include "util/layouts.h"

#include <array>
#include <vector>

namespace kestrun {
namespace {

struct LayoutText {
  std::int32_t PERLINE;
  std::int32_t CELLWIDTH;
  std::int32_t LEADCELLS;
  // Null marks an integer layout, for which the constructor parses the wrapped text alone.
  const char* strip;
  const char* wrapped;
};

// Rows 0 to 11: real layouts 1 to 12. Rows 12 to 17: integer layouts 0 to 5.
// Real layouts: CELLWIDTH = 129 / PERLINE, LEADCELLS = 3 when PERLINE > 12, else 0.
// Integer layouts c = 1 to 5: PERLINE = ((125 / (c + 1)) / 5) * 5, CELLWIDTH = c + 1, LEADCELLS 4.
constexpr std::array<LayoutText, 18> kLayoutTexts = {{
    {11, 11, 0, "('0',I3,2X,1P,G10.3,10(1X,G10.3))", "('0',I3,2X,1P,G10.3,10(1X,G10.3),/,(5X,11(1X,G10.3)))"},
    {9, 14, 0, "('0',I3,2X,1P,G13.6,8(1X,G13.6))", "('0',I3,2X,1P,G13.6,8(1X,G13.6),/,(5X,9(1X,G13.6)))"},
    {15, 8, 3, "('0',I3,1X,15(1X,F7.1))", "('0',I3,1X,15(1X,F7.1),/,(5X,15(1X,F7.1)))"},
    {15, 8, 3, "('0',I3,1X,15(1X,F7.2))", "('0',I3,1X,15(1X,F7.2),/,(5X,15(1X,F7.2)))"},
    {15, 8, 3, "('0',I3,1X,15(1X,F7.3))", "('0',I3,1X,15(1X,F7.3),/,(5X,15(1X,F7.3)))"},
    {15, 8, 3, "('0',I3,1X,15(1X,F7.4))", "('0',I3,1X,15(1X,F7.4),/,(5X,15(1X,F7.4)))"},
    {20, 6, 3, "('0',I3,1X,20(1X,F5.0))", "('0',I3,1X,20(1X,F5.0),/,(5X,20(1X,F5.0)))"},
    {20, 6, 3, "('0',I3,1X,20(1X,F5.1))", "('0',I3,1X,20(1X,F5.1),/,(5X,20(1X,F5.1)))"},
    {20, 6, 3, "('0',I3,1X,20(1X,F5.2))", "('0',I3,1X,20(1X,F5.2),/,(5X,20(1X,F5.2)))"},
    {20, 6, 3, "('0',I3,1X,20(1X,F5.3))", "('0',I3,1X,20(1X,F5.3),/,(5X,20(1X,F5.3)))"},
    {20, 6, 3, "('0',I3,1X,20(1X,F5.4))", "('0',I3,1X,20(1X,F5.4),/,(5X,20(1X,F5.4)))"},
    {10, 12, 0, "('0',I3,2X,1P,G11.4,9(1X,G11.4))", "('0',I3,2X,1P,G11.4,9(1X,G11.4),/,(5X,10(1X,G11.4)))"},
    {10, 12, 0, nullptr, "('0',I3,2X,I11,9(1X,I11),/,(5X,10(1X,I11)))"},
    {60, 2, 4, nullptr, "('0',I3,1X,60(1X,I1),/,(5X,60(1X,I1)))"},
    {40, 3, 4, nullptr, "('0',I3,1X,40(1X,I2),/,(5X,40(1X,I2)))"},
    {30, 4, 4, nullptr, "('0',I3,1X,30(1X,I3),/,(5X,30(1X,I3)))"},
    {25, 5, 4, nullptr, "('0',I3,1X,25(1X,I4),/,(5X,25(1X,I4)))"},
    {20, 6, 4, nullptr, "('0',I3,1X,20(1X,I5),/,(5X,20(1X,I5)))"},
}};

// The parsed table, built at its first use. The formats live in `formats`, which is filled
// completely before any layout takes their addresses.
struct LayoutTable {
  // The layouts point into this vector, so it must not grow once they are set, and a copied table
  // would still point into the original's formats.
  std::vector<Format> formats;
  std::array<PrintLayout, kLayoutTexts.size()> layouts;

  LayoutTable() {
    // 36 places are enough for the 30 formats: two for each of the 12 real rows, one for each of
    // the 6 integer rows.
    formats.reserve(2 * kLayoutTexts.size());
    for (const LayoutText& t : kLayoutTexts) {
      if (t.strip) formats.push_back(Format::system(t.strip));
      formats.push_back(Format::system(t.wrapped));
    }
    // This pass must take formats in the order they were pushed, strip before wrapped. Row 2 gets
    // formats 4 and 5; row 12, the first integer row, gets format 24 alone.
    std::size_t f = 0;
    for (std::size_t i = 0; i < kLayoutTexts.size(); ++i) {
      const LayoutText& t = kLayoutTexts[i];
      const Format* strip = t.strip ? &formats[f++] : nullptr;
      const Format* wrapped = &formats[f++];
      layouts[i] = PrintLayout{t.PERLINE, t.CELLWIDTH, t.LEADCELLS, strip, wrapped};
    }
  }
};

const LayoutTable& layout_table() {
  static const LayoutTable table;
  return table;
}

}  // namespace

const PrintLayout& real_print_layout(std::int32_t PRINTCODE) {
  // Code 3 gives row 2; codes 0 and 13 both give row 11.
  std::int32_t code = (PRINTCODE < 1 || PRINTCODE > 12) ? 12 : PRINTCODE;
  return layout_table().layouts[static_cast<std::size_t>(code - 1)];
}

const PrintLayout& int_print_layout(std::int32_t code) {
  // Code 5 gives row 17, the last one; code 6 gives row 12.
  std::int32_t c = (code < 0 || code > 5) ? 0 : code;
  return layout_table().layouts[static_cast<std::size_t>(12 + c)];
}

}  // namespace kestrun
