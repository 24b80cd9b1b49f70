// The I/O layer as the rest of the system sees it: statements on numbered units, the stop and
// the fatal report. No operation returns an error: every failure ends the run through io_fatal.
//
// Units 0, 5 and 6 are the console; every other unit number is bound to a file at its first use,
// by the next command-line argument or, when that is missing or blank, by the file-name prompt.
//
// The end of a run goes one way: every unit is closed, then RunEnd is thrown carrying the exit
// status. main() catches it and returns the status; tests catch it to run whole models in-process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/format.h"
#include "io/item.h"

namespace kestrun {

// Thrown after every unit has been closed, to end the run with this exit status.
struct RunEnd {
  int status;
};

// The statement kind named in a fatal report.
enum class Statement { Read, Write, Open };

// The process's console and command line, as the I/O layer uses them.
struct Console {
  std::FILE* in = stdin;    // standard input: the file-name prompt's replies, console reads
  std::FILE* out = stdout;  // standard output: console writes, the prompt, the stop message
  std::FILE* err = stderr;  // standard error: fatal reports, the ERR device
};

// Starts a run: forgets every unit (without closing), takes the command-line arguments (the
// arguments after the program name, in order) and the console streams. The argument counter
// starts at the first of them.
void io_start(std::vector<std::string> arguments, Console console = {});

// Formatted statements: one or more records under the format.
void io_write_formatted(std::int32_t unit, const Format& format, std::span<const Item> items);
void io_read_formatted(std::int32_t unit, const Format& format, std::span<const Item> items);
inline void io_write_formatted(std::int32_t unit, const Format& format, std::initializer_list<Item> items = {}) {
  io_write_formatted(unit, format, std::span<const Item>(items.begin(), items.size()));
}
inline void io_read_formatted(std::int32_t unit, const Format& format, std::initializer_list<Item> items) {
  io_read_formatted(unit, format, std::span<const Item>(items.begin(), items.size()));
}

// Unformatted statements: one record each. A read with no items skips one record.
void io_write_unformatted(std::int32_t unit, std::span<const Item> items);
void io_read_unformatted(std::int32_t unit, std::span<const Item> items);
inline void io_write_unformatted(std::int32_t unit, std::initializer_list<Item> items) {
  io_write_unformatted(unit, std::span<const Item>(items.begin(), items.size()));
}
inline void io_read_unformatted(std::int32_t unit, std::initializer_list<Item> items) {
  io_read_unformatted(unit, std::span<const Item>(items.begin(), items.size()));
}

// Normal end of the run: "Stop - Program terminated." on standard output, every unit closed,
// exit status 0.
[[noreturn]] void io_stop();

// Fatal report of I/O or editing error `number` (6416 for F6416) met by a statement of `kind` on
// `unit`: the report on standard error, every unit closed, exit status 1.
[[noreturn]] void io_fatal(int number, Statement kind, std::int32_t unit);

// Ends the run on input that the program cannot compute with and that no check of the original
// design catches (a step length that divides by zero, a dimension below 1, an allotment beyond
// the 32-bit range): `message` as a listing record " message" on `listunit` and, followed by
// CR LF, on standard error; then every unit closed and exit status 1.
[[noreturn]] void io_abort(std::int32_t listunit, std::string_view message);

// A 32-bit real as such a message shows it: its shortest decimal form that reads back as the same
// value, in capitals ("100", "0.5", "1E+30").
std::string io_message_value(float value);

// Writes out and closes every bound unit (unformatted units get their end mark) and ends a
// pending console line. Runs at every end of the run; safe to call more than once.
void io_close_all();

}  // namespace kestrun

namespace kestrun {

// Runs `program` as the whole run of a program: starts the I/O layer with the arguments, makes
// the arithmetic faults that input can provoke (real division by zero, invalid operation,
// overflow, integer division by zero) end the run with a fatal report after every unit is closed,
// and returns the exit status of the run's end. The floating-point environment and signal
// handling are restored before it returns.
int io_run_program(std::vector<std::string> arguments, void (*program)(), Console console = {});

}  // namespace kestrun
