// Instructions of the formatted I/O path, counted by callgrind so that the figures hold on a noisy
// machine: per field of statements of 10 fields for the edits of the listing and the reads of the
// input, beside std::to_chars / std::from_chars on the same values; the fixed cost of one output
// statement; and the whole largest basic-only run per byte written, beside writing the same bytes
// with fwrite.
//
// Without arguments the program runs itself under callgrind (valgrind must be on the PATH) once
// per case at two repeat counts, N and 2N, and prints the table. The difference of the two counts,
// divided by N, leaves out the start-up of the process and everything paid once: the parsing of a
// format at its first use, the binding of a unit, the making of the values and the data file.
//
// A statement of f fields costs fixed + f * per_field; its per-field figure is the difference
// between the statements of 20 and of 10 fields over 10, and the fixed cost what is left of the
// statement of 10 fields.
//
//   instructions_bench                         prints the table
//   instructions_bench CASE REPEATS [BYTES]    runs one case, as callgrind runs it
#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/largest_model.h"
#include "io/format.h"
#include "io/io.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrun;

constexpr int kRepeats = 1000;   // statements of the first count; the second is twice as many
constexpr int kPool = 1000;      // distinct values, taken ten (or twenty) at a time in turn
constexpr int kMaxFields = 20;

// One edit of the table: its descriptor and whether it edits integers.
struct Edit {
  const char* name;
  const char* descriptor;
  bool integer;
};

constexpr Edit kWrites[] = {
    {"write F12.4", "F12.4", false},   {"write G14.6", "G14.6", false},
    {"write 1PG14.6", "1P,G14.6", false}, {"write E12.4", "E12.4", false},
    {"write I5", "I5", true},
};
constexpr Edit kReads[] = {
    {"read F10.0", "F10.0", false},
    {"read I5", "I5", true},
};

// The values: 32-bit reals of either sign from 0.01 to 9999 with all their digits, and integers
// that fill an I5 field. The same seed gives the same values in every process.
struct Values {
  std::vector<float> reals;
  std::vector<std::int32_t> ints;
  Values() {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
    std::uniform_int_distribution<int> exponent(-2, 3);
    std::uniform_int_distribution<int> sign(0, 1);
    std::uniform_int_distribution<std::int32_t> integer(-9999, 99999);
    for (int k = 0; k < kPool + kMaxFields; ++k) {
      float v = mantissa(random);
      int e = exponent(random);
      for (int p = 0; p < e; ++p) v *= 10.0f;
      for (int p = 0; p > e; --p) v /= 10.0f;
      reals.push_back(sign(random) ? -v : v);
      ints.push_back(integer(random));
    }
  }
};

// The text of a field of the input: reals as %10.3f, integers as %5d.
std::string field_text(const Values& values, const Edit& edit, int k) {
  char text[32];
  if (edit.integer)
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(values.ints[k]));
  else
    std::snprintf(text, sizeof text, "%10.3f", static_cast<double>(values.reals[k]));
  return text;
}

// Keeps a value from being optimized away.
template <class T>
void keep(const T& value) {
  __asm__ volatile("" : : "g"(&value) : "memory");
}

std::string scratch(const char* name) {
  return (fs::temp_directory_path() / ("kestrun_instr_" + std::to_string(::getpid()) + "_" + name)).string();
}

Format statement_format(const Edit& edit, int fields) {
  std::string text = "(" + std::to_string(fields) + "(" + edit.descriptor + "))";
  return Format::system(text);
}

void run_write(const Edit& edit, int fields, int repeats) {
  Values values;
  const Format format = statement_format(edit, fields);
  std::string path = scratch("write.lst");
  io_start({path});
  for (int r = 0; r < repeats; ++r) {
    int at = (r * fields) % kPool;
    Item row = edit.integer ? int32_run(&values.ints[at], fields) : real32_run(&values.reals[at], fields);
    io_write_formatted(7, format, {row});
  }
  io_close_all();
  fs::remove(path);
}

