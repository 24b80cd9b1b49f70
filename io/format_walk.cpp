// The walk of a format against one statement's items, and the record writer and record reader
// that carry out its nodes for output and input statements.
//
// Positioning on output: nX and TRn move right without writing; the blanks of the gap are
// written only when a character follows them, so positioning still pending at the end of a
// record is dropped. Tn moves to position n (T0 acts as T1) and TLn moves left, not beyond the
// first position; characters written there replace those already in the record. The same moves
// on input choose where the next field starts.
//
// A character item needs A, a real item D, E, F or G, an integer item I; A also serves 32-bit
// integers and reals as their four bytes, first character first. L and Z edit none of the
// system's kinds (it has no logical items), so under them every item is the mismatch of its
// own kind.
//
// "$" affects the record it is met in: when that record is the statement's last, an output
// record receives no line end and an input statement leaves the rest of its record for the next
// statement. A record ended by "/" or by format reversion always gets its line end.
#include "io/format_walk.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "io/edit_input.h"
#include "io/edit_output.h"

namespace kestrun {

namespace {

constexpr int kLiteralInRead = 6509;

// The values of a statement's items, one after another.
class ValueCursor {
 public:
  explicit ValueCursor(std::span<const Item> items) : items_(items) { settle(); }
  bool more() const { return item_ < items_.size(); }
  const Item& item() const { return items_[item_]; }
  unsigned char* value() const {
    return static_cast<unsigned char*>(items_[item_].data) + value_ * items_[item_].value_size();
  }
  void advance() {
    ++value_;
    settle();
  }

 private:
  // Moves past items whose values are all taken (and items of no values).
  void settle() {
    while (item_ < items_.size() && value_ >= static_cast<std::size_t>(std::max(items_[item_].count, 0))) {
      ++item_;
      value_ = 0;
    }
  }
  std::span<const Item> items_;
  std::size_t item_ = 0;
  std::size_t value_ = 0;
};

// Whether a data descriptor can edit an item of this kind. A also serves 32-bit integers and
// reals as their four characters. L and Z edit none of the system's kinds.
bool serves(FormatNode::Op op, ItemKind kind) {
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

RealForm real_form(FormatNode::Op op) {
  switch (op) {
    case FormatNode::Op::FixedEdit: return RealForm::Fixed;
    case FormatNode::Op::ExpEdit: return RealForm::Exponent;
    case FormatNode::Op::DoubleExpEdit: return RealForm::DoubleExponent;
    default: return RealForm::General;
  }
}

// Builds the records of an output statement in one buffer and hands each finished record to the
// sink.
class RecordWriter final : public FormatEditor {
 public:
  explicit RecordWriter(RecordSink& sink) : sink_(sink) { record_.reserve(160); }

  void literal(std::string_view text) override {
    if (text.empty()) return;
    if (at_end()) {
      pad();
      record_.append(text);
    } else {
      place(text);
    }
    pos_ += text.size();
  }
  void skip(std::int32_t n) override { pos_ += static_cast<std::size_t>(std::max(n, 0)); }
  void tab(std::int32_t n) override { pos_ = n > 1 ? static_cast<std::size_t>(n - 1) : 0; }
  void tab_left(std::int32_t n) override { pos_ -= std::min(pos_, static_cast<std::size_t>(std::max(n, 0))); }
  void next_record() override {
    sink_.put_record(record_, true);
    record_.clear();
    pos_ = 0;
    no_line_end_ = false;
  }
  void no_line_end() override { no_line_end_ = true; }

  void edit(const FormatNode& node, const Item& item, unsigned char* value, const StatementModes& modes) override {
    if (at_end()) {
      std::size_t end = record_.size();
      pad();
      edit_value(record_, node, item, value, modes);
      std::size_t written = record_.size() - pos_;
      if (written == 0) record_.resize(end);  // an empty field leaves the gap pending
      pos_ += written;
    } else {
      field_.clear();
      edit_value(field_, node, item, value, modes);
      place(field_);
      pos_ += field_.size();
    }
  }

  // The statement's last record.
  void finish() { sink_.put_record(record_, !no_line_end_); }

 private:
  static void edit_value(std::string& out, const FormatNode& node, const Item& item, const unsigned char* value,
                         const StatementModes& modes) {
    if (node.op == FormatNode::Op::CharEdit) {
      std::size_t length = item.kind == ItemKind::Chars ? static_cast<std::size_t>(std::max(item.length, 0)) : 4;
      edit_chars_output(out, std::string_view(reinterpret_cast<const char*>(value), length), node.w);
    } else if (node.op == FormatNode::Op::IntEdit) {
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      edit_integer_output(out, v, node.w, node.d, modes.plus);
    } else if (item.kind == ItemKind::Real32) {
      float v;
      std::memcpy(&v, value, sizeof v);
      edit_real_output(out, static_cast<double>(v), true, real_form(node.op), node.w, node.d, node.e, modes.scale,
                       modes.plus);
    } else {
      double v;
      std::memcpy(&v, value, sizeof v);
      edit_real_output(out, v, false, real_form(node.op), node.w, node.d, node.e, modes.scale, modes.plus);
    }
  }

  // True when the next character goes at or after the record's last one.
  bool at_end() const { return pos_ >= record_.size(); }
  // Writes the blanks of a pending gap.
  void pad() { record_.append(pos_ - record_.size(), ' '); }
  // Puts characters at the current position, over those already there.
  void place(std::string_view text) {
    if (pos_ > record_.size()) pad();
    std::size_t overlap = std::min(text.size(), record_.size() - pos_);
    record_.replace(pos_, overlap, text);
  }

  RecordSink& sink_;
  std::string record_;
  std::string field_;  // a field written to the left of the record's end, before it is placed
  std::size_t pos_ = 0;
  bool no_line_end_ = false;
};

// Takes the records of an input statement from the source and edits their fields into the items.
class RecordReader final : public FormatEditor {
 public:
  explicit RecordReader(RecordSource& source) : source_(source) {}

  void literal(std::string_view) override { throw EditError{kLiteralInRead}; }
  void skip(std::int32_t n) override { pos_ = advance_position(pos_, n); }
  void tab(std::int32_t n) override { pos_ = n > 1 ? static_cast<std::size_t>(n - 1) : 0; }
  void tab_left(std::int32_t n) override { pos_ -= std::min(pos_, static_cast<std::size_t>(std::max(n, 0))); }
  void next_record() override {
    record_ = source_.next_record();
    pos_ = 0;
    keep_rest_ = false;
  }
  void no_line_end() override { keep_rest_ = true; }

  void edit(const FormatNode& node, const Item& item, unsigned char* value, const StatementModes& modes) override {
    if (node.op == FormatNode::Op::CharEdit) {
      std::size_t length = item.kind == ItemKind::Chars ? static_cast<std::size_t>(std::max(item.length, 0)) : 4;
      std::int32_t w = node.w < 0 ? static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX)) : node.w;
      edit_chars_input(take_chars_field(record_, pos_, w), reinterpret_cast<char*>(value), length);
      return;
    }
    std::string_view field = take_numeric_field(record_, pos_, node.w);
    if (node.op == FormatNode::Op::IntEdit) {
      std::int32_t v = edit_integer_input(field, modes.blank_zero);
      std::memcpy(value, &v, sizeof v);
    } else if (item.kind == ItemKind::Real32) {
      float v = edit_real32_input(field, node.d, modes.scale, modes.blank_zero);
      std::memcpy(value, &v, sizeof v);
    } else {
      double v = edit_real64_input(field, node.d, modes.scale, modes.blank_zero);
      std::memcpy(value, &v, sizeof v);
    }
  }

