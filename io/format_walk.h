// The walk of a parsed format against the items of one statement, shared by reading and writing.
//
// The walker decides which node acts next: groups and their repeat counts, format reversion, the
// end of the statement when the items run out, the modes set by P, S, SP, SS, BN and BZ, and the
// check that each item meets a descriptor that can edit it. What a node does to a record is the
// business of the editor: the record writer of an output statement or the record reader of an
// input statement. The editor is a type known when the walk is compiled, so that a value goes to
// its editing without a virtual call. An editor has these members:
//   literal(std::string_view text)
//   skip(n)         nX, TRn
//   tab(n)          Tn
//   tab_left(n)     TLn
//   next_record()   "/" and format reversion
//   no_line_end()   "$"
//   edit(node, item, value, modes)  one value of `item` at `value` under the data descriptor
//                   `node`; the walker has checked that the descriptor serves the item's kind.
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

// The error number of an item of this kind that meets a descriptor that cannot edit it.
int mismatch_error(ItemKind kind);

// Whether a data descriptor can edit an item of this kind. A also serves 32-bit integers and
// reals as their four characters. L and Z edit none of the system's kinds (it has no logical
// items), so under them every item is the mismatch of its own kind.
inline bool serves(FormatNode::Op op, ItemKind kind) {
  switch (op) {
    case FormatNode::Op::IntEdit:
      return kind == ItemKind::Int32;
    case FormatNode::Op::FixedEdit:
    case FormatNode::Op::ExpEdit:
    case FormatNode::Op::DoubleExpEdit:
    case FormatNode::Op::GeneralEdit:
      return kind == ItemKind::Real32 || kind == ItemKind::Real64;
    case FormatNode::Op::CharEdit:
      return kind == ItemKind::Chars || kind == ItemKind::Int32 || kind == ItemKind::Real32;
    default:
      return false;
  }
}

// The values of a statement's items, one after another.
class ValueCursor {
 public:
  explicit ValueCursor(std::span<const Item> items) : item_(items.data()), end_(items.data() + items.size()) {
    settle();
  }
  bool more() const { return item_ != end_; }
  const Item& item() const { return *item_; }
  unsigned char* value() const { return value_; }
  void advance() {
    value_ += item_->value_size();
    if (--left_ == 0) {
      ++item_;
      settle();
    }
  }

 private:
  // Moves to the first value of the current item, past items of no values.
  void settle() {
    while (item_ != end_ && item_->count <= 0) ++item_;
    if (item_ == end_) return;
    value_ = static_cast<unsigned char*>(item_->data);
    left_ = item_->count;
  }
  const Item* item_;
  const Item* end_;
  unsigned char* value_ = nullptr;
  std::int32_t left_ = 0;
};

// Walks `format` against `items` until the statement ends: at a data descriptor or ":" when no
// value is left, or at the end of the format when no value is left. The caller finishes the
// record that is current when the walk returns. Throws EditError.
template <class Editor>
void walk_format(const Format& format, std::span<const Item> items, Editor& editor, StatementModes& modes) {
  using Op = FormatNode::Op;
  const std::vector<FormatNode>& nodes = format.nodes();
  if (nodes.empty()) return;  // a Format that was never parsed acts as "()"
  const FormatNode* const first = nodes.data();
  ValueCursor values(items);
  std::int32_t repeats_left[kMaxGroupDepth + 1];  // of each open group, innermost last
  int depth = 0;
  const FormatNode* node = first;
  for (;;) {
    switch (node->op) {
      case Op::Literal: editor.literal(node->text); break;
      case Op::Skip: editor.skip(node->n); break;
      case Op::Tab: editor.tab(node->n); break;
      case Op::TabLeft: editor.tab_left(node->n); break;
      case Op::Slash: editor.next_record(); break;
      case Op::Colon:
        if (!values.more()) return;
        break;
      case Op::NoLineEnd: editor.no_line_end(); break;
      case Op::Scale: modes.scale = node->n; break;
      case Op::BlankNull: modes.blank_zero = false; break;
      case Op::BlankZero: modes.blank_zero = true; break;
      case Op::SignDefault: modes.plus = false; break;
      case Op::SignPlus: modes.plus = true; break;
      case Op::GroupOpen:
        repeats_left[depth++] = node->repeat;
        break;
      case Op::GroupClose:
        if (--repeats_left[depth - 1] > 0) {
          node = first + node->n + 1;
          continue;
        }
        --depth;
        break;
      case Op::End:
        if (!values.more()) return;
        if (!format.reversion_has_data()) throw EditError{mismatch_error(values.item().kind)};
        editor.next_record();
        depth = 0;
        node = first + format.reversion_point();
        continue;
      case Op::Error:
        throw EditError{node->n};
      default:  // a data descriptor, taking one value per repeat
        for (std::int32_t r = 0; r < node->repeat; ++r) {
          if (!values.more()) return;
          if (!serves(node->op, values.item().kind)) throw EditError{mismatch_error(values.item().kind)};
          editor.edit(*node, values.item(), values.value(), modes);
          values.advance();
        }
        break;
    }
    ++node;
  }
}

}  // namespace kestrun
