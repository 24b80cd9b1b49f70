// The console and the devices: carriage control of records sent to them, the pending line, and
// the lines read from standard input.
#include <cstdio>

#include "io/unit_table.h"

namespace kestrun {

void console_put(std::FILE* stream, std::string_view bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

void end_console_line() {
  IoState& s = io_state();
  if (!s.console_pending) return;
  console_put(s.console.out, "\r\n");
  s.console_pending = false;
}

// The first character of the record is not shown: it decides what is sent before the rest of the
// record, which is then left without its line end (the line is pending).
//   "1"        CR LF FF BS SP CR              (a new page)
//   "+"        CR                             (over the same line)
//   "0"        CR LF CR LF, or CR LF when nothing is pending (one blank line before)
//   any other  CR LF, or nothing when nothing is pending (an empty record counts as blank)
void render_carriage_record(std::string& out, std::string_view record, bool line_end, bool& pending) {
  char control = record.empty() ? ' ' : record.front();
  switch (control) {
    case '1':
      out += "\r\n\f\b \r";
      break;
    case '+':
      out += '\r';
      break;
    case '0':
      out += pending ? "\r\n\r\n" : "\r\n";
      break;
    default:
      if (pending) out += "\r\n";
      break;
  }
  if (!record.empty()) out.append(record.substr(1));
  pending = line_end;
}

bool console_read_line(std::string& line) {
  IoState& s = io_state();
  std::fflush(s.console.out);
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(s.console.in)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() == kMaxRecordLength) {
      std::string().swap(line);
      throw EditError{kRecordTooLong};
    }
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(s.console.in)) {
    std::clearerr(s.console.in);
    throw EditError{6500};
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A line whose last character is Ctrl-Z ends the console input like the end of a file.
  if (!line.empty() && line.back() == '\x1A') return false;
  // The record is the characters up to the first CR.
  std::size_t cr = line.find('\r');
  if (cr != std::string::npos) line.resize(cr);
  return true;
}

}  // namespace kestrun