  void finish() { source_.end_statement(std::min(pos_, record_.size()), keep_rest_); }

 private:
  RecordSource& source_;
  std::string_view record_;
  std::size_t pos_ = 0;
  bool keep_rest_ = false;
};

}  // namespace

int mismatch_error(ItemKind kind) {
  switch (kind) {
    case ItemKind::Chars: return 6205;
    case ItemKind::Real32:
    case ItemKind::Real64: return 6206;
    case ItemKind::Int32: return 6207;
  }
  return 6208;
}

void walk_format(const Format& format, std::span<const Item> items, FormatEditor& editor, StatementModes& modes) {
  using Op = FormatNode::Op;
  const std::vector<FormatNode>& nodes = format.nodes();
  if (nodes.empty()) return;  // a Format that was never parsed acts as "()"
  ValueCursor values(items);
  std::int32_t repeats_left[kMaxGroupDepth + 1];  // of each open group, innermost last
  int depth = 0;
  std::size_t at = 0;
  for (;;) {
    const FormatNode& node = nodes[at];
    switch (node.op) {
      case Op::Literal: editor.literal(node.text); break;
      case Op::Skip: editor.skip(node.n); break;
      case Op::Tab: editor.tab(node.n); break;
      case Op::TabLeft: editor.tab_left(node.n); break;
      case Op::Slash: editor.next_record(); break;
      case Op::Colon:
        if (!values.more()) return;
        break;
      case Op::NoLineEnd: editor.no_line_end(); break;
      case Op::Scale: modes.scale = node.n; break;
      case Op::BlankNull: modes.blank_zero = false; break;
      case Op::BlankZero: modes.blank_zero = true; break;
      case Op::SignDefault: modes.plus = false; break;
      case Op::SignPlus: modes.plus = true; break;
      case Op::GroupOpen:
        repeats_left[depth++] = node.repeat;
        break;
      case Op::GroupClose:
        if (--repeats_left[depth - 1] > 0) {
          at = static_cast<std::size_t>(node.n) + 1;
          continue;
        }
        --depth;
        break;
      case Op::End:
        if (!values.more()) return;
        if (!format.reversion_has_data()) throw EditError{mismatch_error(values.item().kind)};
        editor.next_record();
        depth = 0;
        at = format.reversion_point();
        continue;
      case Op::Error:
        throw EditError{node.n};
      default:  // a data descriptor, taking one value per repeat
        for (std::int32_t r = 0; r < node.repeat; ++r) {
          if (!values.more()) return;
          if (!serves(node.op, values.item().kind)) throw EditError{mismatch_error(values.item().kind)};
          editor.edit(node, values.item(), values.value(), modes);
          values.advance();
        }
        break;
    }
    ++at;
  }
}

void format_write(const Format& format, std::span<const Item> items, RecordSink& sink) {
  RecordWriter writer(sink);
  StatementModes modes;
  walk_format(format, items, writer, modes);
  writer.finish();
}

void format_read(const Format& format, std::span<const Item> items, RecordSource& source) {
  RecordReader reader(source);
  StatementModes modes;
  reader.next_record();
  walk_format(format, items, reader, modes);
  reader.finish();
}

}  // namespace kestrun