void run_to_chars(const Edit& edit, int repeats) {
  Values values;
  char text[64];
  for (int r = 0; r < repeats; ++r) {
    int at = (r * 10) % kPool;
    for (int k = at; k < at + 10; ++k) {
      std::to_chars_result result;
      if (edit.integer) {
        result = std::to_chars(text, text + sizeof text, values.ints[k]);
      } else if (edit.descriptor[0] == 'F') {
        result = std::to_chars(text, text + sizeof text, values.reals[k], std::chars_format::fixed, 4);
      } else if (edit.descriptor[0] == 'E') {
        result = std::to_chars(text, text + sizeof text, values.reals[k], std::chars_format::scientific, 3);
      } else {
        result = std::to_chars(text, text + sizeof text, values.reals[k], std::chars_format::general, 6);
      }
      keep(result);
      keep(text);
    }
  }
}

// The records of the input: statement r of f fields reads record r, which holds the fields of
// values r * f onwards. Enough records for the larger count are written whatever the count.
std::vector<std::string> input_records(const Values& values, const Edit& edit, int fields) {
  std::vector<std::string> records;
  for (int r = 0; r < 2 * kRepeats; ++r) {
    std::string record;
    int at = (r * fields) % kPool;
    for (int k = at; k < at + fields; ++k) record += field_text(values, edit, k);
    records.push_back(record);
  }
  return records;
}

void run_read(const Edit& edit, int fields, int repeats) {
  Values values;
  std::string path = scratch("read.dat");
  {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& record : input_records(values, edit, fields)) out << record << "\r\n";
  }
  const Format format = statement_format(edit, fields);
  float reals[kMaxFields];
  std::int32_t ints[kMaxFields];
  io_start({path});
  for (int r = 0; r < repeats; ++r) {
    io_read_formatted(1, format, {edit.integer ? int32_run(ints, fields) : real32_run(reals, fields)});
    keep(reals);
    keep(ints);
  }
  io_close_all();
  fs::remove(path);
}

void run_from_chars(const Edit& edit, int repeats) {
  Values values;
  const std::vector<std::string> records = input_records(values, edit, 10);
  const std::size_t width = edit.integer ? 5 : 10;
  for (int r = 0; r < repeats; ++r) {
    std::string_view record = records[static_cast<std::size_t>(r)];
    for (std::size_t k = 0; k < 10; ++k) {
      std::string_view field = record.substr(k * width, width);
      std::size_t first = field.find_first_not_of(' ');
      const char* begin = field.data() + (first == std::string_view::npos ? field.size() : first);
      const char* end = field.data() + field.size();
      if (edit.integer) {
        std::int32_t v = 0;
        keep(std::from_chars(begin, end, v));
        keep(v);
      } else {
        float v = 0;
        keep(std::from_chars(begin, end, v));
        keep(v);
      }
    }
  }
}

void run_model(int repeats) {
  bench::LargestBasicModel model;
  for (int r = 0; r < repeats; ++r)
    if (model.run() != 0) std::exit(3);
  std::printf("bytes=%ju\n", model.bytes_written());
}

