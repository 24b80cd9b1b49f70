// Unit binding and the formatted statements.
//
// A file unit is bound at its first use: to the next command-line argument, or, when the
// arguments are used up or the argument is blank, to the name that the file-name prompt asks for
// on the console. Units 0, 5 and 6 are the console and never take a name.
//
// Device names on this platform (recognised with letter case ignored, when the part of the name
// before its last point has three or four characters and no directory stands in front; the point
// and what follows it are then dropped):
//   CON, USER                 the console: standard input for reading, standard output for writing
//   PRN, LPT1                 standard output as a device (carriage control applies); being the
//                             console's stream, it shares the console's pending line
//   ERR                       standard error as a device
//   LPT2, LPT3, LPT4          /dev/null, opened like a file
//   COM1, AUX, LINE           /dev/null, opened like a file (the three names are one device)
//   NUL                       /dev/null, opened like a file; may be bound to any number of units
// A formatted write to a device opened like a file goes nowhere and a read from it meets the end
// of the file. Those devices take unformatted records as a file would (so that NUL can stand for
// any number of save units); an unformatted statement on CON, PRN, LPT1 or ERR ends the run with
// F6202. PRN, LPT1 and ERR cannot be read: a read from them ends the run with F6500.
//
// Choices of this layer:
// - Every 32-bit unit number other than 0, 5 and 6 is a file unit, also outside -32767..32767; the
//   prompt shows the number in full.
// - A file name keeps at most its first 80 characters, whether it comes from the command line or
//   from the prompt's reply.
// - A formatted read on a unit written before continues where the writing stopped, which is the
//   end of the file (the first write cut it there): the read ends the run with F6501.
// - The same-file test keys a disk file by its absolute path with "." and ".." resolved, letter
//   case ignored, and a device by its name (AUX and LINE being COM1, LPT1 being PRN); NUL is never
//   a clash. Two units on CON are therefore refused like two units on one file. A name that
//   reaches a file already bound by another way (a symbolic or hard link, a second path) is the
//   same file too: the files themselves are compared by device and inode where the name exists.
// - A regular file is opened for reading and writing; a pipe, a FIFO, a terminal or a device
//   named by its path only for the use of the statement that binds it, so that the end of a pipe
//   is met. Such a unit cannot be used the other way: a write after a read is refused (F6421), a
//   read after a write fails (F6500).
// - The first write on an unformatted unit empties the file, also when the unit was read before
//   (starting heads read from the unit that saves the heads): the save file replaces the file
//   read, whole, with its file mark at the start. A formatted unit is cut where the reading
//   stopped.
// - A formatted record longer than 16,777,216 characters ends the run with F6510; an allocation
//   that fails within a statement ends it with F6701 naming the statement and its file.
// - Standard input ending while the prompt waits for a name ends the run with F6501 on "CON"
//   (a prompt that can never be answered would otherwise repeat for ever).
// - An open refused for a reason other than those the report names (a missing directory is
//   "not found", a directory "access denied") ends the run with the nearest of F6416 and F6414.
// - A record written with "$" on the console or a device leaves no line pending, so the next
//   record continues that line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <new>

#include "io/trap_hold.h"
#include "io/unit_table.h"

namespace kestrun {

IoState& io_state() {
  static IoState state;
  return state;
}

void io_start(std::vector<std::string> arguments, Console console) {
  IoState& s = io_state();
  // Units left bound by an earlier run are forgotten: their descriptors are released unwritten.
  s.units.clear();
  s.arguments = std::move(arguments);
  s.next_argument = 0;
  s.console = console;
  s.console_pending = false;
  s.console_input = LineInput{};
}

Unit* find_unit(std::int32_t unit) {
  for (auto& u : io_state().units)
    if (u->number == unit) return u.get();
  return nullptr;
}

std::string_view report_name(std::int32_t unit) {
  if (is_console_unit(unit)) return "CON";
  Unit* u = find_unit(unit);
  return u ? std::string_view(u->name) : std::string_view();
}

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string trim_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

struct DeviceEntry {
  std::string_view name;
  Device device;
  std::string_view key;  // "" never clashes with another unit
};

constexpr DeviceEntry kDevices[] = {
    {"CON", Device::Console, "CON"},   {"USER", Device::Console, "CON"},
    {"PRN", Device::Printer, "PRN"},   {"LPT1", Device::Printer, "PRN"},
    {"ERR", Device::ErrorStream, "ERR"},
    {"LPT2", Device::Null, "LPT2"},    {"LPT3", Device::Null, "LPT3"},
    {"LPT4", Device::Null, "LPT4"},    {"COM1", Device::Null, "COM1"},
    {"AUX", Device::Null, "COM1"},     {"LINE", Device::Null, "COM1"},
    {"NUL", Device::Null, ""},
};

const DeviceEntry* find_device(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return nullptr;
  std::string base = upper(name.substr(0, std::min(name.rfind('.'), name.size())));
  if (base.size() != 3 && base.size() != 4) return nullptr;
  for (const DeviceEntry& d : kDevices)
    if (d.name == base) return &d;
  return nullptr;
}

std::string file_key(const std::string& name) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(name, ec);
  if (ec) full = name;
  return upper(full.lexically_normal().string());
}

