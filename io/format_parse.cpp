// Parsing of the format notation into nodes.
//
// A format is parsed once. Blanks and tab characters are skipped everywhere outside quoted text
// and H text, also between the digits of a number; letters are taken in either case; commas
// between descriptors may be left out; whatever follows the closing parenthesis that ends the
// format is ignored.
//
// A format held in a variable (the user's array format) is validated as it is parsed: the first
// error found becomes an Error node at that point and ends the node list, so the error is raised
// only when a walk reaches it. A format written into the system must have no error at all.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "io/format.h"
#include "io/format_walk.h"

namespace kestrun {

namespace {

// Format error numbers, by cause.
constexpr int kNumberMissing = 6980;       // after L, I, D, E, F, G, a point, Ew.dE, T, TL, TR, a sign
constexpr int kNoOpeningParen = 6981;      // the text does not begin with "("
constexpr int kBadCount = 6982;            // a zero or negative count, or a sign not followed by P
constexpr int kCountNotTaken = 6983;       // a count before something that takes none
constexpr int kArgumentMissing = 6984;     // X, H or P without its number
constexpr int kBadBlankMode = 6985;        // B followed by neither N nor Z
constexpr int kNestedTooDeep = 6986;       // groups nested deeper than kMaxGroupDepth
constexpr int kDecimalsMissing = 6987;     // D, E, F or G without ".d"
constexpr int kTextEnds = 6988;            // the text ends inside text or before the final ")"
constexpr int kBadCharacter = 6989;        // any other character where a descriptor must begin
constexpr int kMinimumTooLarge = 6990;     // Iw.m with m greater than w
constexpr int kNumberTooLarge = 6991;      // a number above kMaxFormatNumber

constexpr char kEnd = '\0';  // what peek() returns at the end of the text

struct ParseError {
  int number;
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  Format parse() {
    try {
      parse_list();
    } catch (const ParseError& error) {
      FormatNode node{FormatNode::Op::Error, 1, 0, 0, 0, 2, {}};
      node.n = error.number;
      format_.nodes_.push_back(node);
    }
    finish();
    return std::move(format_);
  }

 private:
  // The next character that is not a blank or tab, upper-cased (kEnd at the end of the text).
  char peek() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
    return at_ < text_.size() ? upper(text_[at_]) : kEnd;
  }
  void advance() { ++at_; }

  // A number whose digits may be separated by blanks, or nothing when no digit comes next.
  std::optional<std::int32_t> number() {
    if (!is_digit(peek())) return std::nullopt;
    std::int64_t value = 0;
    bool too_large = false;
    while (is_digit(peek())) {
      value = value * 10 + (text_[at_] - '0');
      if (value > kMaxFormatNumber) {
        too_large = true;
        value = kMaxFormatNumber;
      }
      advance();
    }
    if (too_large) throw ParseError{kNumberTooLarge};
    return static_cast<std::int32_t>(value);
  }
  std::int32_t required_number(int error) {
    auto value = number();
    if (!value) throw ParseError{error};
    return *value;
  }

  FormatNode& add(FormatNode::Op op) {
    format_.nodes_.push_back(FormatNode{op, 1, 0, 0, 0, 2, {}});
    return format_.nodes_.back();
  }

  // The descriptors between the format's own parentheses, up to and including its final ")".
  void parse_list() {
    if (peek() != '(') throw ParseError{kNoOpeningParen};
    advance();
    std::vector<std::size_t> open_groups;  // index of the GroupOpen node of each open group
    for (;;) {
      char c = peek();
      if (c == kEnd) throw ParseError{kTextEnds};
      if (c == ',') {  // a separator; commas are optional, and extra ones change nothing
        advance();
        continue;
      }
      if (c == '+' || c == '-') {  // only a scale factor may be signed
        advance();
        std::int32_t k = required_number(kNumberMissing);
        if (peek() != 'P') throw ParseError{kBadCount};
        advance();
        add(FormatNode::Op::Scale).n = (c == '-') ? -k : k;
        continue;
      }
      std::optional<std::int32_t> count = number();
      c = peek();
      if (c == kEnd) throw ParseError{kTextEnds};
      if (c == 'P') {
        if (!count) throw ParseError{kArgumentMissing};
        advance();
        add(FormatNode::Op::Scale).n = *count;
        continue;
      }
      if (count && *count == 0) throw ParseError{kBadCount};
      switch (c) {
        case 'X':
          if (!count) throw ParseError{kArgumentMissing};
          advance();
          add(FormatNode::Op::Skip).n = *count;
          break;
        case 'H':
          if (!count) throw ParseError{kArgumentMissing};
          advance();
          hollerith(*count);
          break;
        case '\'':
          if (count) throw ParseError{kCountNotTaken};
          advance();
          quoted();
          break;
        case '(':
          if (open_groups.size() >= static_cast<std::size_t>(kMaxGroupDepth)) throw ParseError{kNestedTooDeep};
          advance();
          open_groups.push_back(format_.nodes_.size());
          if (open_groups.size() == 1) format_.reversion_ = format_.nodes_.size();
          add(FormatNode::Op::GroupOpen).repeat = count.value_or(1);
          break;
        case ')':
          if (count) throw ParseError{kCountNotTaken};
          advance();
          if (open_groups.empty()) {
            add(FormatNode::Op::End);
            return;
          } else {
            std::size_t open = open_groups.back();
            open_groups.pop_back();
            FormatNode& close = add(FormatNode::Op::GroupClose);
            close.n = static_cast<std::int32_t>(open);
            format_.nodes_[open].n = static_cast<std::int32_t>(format_.nodes_.size() - 1);
          }
          break;
        case 'I': case 'F': case 'E': case 'D': case 'G': case 'A': case 'L': case 'Z':
          advance();
          data_descriptor(c, count.value_or(1));
          break;
        default:
          if (count) throw ParseError{(c == ',' || is_control(c)) ? kCountNotTaken : kBadCharacter};
          control(c);
          break;
      }
    }
  }