// The same number of bytes written to a file with fwrite, in records of 130 characters and CR LF.
void run_fwrite(int repeats, std::uintmax_t total) {
  const std::string record(130, 'x');
  std::string path = scratch("plain.txt");
  for (int r = 0; r < repeats; ++r) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (std::uintmax_t written = 0; written < total; written += record.size() + 2) {
      std::fwrite(record.data(), 1, record.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
  }
  fs::remove(path);
}

const Edit* find_edit(std::string_view name) {
  for (const Edit& e : kWrites)
    if (name == e.name) return &e;
  for (const Edit& e : kReads)
    if (name == e.name) return &e;
  return nullptr;
}

// One case in this process. Cases: "<edit>/<fields>" (fields 10 or 20) for the statements,
// "<edit>/lib" for std::to_chars or std::from_chars, "run" and "fwrite".
int run_case(std::string_view name, int repeats, std::uintmax_t bytes) {
  if (name == "run") return run_model(repeats), 0;
  if (name == "fwrite") return run_fwrite(repeats, bytes), 0;
  std::size_t slash = name.find('/');
  const Edit* edit = find_edit(name.substr(0, slash));
  if (!edit || slash == std::string_view::npos) return 2;
  std::string_view what = name.substr(slash + 1);
  bool read = std::string_view(edit->name).starts_with("read");
  if (what == "lib") {
    read ? run_from_chars(*edit, repeats) : run_to_chars(*edit, repeats);
  } else {
    int fields = what == "20" ? 20 : 10;
    read ? run_read(*edit, fields, repeats) : run_write(*edit, fields, repeats);
  }
  return 0;
}

struct Count {
  double instructions = 0;
  std::uintmax_t bytes = 0;
};

// Runs one case under callgrind; the program's instruction count and the bytes it reports.
Count counted(const std::string& name, int repeats, std::uintmax_t bytes = 0) {
  std::string out = scratch("callgrind.out");
  std::string command = "valgrind --tool=callgrind -q --callgrind-out-file=" + out + " /proc/" +
                        std::to_string(::getpid()) + "/exe '" + name + "' " + std::to_string(repeats) + " " +
                        std::to_string(bytes);
  Count count;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) std::exit(4);
  char line[256];
  while (std::fgets(line, sizeof line, pipe))
    if (std::strncmp(line, "bytes=", 6) == 0) count.bytes = std::strtoumax(line + 6, nullptr, 10);
  if (::pclose(pipe) != 0) {
    std::fprintf(stderr, "case %s failed under callgrind\n", name.c_str());
    std::exit(5);
  }
  std::ifstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    if (text.starts_with("totals:") || text.starts_with("summary:"))
      count.instructions = std::strtod(text.c_str() + text.find(':') + 1, nullptr);
  }
  fs::remove(out);
  return count;
}

// Instructions of one repeat of the case.
double per_repeat(const std::string& name, int repeats, std::uintmax_t bytes = 0) {
  return (counted(name, 2 * repeats, bytes).instructions - counted(name, repeats, bytes).instructions) / repeats;
}

int print_table() {
  std::printf("instructions per field, statements of 10 fields (callgrind, %d and %d statements)\n",
              kRepeats, 2 * kRepeats);
  std::printf("%-16s %10s %12s %14s\n", "edit", "kestrun", "fixed/stmt", "to/from_chars");
  for (std::span<const Edit> table : {std::span<const Edit>(kWrites), std::span<const Edit>(kReads)}) {
    for (const Edit& e : table) {
      std::string name = e.name;
      double ten = per_repeat(name + "/10", kRepeats);
      double twenty = per_repeat(name + "/20", kRepeats);
      double lib = per_repeat(name + "/lib", kRepeats) / 10;
      double field = (twenty - ten) / 10;
      std::printf("%-16s %10.1f %12.1f %14.1f\n", e.name, field, ten - 10 * field, lib);
    }
  }
  Count once = counted("run", 1), twice = counted("run", 2);
  double run = (twice.instructions - once.instructions) / static_cast<double>(once.bytes);
  double plain = per_repeat("fwrite", 1, once.bytes) / static_cast<double>(once.bytes);
  std::printf("\nwhole largest basic-only run (%d x %d): %ju bytes written\n", bench::kLargestNROWS,
              bench::kLargestNCOLS, once.bytes);
  std::printf("%-16s %10.2f instructions per byte\n", "kestrun", run);
  std::printf("%-16s %10.2f instructions per byte\n", "fwrite", plain);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3) return run_case(argv[1], std::atoi(argv[2]), argc >= 4 ? std::strtoumax(argv[3], nullptr, 10) : 0);
  return print_table();
}