// Asks for a file name at the console until the reply holds a non-blank character.
std::string prompt_for_name(std::int32_t unit) {
  IoState& s = io_state();
  std::string name;
  while (name.empty()) {
    console_put(s.console.out, "File name missing or blank - please enter file name\r\nUNIT " +
                                   std::to_string(unit) + "? ");
    std::string reply;
    bool got;
    try {
      got = console_read_line(reply);
    } catch (const EditError& e) {
      fatal_report(e.number, "OPEN", "CON");
    }
    if (!got) fatal_report(6501, "OPEN", "CON");
    name = trim_blanks(reply.substr(0, std::min(reply.size(), kMaxFileName)));
  }
  return name;
}

int open_failure_number(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return 6416;
    case EMFILE:
    case ENFILE:
      return 6417;
    default:  // EACCES, EPERM, EISDIR, EROFS, ETXTBSY and the rest: the system refused the file
      return 6414;
  }
}

}  // namespace

// Binds a file unit at its first use. Fatal reports raised here name the statement OPEN.
Unit* io_bind_unit(std::int32_t unit, Direction direction, UnitKind kind) {
  IoState& s = io_state();
  std::string name;
  if (s.next_argument < s.arguments.size()) {
    const std::string& argument = s.arguments[s.next_argument++];
    name = argument.substr(0, std::min(argument.size(), kMaxFileName));
  } else {
    end_console_line();
  }
  name = trim_blanks(name);
  if (name.empty()) name = prompt_for_name(unit);

  auto entry = std::make_unique<Unit>();
  entry->number = unit;
  entry->kind = kind;
  if (upper(name) == "USER") name = "CON";
  if (const DeviceEntry* device = find_device(name)) {
    entry->device = device->device;
    entry->name = device->device == Device::Console ? "CON" : upper(name.substr(0, std::min(name.rfind('.'), name.size())));
    entry->key = device->key;
  } else {
    entry->name = name;
    entry->key = file_key(name);
  }

  if (!entry->key.empty())
    for (auto& other : s.units)
      if (other->key == entry->key) fatal_report(6413, "OPEN", entry->name);
  if (entry->device == Device::None) {
    FileIdentity identity = identify_file(entry->name);
    for (auto& other : s.units)
      if (other->device == Device::None && identity.same_as(other->file.identity()))
        fatal_report(6413, "OPEN", entry->name);
  }

  bool stream_device = entry->device == Device::Console || entry->device == Device::Printer ||
                       entry->device == Device::ErrorStream;
  if (stream_device && kind == UnitKind::Unformatted) fatal_report(6202, "OPEN", entry->name);

  if (!stream_device) {
    int error = entry->device == Device::Null
                    ? entry->file.open_device("/dev/null", kDeviceBufferSize)
                    : entry->file.open(entry->name, direction == Direction::Write, kFileBufferSize);
    if (error != 0) fatal_report(open_failure_number(error), "OPEN", entry->name);
  }
  if (s.units.size() >= kMaxFileUnits) {
    entry->file.release();
    fatal_report(6418, "OPEN", entry->name);
  }
  s.units.push_back(std::move(entry));
  return s.units.back().get();
}

Unit* resolve_unit(std::int32_t unit, Direction direction, UnitKind kind) {
  std::string_view word = direction == Direction::Read ? "READ" : "WRITE";
  if (is_console_unit(unit)) {
    if (kind == UnitKind::Unformatted) fatal_report(6204, word, "CON");
    return nullptr;
  }
  Unit* u = find_unit(unit);
  if (!u) u = io_bind_unit(unit, direction, kind);
  if (u->kind != kind) fatal_report(kind == UnitKind::Formatted ? 6200 : 6204, word, u->name);
  return u->device == Device::Console ? nullptr : u;
}

