// The end of the run: the stop, the fatal reports, the closing of every unit, and the run of a
// whole program with its arithmetic faults turned into a fatal report.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "io/unit_table.h"

namespace kestrun {

namespace {

// The message line of each fatal report ("- " and this text).
struct ErrorMessage {
  int number;
  const char* text;
};

constexpr ErrorMessage kErrorMessages[] = {
    {6100, "integer input out of range"},
    {6101, "invalid character in integer input"},
    {6102, "second decimal point in real input"},
    {6103, "invalid character in real input"},
    {6104, "real input out of range"},
    {6200, "formatted statement on an unformatted unit"},
    {6202, "unformatted statement on a device"},
    {6204, "unformatted statement on a formatted unit"},
    {6205, "character item needs an A edit descriptor"},
    {6206, "real item needs a D, E, F or G edit descriptor"},
    {6207, "integer item needs an I edit descriptor"},
    {6208, "logical item needs an L edit descriptor"},
    {6302, "second # in integer input"},
    {6303, "integer base outside 2 to 36"},
    {6413, "file already bound to another unit"},
    {6414, "access denied"},
    {6416, "file not found"},
    {6417, "too many open files"},
    {6418, "more than 20 file units"},
    {6419, "not a valid unformatted file"},
    {6421, "write refused"},
    {6422, "disk full"},
    {6500, "read failed"},
    {6501, "end of file"},
    {6508, "record too short for the items read"},
    {6509, "literal text in a format used for reading"},
    {6510, "record longer than 16777216 characters"},
    {6701, "not enough memory"},
    {6980, "number missing in format"},
    {6981, "format does not begin with ("},
    {6982, "zero or negative count in format"},
    {6983, "count not allowed here in format"},
    {6984, "X, H or P without its number in format"},
    {6985, "B not followed by N or Z in format"},
    {6986, "groups nested too deeply in format"},
    {6987, "D, E, F or G without .d in format"},
    {6988, "format ends too early"},
    {6989, "invalid character in format"},
    {6990, "Iw.m with m greater than w in format"},
    {6991, "number too large in format"},
    {6992, "error in format"},
};

const char* message_for(int number) {
  for (const ErrorMessage& m : kErrorMessages)
    if (m.number == number) return m.text;
  return "input/output error";
}

// Arithmetic faults, by the signal's code; all are reported as F6700.
constexpr int kArithmeticFault = 6700;

const char* fault_message(int code) {
  switch (code) {
    case FPE_FLTDIV: return "floating-point division by zero";
    case FPE_FLTINV: return "invalid floating-point operation";
    case FPE_FLTOVF: return "floating-point overflow";
    case FPE_FLTUND: return "floating-point underflow";
    case FPE_FLTRES: return "inexact floating-point result";
    case FPE_FLTSUB: return "subscript out of range";
    case FPE_INTDIV: return "integer division by zero";
    case FPE_INTOVF: return "integer overflow";
    default: return "arithmetic fault";
  }
}

// CR LF, "run-time error F" and four digits, ": WORD(", the name, ")", CR LF, "- ", the message,
// CR LF, on standard error. Formed without allocating, so that a run out of memory still reports.
void write_report(int number, std::string_view word, std::string_view name, std::string_view message) {
  IoState& s = io_state();
  std::fflush(s.console.out);
  char report[64 + 2 * kMaxFileName + 128];
  int length = std::snprintf(report, sizeof report, "\r\nrun-time error F%04d: %.*s(%.*s)\r\n- %.*s\r\n", number,
                             static_cast<int>(word.size()), word.data(), static_cast<int>(name.size()), name.data(),
                             static_cast<int>(message.size()), message.data());
  if (length > 0) console_put(s.console.err, std::string_view(report, std::min<std::size_t>(length, sizeof report - 1)));
  std::fflush(s.console.err);
}

// Closes every unit. A unit whose last records cannot be written out (a full disk) is still
// closed with the others, and the first such failure is reported; returns true after one.
bool close_units() {
  IoState& s = io_state();
  bool failed = false;
  for (auto& u : s.units) {
    try {
      if (u->written) {
        if (u->kind == UnitKind::Unformatted && !u->end_mark_placed) u->file.put(kEndMark);
        if (u->pending && u->device != Device::None) {
          if (u->file.is_open())
            u->file.put("\r\n", 2);
          else
            console_put(u->device == Device::ErrorStream ? s.console.err : s.console.out, "\r\n");
          u->pending = false;
        }
        if (u->file.is_open()) u->file.flush();
      }
    } catch (const EditError& e) {
      if (!failed) write_report(e.number, "WRITE", u->name, message_for(e.number));
      failed = true;
    }
    u->file.release();
  }
  s.units.clear();
  end_console_line();
  std::fflush(s.console.out);
  std::fflush(s.console.err);
  return failed;
}

}  // namespace

void io_close_all() { close_units(); }

void fatal_report(int number, std::string_view word, std::string_view name) {
  write_report(number, word, name, message_for(number));
  close_units();
  throw RunEnd{1};
}

void io_fatal(int number, Statement kind, std::int32_t unit) {
  const char* word = kind == Statement::Read ? "READ" : kind == Statement::Write ? "WRITE" : "OPEN";
  fatal_report(number, word, report_name(unit));
}

void io_stop() {
  IoState& s = io_state();
  end_console_line();
  console_put(s.console.out, "Stop - Program terminated.\r\n");
  // A listing that cannot be written out at the end is a failure, not a normal stop.
  throw RunEnd{close_units() ? 1 : 0};
}

std::string io_message_value(float value) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string shown(text, end);
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return shown;
}

