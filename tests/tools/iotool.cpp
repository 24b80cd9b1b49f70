// A small program on the I/O layer: its command-line arguments are the file names of the units
// (as the real program's are), and IOTOOL_OPS holds a script of statements, separated by ";":
//   w U TEXT   formatted write of TEXT (its first character is the carriage control) on unit U
//   r U L      formatted read of one record (A80) from U, written with its trailing blanks
//              removed as a record on unit L
//   u U N      unformatted write of the integers 1..N on unit U
//   v U N      unformatted read of N integers from unit U
//   a U TEXT   io_abort with listing unit U and message TEXT
//   s          io_stop
//   x, n, o, i real division by zero, invalid operation, overflow, integer division by zero
// With IOTOOL_TAIL set, the arguments are that raw command tail, split as the platform would.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/command_line.h"
#include "io/io.h"

namespace {

std::vector<std::string> split_ops(const std::string& text) {
  std::vector<std::string> ops;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string op = text.substr(start, end - start);
    while (!op.empty() && op.front() == ' ') op.erase(0, 1);
    if (!op.empty()) ops.push_back(op);
    start = end + 1;
  }
  return ops;
}

// "U rest": the unit number and what follows it after one blank.
std::int32_t unit_and_rest(const std::string& op, std::string& rest) {
  std::size_t end = op.find(' ', 2);
  std::string number = op.substr(2, end == std::string::npos ? std::string::npos : end - 2);
  rest = end == std::string::npos ? "" : op.substr(end + 1);
  return static_cast<std::int32_t>(std::strtol(number.c_str(), nullptr, 10));
}

volatile float real_zero = 0.0f;
volatile float real_one = 1.0f;
volatile float real_big = 3.0e38f;
volatile float sink;

int integer_quotient(int dividend, int divisor) {
  // The machine's own division, so that the trap is the processor's and not a check of the
  // compiler's.
  int quotient;
  asm volatile("cltd; idivl %2" : "=a"(quotient) : "a"(dividend), "r"(divisor) : "edx", "cc");
  return quotient;
}

// The script and its scratch text live in static storage: an arithmetic trap ends the run by a
// jump that skips the destructors of this function's locals.
std::vector<std::string> ops;
std::string rest;

void script() {
  const char* text = std::getenv("IOTOOL_OPS");
  ops = split_ops(text ? text : "");
  for (const std::string& op : ops) {
    switch (op[0]) {
      case 'w': {
        std::int32_t unit = unit_and_rest(op, rest);
        kestrun::io_write_formatted(unit, FMT("(A)"), {kestrun::chars(rest.data(), static_cast<std::int32_t>(rest.size()))});
        break;
      }
      case 'r': {
        std::int32_t unit = unit_and_rest(op, rest);
        char record[80];
        kestrun::io_read_formatted(unit, FMT("(A80)"), {kestrun::chars(record, 80)});
        std::string line(record, 80);
        line.erase(line.find_last_not_of(' ') + 1);
        kestrun::io_write_formatted(std::atoi(rest.c_str()), FMT("(A)"),
                                    {kestrun::chars(line.data(), static_cast<std::int32_t>(line.size()))});
        break;
      }
      case 'u':
      case 'v': {
        std::int32_t unit = unit_and_rest(op, rest);
        std::vector<std::int32_t> values(static_cast<std::size_t>(std::atoi(rest.c_str())));
        for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<std::int32_t>(k + 1);
        kestrun::Item item = kestrun::int32_run(values.data(), static_cast<std::int32_t>(values.size()));
        if (op[0] == 'u')
          kestrun::io_write_unformatted(unit, {item});
        else
          kestrun::io_read_unformatted(unit, {item});
        break;
      }
      case 'a': {
        std::int32_t unit = unit_and_rest(op, rest);
        kestrun::io_abort(unit, rest);
      }
      case 's':
        kestrun::io_stop();
      case 'x':
        sink = real_one / real_zero;
        break;
      case 'n':
        sink = real_zero / real_zero;
        break;
      case 'o':
        sink = real_big * real_big;
        break;
      case 'i':
        sink = static_cast<float>(integer_quotient(1, static_cast<int>(real_zero)));
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const char* tail = std::getenv("IOTOOL_TAIL")) arguments = kestrun::split_command_tail(tail);
  return kestrun::io_run_program(std::move(arguments), script);
}
