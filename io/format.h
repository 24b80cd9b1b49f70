// The format notation: a format text parsed once into a list of nodes, and the walk of a format
// against the items of one statement.
//
// The walk produces or consumes records through the small RecordSink / RecordSource interfaces,
// which the unit layer implements for disk files and the console; tests implement them over
// strings. Editing errors are thrown as EditError carrying the error number; the unit layer turns
// them into the fatal report, which names the statement and the unit's file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/item.h"

namespace kestrun {

// An I/O or editing error, by its number (6100 for F6100 and so on).
struct EditError {
  int number;
};

// One node of a parsed format. The parser fills these; the walker reads them.
struct FormatNode {
  enum class Op : std::uint8_t {
    Literal,      // quoted or H text: text
    Skip,         // nX / TRn: n
    Tab,          // Tn: n
    TabLeft,      // TLn: n
    Slash,        // /
    Colon,        // :
    NoLineEnd,    // $ or backslash
    Scale,        // kP: n = k
    BlankNull,    // BN
    BlankZero,    // BZ
    SignDefault,  // S, SS
    SignPlus,     // SP
    IntEdit,      // Iw.m: w, d = m
    FixedEdit,    // Fw.d
    ExpEdit,      // Ew.dEe: w, d, e
    DoubleExpEdit,// Dw.d
    GeneralEdit,  // Gw.dEe: w, d, e
    CharEdit,     // Aw (w = -1 when not given)
    LogicalEdit,  // Lw
    HexEdit,      // Zw (w = -1 when not given)
    GroupOpen,    // start of a group repeated `repeat` times; n = index of its GroupClose
    GroupClose,   // end of a group; n = index of its GroupOpen
    End,          // the final closing parenthesis of the format
    Error,        // a format error met at this point of the walk: n = its number
  };
  Op op;
  std::int32_t repeat = 1;  // repeat count of a data descriptor or group
  std::int32_t n = 0;       // count / width / position / scale / error number, by op
  std::int32_t w = 0;
  std::int32_t d = 0;
  std::int32_t e = 2;
  std::string text;         // Literal text
};

class Format {
 public:
  // Parses a format written into the system. Such a format is correct by construction; a fault in
  // one is a programming error and aborts.
  static Format system(std::string_view text);
  // Parses a format held in a variable (the user's array format). Errors do not throw: they are
  // placed at the point where they were found and raised when the walk reaches that point.
  static Format runtime(std::string_view text);

  const std::vector<FormatNode>& nodes() const { return nodes_; }
  // Index of the node where format reversion resumes.
  std::size_t reversion_point() const { return reversion_; }
  // True when a data descriptor lies at or after the reversion point.
  bool reversion_has_data() const { return reversion_has_data_; }

 private:
  std::vector<FormatNode> nodes_;
  std::size_t reversion_ = 0;
  bool reversion_has_data_ = false;
  friend class FormatParser;
};

// Where an output statement's records go.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // One finished record; line_end is false when "$" ended it without a line end.
  virtual void put_record(std::string_view record, bool line_end) = 0;
};

// Where an input statement's records come from.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record (its characters up to CR or LF, without them). The first call of a statement
  // returns the record the statement starts in. At the end of the data the implementation raises
  // the end-of-file error itself (it never returns without a record).
  virtual std::string_view next_record() = 0;
  // The statement is finished. keep_rest is true when "$" asked that the rest of the current
  // record be left for the next statement, `consumed` characters of it having been used.
  virtual void end_statement(std::size_t consumed, bool keep_rest) = 0;
};

// Walks the format against the items of one output or input statement. Throws EditError.
void format_write(const Format& format, std::span<const Item> items, RecordSink& sink);
void format_read(const Format& format, std::span<const Item> items, RecordSource& source);

}  // namespace kestrun

// A format written into the system, parsed the first time its statement runs and kept:
//   io_write_formatted(LISTUNIT, FMT("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)"), {...});
#define FMT(text)                                                                  \
  ([]() -> const ::kestrun::Format& {                                              \
    static const ::kestrun::Format parsed_format = ::kestrun::Format::system(text); \
    return parsed_format;                                                          \
  }())