void io_abort(std::int32_t listunit, std::string_view message) {
  io_write_formatted(listunit, FMT("(1X,A)"), {chars(message.data(), static_cast<std::int32_t>(message.size()))});
  console_put(io_state().console.err, message);
  console_put(io_state().console.err, "\r\n");
  close_units();
  throw RunEnd{1};
}

namespace {

sigjmp_buf* fault_jump = nullptr;
volatile std::sig_atomic_t fault_code = 0;

extern "C" void on_arithmetic_fault(int, siginfo_t* info, void*) {
  fault_code = info->si_code;
  siglongjmp(*fault_jump, 1);
}

// Puts back the floating-point environment and the SIGFPE and SIGXFSZ handling found at the
// start. While the run goes on, a write beyond the file-size limit does not kill the process: it
// fails, and the run ends with the disk-full report like any full disk.
class FaultHandling {
 public:
  explicit FaultHandling(sigjmp_buf& jump) : outer_jump_(fault_jump) {
    fegetenv(&saved_env_);
    struct sigaction action {};
    action.sa_sigaction = on_arithmetic_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous_file_size_);
    fault_jump = &jump;
  }
  ~FaultHandling() {
    fesetenv(&saved_env_);
    sigaction(SIGFPE, &previous_, nullptr);
    sigaction(SIGXFSZ, &previous_file_size_, nullptr);
    fault_jump = outer_jump_;
  }
  FaultHandling(const FaultHandling&) = delete;
  FaultHandling& operator=(const FaultHandling&) = delete;
  void traps_off() { fesetenv(&saved_env_); }

 private:
  std::fenv_t saved_env_;
  struct sigaction previous_ {};
  struct sigaction previous_file_size_ {};
  sigjmp_buf* outer_jump_;
};

// Standard input, output and error open, on the null device where one was closed when the
// process started: else the first file bound would take the descriptor and receive the console's
// output (the prompt, the stop, the fatal reports) among its records.
void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

// Real division by zero, invalid operations and overflow trap, and so does an integer division by
// zero; the trap jumps back here, where the run ends with the report
// "run-time error F6700: ARITH()" and a message naming the fault, every unit closed, status 1.
// A program that returns without ending its run has its units closed and status 0. An allocation
// that fails outside a statement ends the run with "run-time error F6701: MEMORY()", every unit
// closed, status 1.
int io_run_program(std::vector<std::string> arguments, void (*program)(), Console console) {
  open_standard_descriptors();
  io_start(std::move(arguments), console);
  sigjmp_buf jump;
  FaultHandling handling(jump);
  if (sigsetjmp(jump, 1) != 0) {
    handling.traps_off();
    write_report(kArithmeticFault, "ARITH", "", fault_message(fault_code));
    close_units();
    return 1;
  }
  try {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    program();
    handling.traps_off();
    return close_units() ? 1 : 0;
  } catch (const RunEnd& end) {
    handling.traps_off();
    return end.status;
  } catch (const std::bad_alloc&) {
    handling.traps_off();
    write_report(kOutOfMemory, "MEMORY", "", message_for(kOutOfMemory));
    close_units();
    return 1;
  }
}

}  // namespace kestrun
