// The record writer and record reader that carry out a format's nodes for output and input
// statements, and the two statements' walks.
//
// Positioning on output: nX and TRn move right without writing; the blanks of the gap are
// written only when a character follows them, so positioning still pending at the end of a
// record is dropped. Tn moves to position n (T0 acts as T1) and TLn moves left, not beyond the
// first position; characters written there replace those already in the record. The same moves
// on input choose where the next field starts.
//
// "$" affects the record it is met in: when that record is the statement's last, an output
// record receives no line end and an input statement leaves the rest of its record for the next
// statement. A record ended by "/" or by format reversion always gets its line end.
#include "io/format_walk.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "io/edit_input.h"
#include "io/edit_output.h"

namespace kestrun {

namespace {

constexpr int kLiteralInRead = 6509;

RealForm real_form(FormatNode::Op op) {
  switch (op) {
    case FormatNode::Op::FixedEdit: return RealForm::Fixed;
    case FormatNode::Op::ExpEdit: return RealForm::Exponent;
    case FormatNode::Op::DoubleExpEdit: return RealForm::DoubleExponent;
    default: return RealForm::General;
  }
}

// Characters an A descriptor takes or gives for one value of the item.
std::size_t chars_length(const Item& item) {
  return item.kind == ItemKind::Chars ? static_cast<std::size_t>(std::max(item.length, 0)) : 4;
}

// The record buffer of output statements, kept from one statement to the next so that it is
// allocated once in a run. A statement that starts while another one holds it takes a buffer of
// its own.
class RecordBuffer {
 public:
  RecordBuffer() : text_(shared_busy_ ? own_ : shared_), owner_(!shared_busy_) { shared_busy_ = true; }
  ~RecordBuffer() {
    if (owner_) shared_busy_ = false;
  }
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;
  std::string& text() { return text_; }

 private:
  static inline std::string shared_;
  static inline bool shared_busy_ = false;
  std::string own_;
  std::string& text_;
  bool owner_;
};

// Builds the records of an output statement in the record buffer, each field edited straight
// into it, and hands each finished record to the sink. The buffer holds `end_` characters of the
// current record; `pos_` is where the next character goes, beyond `end_` while blanks are pending.
class RecordWriter {
 public:
  RecordWriter(RecordSink& sink, std::string& buffer) : sink_(sink), buffer_(buffer) {}

  void literal(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(room(text.size()), text.data(), text.size());
    placed(text.size());
  }
  void skip(std::int32_t n) { pos_ += static_cast<std::size_t>(std::max(n, 0)); }
  void tab(std::int32_t n) { pos_ = n > 1 ? static_cast<std::size_t>(n - 1) : 0; }
  void tab_left(std::int32_t n) { pos_ -= std::min(pos_, static_cast<std::size_t>(std::max(n, 0))); }
  void next_record() {
    sink_.put_record(std::string_view(data_, end_), true);
    end_ = 0;
    pos_ = 0;
    no_line_end_ = false;
  }
  void no_line_end() { no_line_end_ = true; }

  void edit(const FormatNode& node, const Item& item, const unsigned char* value, const StatementModes& modes) {
    char* at;
    char* end;
    switch (node.op) {
      case FormatNode::Op::CharEdit: {
        std::size_t length = chars_length(item);
        std::size_t width = node.w < 0 ? length : static_cast<std::size_t>(node.w);
        at = room(width);
        end = edit_chars_output(at, std::string_view(reinterpret_cast<const char*>(value), length), width);
        break;
      }
      case FormatNode::Op::IntEdit: {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        at = room(field_width(node));
        end = edit_integer_output(at, v, node.w, node.d, modes.plus);
        break;
      }
      default:
        at = room(field_width(node));
        if (item.kind == ItemKind::Real32) {
          float v;
          std::memcpy(&v, value, sizeof v);
          end = edit_real_output(at, v, real_form(node.op), node.w, node.d, node.e, modes.scale, modes.plus);
        } else {
          double v;
          std::memcpy(&v, value, sizeof v);
          end = edit_real_output(at, v, real_form(node.op), node.w, node.d, node.e, modes.scale, modes.plus);
        }
        break;
    }
    placed(static_cast<std::size_t>(end - at));
  }

  // The statement's last record.
  void finish() { sink_.put_record(std::string_view(data_, end_), !no_line_end_); }

 private:
  static std::size_t field_width(const FormatNode& node) { return node.w > 0 ? static_cast<std::size_t>(node.w) : 0; }

  // Where `count` characters go at the current position, with room for them in the buffer.
  char* room(std::size_t count) {
    if (pos_ + count > size_) [[unlikely]]
      grow(pos_ + count);
    return data_ + pos_;
  }
  [[gnu::noinline]] void grow(std::size_t size) {
    buffer_.resize(std::max(size, 2 * buffer_.size()));
    data_ = buffer_.data();
    size_ = buffer_.size();
  }
  // `count` characters were written at the current position, over those already there. The
  // blanks of a pending gap before them are written now; an empty field leaves the gap pending.
  void placed(std::size_t count) {
    if (count == 0) return;
    if (pos_ > end_) std::memset(data_ + end_, ' ', pos_ - end_);
    pos_ += count;
    end_ = std::max(end_, pos_);
  }

  RecordSink& sink_;
  std::string& buffer_;
  char* data_ = buffer_.data();
  std::size_t size_ = buffer_.size();
  std::size_t end_ = 0;
  std::size_t pos_ = 0;
  bool no_line_end_ = false;
};

// Takes the records of an input statement from the source and edits their fields into the items.
class RecordReader {
 public:
  explicit RecordReader(RecordSource& source) : source_(source) {}

  void literal(std::string_view) { throw EditError{kLiteralInRead}; }
  void skip(std::int32_t n) { pos_ = advance_position(pos_, n); }
  void tab(std::int32_t n) { pos_ = n > 1 ? static_cast<std::size_t>(n - 1) : 0; }
  void tab_left(std::int32_t n) { pos_ -= std::min(pos_, static_cast<std::size_t>(std::max(n, 0))); }
  void next_record() {
    record_ = source_.next_record();
    pos_ = 0;
    keep_rest_ = false;
  }
  void no_line_end() { keep_rest_ = true; }

  void edit(const FormatNode& node, const Item& item, unsigned char* value, const StatementModes& modes) {
    if (node.op == FormatNode::Op::CharEdit) {
      std::size_t length = chars_length(item);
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

void format_write(const Format& format, std::span<const Item> items, RecordSink& sink) {
  RecordBuffer buffer;
  RecordWriter writer(sink, buffer.text());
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
