// The walk of a parsed format against the items of one statement, shared by reading and writing.
//
// The walker decides which node acts next: groups and their repeat counts, format reversion, the
// end of the statement when the items run out, the modes set by P, S, SP, SS, BN and BZ, and the
// check that each item meets a descriptor that can edit it. What a node does to a record is the
// business of a FormatEditor: the record writer of an output statement or the record reader of an
// input statement.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/format.h"
#include "io/item.h"

namespace kestrun {

// The largest number a format may hold (count, width, position, scale factor); a larger one is
// the error "number too large". It is the largest 16-bit integer, the machine word of the
// original program.
inline constexpr std::int32_t kMaxFormatNumber = 32767;
// Groups may be nested this deep inside the format's own parentheses.
inline constexpr int kMaxGroupDepth = 16;

bool is_data_descriptor(FormatNode::Op op);

// The working modes of one statement. The scale factor and the sign mode start at 0 and off in
// every statement; a read starts with blanks ignored (BN). All three last across records and
// format reversion until the statement ends.
struct StatementModes {
  std::int32_t scale = 0;
  bool plus = false;
  bool blank_zero = false;
};

class FormatEditor {
 public:
  virtual ~FormatEditor() = default;
  virtual void literal(std::string_view text) = 0;
  virtual void skip(std::int32_t n) = 0;       // nX, TRn
  virtual void tab(std::int32_t n) = 0;        // Tn
  virtual void tab_left(std::int32_t n) = 0;   // TLn
  virtual void next_record() = 0;              // "/" and format reversion
  virtual void no_line_end() = 0;              // "$"
  // One value of `item` at `value` under the data descriptor `node`; the walker has checked that
  // the descriptor serves the item's kind.
  virtual void edit(const FormatNode& node, const Item& item, unsigned char* value,
                    const StatementModes& modes) = 0;
};

// The error number of an item of this kind that meets a descriptor that cannot edit it.
int mismatch_error(ItemKind kind);

// Walks `format` against `items` until the statement ends: at a data descriptor or ":" when no
// value is left, or at the end of the format when no value is left. The caller finishes the
// record that is current when the walk returns. Throws EditError.
void walk_format(const Format& format, std::span<const Item> items, FormatEditor& editor,
                 StatementModes& modes);

}  // namespace kestrun