void begin_write(Unit& unit) {
  if (unit.written) return;
  unit.written = true;
  if (unit.kind == UnitKind::Unformatted) {
    // The file mark belongs at the start of the file: a save on a unit that was read replaces
    // the file whole.
    unit.file.cut_from_start();
    unit.file.put(kFileMark);
    unit.at_start = false;
  } else if (unit.file.is_open()) {
    unit.file.cut();
  }
}

namespace {

// Formatted statements hold the traps (io/trap_hold.h): editing a value has its own error numbers
// and never ends the run through an arithmetic trap.

// Records of a disk file: the text exactly, then CR LF.
class FileSink : public RecordSink {
 public:
  explicit FileSink(FileChannel& file) : file_(file) {}
  void put_record(std::string_view record, bool line_end) override {
    file_.put(record.data(), record.size());
    if (line_end) file_.put("\r\n", 2);
  }

 private:
  FileChannel& file_;
};

// Records of the console or a device: the first character acts as carriage control.
class CarriageSink : public RecordSink {
 public:
  CarriageSink(std::FILE* stream, FileChannel* file, bool& pending)
      : stream_(stream), file_(file), pending_(pending) {}
  void put_record(std::string_view record, bool line_end) override {
    text_.clear();
    render_carriage_record(text_, record, line_end, pending_);
    if (file_)
      file_->put(text_.data(), text_.size());
    else
      console_put(stream_, text_);
  }

 private:
  std::FILE* stream_;
  FileChannel* file_;
  bool& pending_;
  std::string text_;
};

// Records read from a file or from standard input. A statement starts at the next record, or at
// what "$" left of the last one; the rest of the last record is passed over when it ends.
class LineSource : public RecordSource {
 public:
  LineSource(LineInput& input, FileChannel* file) : input_(input), file_(file) {}
  std::string_view next_record() override {
    if (first_ && input_.has_held) {
      first_ = false;
      input_.record.swap(input_.held);
      input_.has_held = false;
      return input_.record;
    }
    first_ = false;
    bool got = file_ ? file_->read_record(input_.record) : console_read_line(input_.record);
    if (!got) throw EditError{6501};
    return input_.record;
  }
  void end_statement(std::size_t consumed, bool keep_rest) override {
    if (!keep_rest) return;
    input_.held.assign(input_.record, std::min(consumed, input_.record.size()));
    input_.has_held = true;
  }

 private:
  LineInput& input_;
  FileChannel* file_;
  bool first_ = true;
};

}  // namespace

void io_write_formatted(std::int32_t unit, const Format& format, std::span<const Item> items) {
  TrapHold hold;
  try {
    IoState& s = io_state();
    Unit* u = resolve_unit(unit, Direction::Write, UnitKind::Formatted);
    if (!u) {
      CarriageSink sink(s.console.out, nullptr, s.console_pending);
      format_write(format, items, sink);
      return;
    }
    begin_write(*u);
    switch (u->device) {
      case Device::None: {
        FileSink sink(u->file);
        format_write(format, items, sink);
        break;
      }
      case Device::Null: {
        CarriageSink sink(nullptr, &u->file, u->pending);
        format_write(format, items, sink);
        break;
      }
      case Device::Printer: {
        CarriageSink sink(s.console.out, nullptr, s.console_pending);
        format_write(format, items, sink);
        break;
      }
      default: {
        CarriageSink sink(s.console.err, nullptr, u->pending);
        format_write(format, items, sink);
        break;
      }
    }
  } catch (const EditError& e) {
    io_fatal(e.number, Statement::Write, unit);
  } catch (const std::bad_alloc&) {
    io_fatal(kOutOfMemory, Statement::Write, unit);
  }
}

void io_read_formatted(std::int32_t unit, const Format& format, std::span<const Item> items) {
  TrapHold hold;
  try {
    Unit* u = resolve_unit(unit, Direction::Read, UnitKind::Formatted);
    if (!u) {
      LineSource source(io_state().console_input, nullptr);
      format_read(format, items, source);
      return;
    }
    if (u->device == Device::Printer || u->device == Device::ErrorStream) throw EditError{6500};
    LineSource source(u->input, &u->file);
    format_read(format, items, source);
  } catch (const EditError& e) {
    io_fatal(e.number, Statement::Read, unit);
  } catch (const std::bad_alloc&) {
    io_fatal(kOutOfMemory, Statement::Read, unit);
  }
}

}  // namespace kestrun