  static bool is_control(char c) {
    return c == '/' || c == ':' || c == '$' || c == '\\' || c == 'T' || c == 'S' || c == 'B';
  }

  // Descriptors that take no count: "/", ":", "$", "\", T, TL, TR, S, SS, SP, BN, BZ.
  void control(char c) {
    switch (c) {
      case '/': advance(); add(FormatNode::Op::Slash); return;
      case ':': advance(); add(FormatNode::Op::Colon); return;
      case '$': case '\\': advance(); add(FormatNode::Op::NoLineEnd); return;
      case 'T': {
        advance();
        FormatNode::Op op = FormatNode::Op::Tab;
        char next = peek();
        if (next == 'L' || next == 'R') {
          advance();
          op = (next == 'L') ? FormatNode::Op::TabLeft : FormatNode::Op::Skip;
        }
        std::int32_t n = required_number(kNumberMissing);
        add(op).n = n;
        return;
      }
      case 'S': {
        advance();
        char next = peek();
        if (next == 'P') {
          advance();
          add(FormatNode::Op::SignPlus);
        } else {
          if (next == 'S') advance();
          add(FormatNode::Op::SignDefault);
        }
        return;
      }
      case 'B': {
        advance();
        char next = peek();
        if (next != 'N' && next != 'Z') throw ParseError{kBadBlankMode};
        advance();
        add(next == 'N' ? FormatNode::Op::BlankNull : FormatNode::Op::BlankZero);
        return;
      }
      default:
        throw ParseError{kBadCharacter};
    }
  }

  void data_descriptor(char letter, std::int32_t repeat) {
    FormatNode node{FormatNode::Op::IntEdit, 1, 0, 0, 0, 2, {}};
    node.repeat = repeat;
    switch (letter) {
      case 'I':
        node.w = required_number(kNumberMissing);
        node.d = 1;
        if (peek() == '.') {
          advance();
          node.d = required_number(kNumberMissing);
          if (node.d > node.w) throw ParseError{kMinimumTooLarge};
        }
        break;
      case 'F': case 'E': case 'D': case 'G':
        node.op = letter == 'F'   ? FormatNode::Op::FixedEdit
                  : letter == 'E' ? FormatNode::Op::ExpEdit
                  : letter == 'D' ? FormatNode::Op::DoubleExpEdit
                                  : FormatNode::Op::GeneralEdit;
        node.w = required_number(kNumberMissing);
        if (peek() != '.') throw ParseError{kDecimalsMissing};
        advance();
        node.d = required_number(kNumberMissing);
        if ((letter == 'E' || letter == 'G') && peek() == 'E') {
          advance();
          node.e = required_number(kNumberMissing);
        }
        break;
      case 'A':
        node.op = FormatNode::Op::CharEdit;
        node.w = number().value_or(-1);
        break;
      case 'L':
        node.op = FormatNode::Op::LogicalEdit;
        node.w = required_number(kNumberMissing);
        break;
      default:  // 'Z'
        node.op = FormatNode::Op::HexEdit;
        node.w = number().value_or(-1);
        break;
    }
    format_.nodes_.push_back(node);
  }

  // nH: exactly n characters follow, blanks included.
  void hollerith(std::int32_t n) {
    if (text_.size() - at_ < static_cast<std::size_t>(n)) throw ParseError{kTextEnds};
    add(FormatNode::Op::Literal).text = std::string(text_.substr(at_, static_cast<std::size_t>(n)));
    at_ += static_cast<std::size_t>(n);
  }

  // Quoted text, the opening apostrophe taken; two apostrophes stand for one.
  void quoted() {
    std::string text;
    for (;;) {
      if (at_ >= text_.size()) throw ParseError{kTextEnds};
      char c = text_[at_++];
      if (c == '\'') {
        if (at_ < text_.size() && text_[at_] == '\'') {
          ++at_;
        } else {
          break;
        }
      }
      text.push_back(c);
    }
    add(FormatNode::Op::Literal).text = std::move(text);
  }

  // Reversion resumes at the last group at the top level, or at the start of the format; it is
  // possible only when a data descriptor lies at or after that point.
  void finish() {
    const auto& nodes = format_.nodes_;
    for (std::size_t i = format_.reversion_; i < nodes.size(); ++i) {
      if (is_data_descriptor(nodes[i].op)) format_.reversion_has_data_ = true;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Format format_;
};

bool is_data_descriptor(FormatNode::Op op) {
  switch (op) {
    case FormatNode::Op::IntEdit:
    case FormatNode::Op::FixedEdit:
    case FormatNode::Op::ExpEdit:
    case FormatNode::Op::DoubleExpEdit:
    case FormatNode::Op::GeneralEdit:
    case FormatNode::Op::CharEdit:
    case FormatNode::Op::LogicalEdit:
    case FormatNode::Op::HexEdit:
      return true;
    default:
      return false;
  }
}

Format Format::runtime(std::string_view text) { return FormatParser(text).parse(); }

Format Format::system(std::string_view text) {
  Format format = FormatParser(text).parse();
  for (const FormatNode& node : format.nodes()) {
    if (node.op == FormatNode::Op::Error) {
      std::fprintf(stderr, "kestrun: built-in format %.*s has error F%04d\n", static_cast<int>(text.size()),
                   text.data(), node.n);
      std::abort();
    }
  }
  return format;
}

}  // namespace kestrun
