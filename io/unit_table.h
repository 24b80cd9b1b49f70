// The unit table and the console, shared by the pieces of the I/O layer: binding (units.cpp),
// console and device records (console.cpp), unformatted framing (unformatted.cpp) and the end of
// the run (run.cpp). Nothing outside io/ includes this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_channel.h"
#include "io/io.h"

namespace kestrun {

// At most this many file units are bound at a time; the console has its own place.
inline constexpr std::size_t kMaxFileUnits = 20;
// Record buffer of a disk file and of a device unit.
inline constexpr std::size_t kFileBufferSize = 1024;
inline constexpr std::size_t kDeviceBufferSize = 132;
// File names hold at most this many characters, from the command line or the prompt.
inline constexpr std::size_t kMaxFileName = 80;

enum class Direction { Read, Write };
enum class UnitKind { Formatted, Unformatted };

// What a unit is bound to.
enum class Device {
  None,         // a disk file
  Console,      // CON / USER: standard input and output, like unit 0
  Printer,      // PRN / LPT1: standard output as a device
  ErrorStream,  // ERR: standard error as a device
  Null,         // the devices opened like a file (NUL, LPT2-LPT4, COM1 / AUX / LINE)
};

// Input state of a formatted source: the record last read, and what "$" left of it.
struct LineInput {
  std::string record;
  std::string held;
  bool has_held = false;
};

struct Unit {
  std::int32_t number = 0;
  std::string name;  // the file name as bound, shown in fatal reports
  std::string key;   // the file as the same-file test sees it ("" never clashes)
  UnitKind kind = UnitKind::Formatted;
  Device device = Device::None;
  FileChannel file;          // disk files and the devices opened like a file
  bool written = false;      // written since bound (the first write cut the file)
  bool pending = false;      // a device line sent without its line end
  bool at_start = true;      // unformatted: the file mark is still to be checked
  bool end_mark_placed = false;
  LineInput input;
};

struct IoState {
  std::vector<std::string> arguments;
  std::size_t next_argument = 0;  // the argument counter, 0-based
  Console console;
  bool console_pending = false;   // a console line sent without its line end
  LineInput console_input;
  std::vector<std::unique_ptr<Unit>> units;
};

IoState& io_state();

// True for the unit numbers that are always the console.
inline bool is_console_unit(std::int32_t unit) { return unit == 0 || unit == 5 || unit == 6; }

// The unit's entry, or null when it is not bound.
Unit* find_unit(std::int32_t unit);

// The unit of a statement: null for the console (units 0, 5, 6 and units bound to CON), else the
// bound entry; binds the unit at its first use. Ends the run on a kind that does not match.
Unit* resolve_unit(std::int32_t unit, Direction direction, UnitKind kind);

// Before the first write of a statement on a unit not yet written since bound: cut the file at
// the current position (and, for an unformatted unit, write the file mark).
void begin_write(Unit& unit);

// The console and devices (console.cpp).
void console_put(std::FILE* stream, std::string_view bytes);
void end_console_line();  // CR LF when a console line is pending
// Renders one record under carriage control: what the record sends to the console or a device.
void render_carriage_record(std::string& out, std::string_view record, bool line_end, bool& pending);
// Reads one line of standard input (line end removed). False at the end of the input, which a
// line whose last character is Ctrl-Z also marks.
bool console_read_line(std::string& line);

// Fatal report with the statement word and name given: report, close all, RunEnd{1}.
[[noreturn]] void fatal_report(int number, std::string_view word, std::string_view name);
// The name a report shows for a unit: "CON" for the console, else the bound name (valid until
// the units are closed).
std::string_view report_name(std::int32_t unit);

// An allocation that failed: the run ends with this report, in a statement naming its file.
inline constexpr int kOutOfMemory = 6701;

// Unformatted framing (unformatted.cpp).
void frame_write_record(FileChannel& file, std::span<const Item> items);
void frame_read_record(Unit& unit, std::span<const Item> items);
inline constexpr char kFileMark = '\x4B';
inline constexpr char kEndMark = '\x82';

}  // namespace kestrun
