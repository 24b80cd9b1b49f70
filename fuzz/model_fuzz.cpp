// Fuzz target of the whole program: one input is a whole model, run in-process with the work array
// of the 50,000-element program. The input is split into the model's files at every line that
// holds only "%%": the first piece is the basic input file, the others follow it as the next
// command-line arguments (the packages' files in the order the run binds them, then any array or
// output-control file), and after them come the names of the files the run may write. Standard
// input is empty, so a unit without a name meets the end of file at the file-name prompt.
//
// A run must end through one of its own ends: the stop, a fatal report or a message ending the
// run, each giving io_run_program an exit status of 0 or 1. A crash, a sanitizer report, a hang, an
// exit status other than 0 or 1, a descriptor left open or arithmetic traps left enabled after the
// run are faults.
//
// Caps that keep one execution within milliseconds. The number of stress periods is bounded by the
// period records of the basic file, and array reads by the records of the files; what input alone
// can make long is the number of time steps and iterations, and formats that repeat skips by the
// billion. So an input is passed over (not run) when:
//   - a solver is switched on (element 9 or 11 of the unit table) and output control is not
//     (element 12): every time step then reads an output-control record, so the steps are bounded
//     by the input's records; without output control NSTEPS alone would set them;
//   - a solver is switched on and the grid has more than kMaxCellsWithSolver cells;
//   - a solver's file is not a file of its own (its unit shared with another package, the basic
//     file, the listing or the console), so that its first record can be found here, or that
//     record asks for more than kMaxIterations iterations;
//   - columns 21-40 of any record, taken as an array format, would walk more than kMaxFormatSteps
//     descriptors for one row.
// These fields are read with the program's own I/O layer, so their editing (blanks, commas,
// base#digits) is the run's. Where that read already fails, the run fails there too and is run.
//
// Build and run (clang, ASan + UBSan + libFuzzer), a few workers for half an hour:
//   cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DKESTRUN_FUZZ=ON -DKESTRUN_TESTS=OFF
//   cmake --build build/fuzz -j 8 --target model_fuzz
//   mkdir -p build/fuzz/corpus/model
//   UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build/fuzz/fuzz/model_fuzz -max_len=4096
//     -timeout=10 -dict=fuzz/model_fuzz.dict -jobs=6 -workers=6 -max_total_time=1800
//     build/fuzz/corpus/model fuzz/model_corpus
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "io/format.h"
#include "io/io.h"

namespace {

using kestrun::Format;
using kestrun::FormatNode;

constexpr std::int32_t kWorkArray = 50000;
constexpr std::int64_t kMaxCellsWithSolver = 200;
constexpr std::int32_t kMaxIterations = 10;
constexpr double kMaxFormatSteps = 20000;
constexpr std::size_t kMaxFiles = 14;
constexpr int kOutputNames = 8;

// Elements of the unit table, counted from 1.
constexpr int kBCF1 = 1, kWEL1 = 2, kDRN1 = 3, kRIV1 = 4, kEVT1 = 5, kGHB1 = 7, kRCH1 = 8, kSIP1 = 9, kSOR1 = 11,
              kOC = 12;
// The packages in the order the run first reads their files.
constexpr int kBindingOrder[] = {kBCF1, kWEL1, kDRN1, kRCH1, kEVT1, kRIV1, kGHB1, kSIP1, kSOR1};

// The directory of this process's files, in memory where the machine has a memory-backed file
// system, removed when the process ends; its name is kept in a plain array, which outlives every
// exit handler.
char scratch_name[] = "/dev/shm/kestrun-model-fuzz-XXXXXX";

const std::string& scratch_dir() {
  static const std::string dir = [] {
    if (!mkdtemp(scratch_name)) {
      std::snprintf(scratch_name, sizeof scratch_name, "%s", "/tmp/kestrun-model-XXXXXX");
      if (!mkdtemp(scratch_name)) std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_name, ec);
    });
    return std::string(scratch_name);
  }();
  return dir;
}

struct NullConsole {
  NullConsole() : in(std::tmpfile()), out(std::fopen("/dev/null", "w")), err(std::fopen("/dev/null", "w")) {
    if (!in || !out || !err) std::abort();
  }
  kestrun::Console console() {
    std::rewind(in);
    return kestrun::Console{in, out, err};
  }
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

NullConsole& null_console() {
  static NullConsole c;
  return c;
}

// The pieces of the input between lines that hold only "%%" (with LF or CR LF).
std::vector<std::string_view> split_files(std::string_view input) {
  std::vector<std::string_view> files;
  std::size_t start = 0, line = 0;
  while (line <= input.size() && files.size() + 1 < kMaxFiles) {
    std::size_t end = input.find('\n', line);
    if (end == std::string_view::npos) break;
    std::string_view text = input.substr(line, end - line);
    if (text == "%%" || text == "%%\r") {
      files.push_back(input.substr(start, line - start));
      start = end + 1;
    }
    line = end + 1;
  }
  files.push_back(input.substr(start));
  return files;
}

void write_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// An upper bound of the descriptors one walk through the format visits.
double walk_steps(const Format& format) {
  double steps = 0;
  std::vector<double> factor{1.0};
  for (const FormatNode& node : format.nodes()) {
    switch (node.op) {
      case FormatNode::Op::GroupOpen: factor.push_back(factor.back() * node.repeat); break;
      case FormatNode::Op::GroupClose:
        if (factor.size() > 1) factor.pop_back();
        break;
      default: steps += factor.back() * (node.repeat > 0 ? node.repeat : 1); break;
    }
  }
  return steps;
}

// True when columns 21-40 of some record, read as an array format, walk too far.
bool has_costly_format(std::string_view file) {
  std::size_t line = 0;
  while (line < file.size()) {
    std::size_t end = file.find('\n', line);
    if (end == std::string_view::npos) end = file.size();
    std::string_view record = file.substr(line, end - line);
    if (record.size() > 20) {
      std::string_view field = record.substr(20, 20);
      if (field.find('(') != std::string_view::npos && walk_steps(Format::runtime(field)) > kMaxFormatSteps)
        return true;
    }
    line = end + 1;
  }
  return false;
}

// What the run's first records ask for: the dimensions and the unit table of the basic file, and
// each solver's iteration limit. `readable` is false where the run itself fails on those records.
struct RunDemand {
  bool readable = true;
  std::int32_t dims[5] = {};
  std::int32_t IUNIT[24] = {};
};

RunDemand read_demand(const std::string& basic) {
  RunDemand d;
  kestrun::io_start({basic}, null_console().console());
  try {
    kestrun::io_read_formatted(1, FMT("(//5I10/24I3)"), {kestrun::int32_run(d.dims, 5), kestrun::int32_run(d.IUNIT, 24)});
  } catch (const kestrun::RunEnd&) {
    d.readable = false;
  }
  kestrun::io_close_all();
  return d;
}

// ITERMAX from the first record of a solver's file; a record the run cannot read gives 0.
std::int32_t read_itermax(const std::string& path) {
  std::int32_t ITERMAX = 0;
  kestrun::io_start({path}, null_console().console());
  try {
    kestrun::io_read_formatted(19, FMT("(I10)"), {kestrun::item(ITERMAX)});
  } catch (const kestrun::RunEnd&) {
    ITERMAX = 0;
  }
  kestrun::io_close_all();
  return ITERMAX;
}

bool within_caps(const std::vector<std::string_view>& files, const std::vector<std::string>& paths) {
  for (std::string_view file : files)
    if (has_costly_format(file)) return false;
  const RunDemand d = read_demand(paths[0]);
  if (!d.readable) return true;
  auto on = [&](int element) { return d.IUNIT[element - 1] > 0; };
  if (!on(kSIP1) && !on(kSOR1)) return true;
  if (!on(kOC)) return false;
  std::int64_t cells = 1;
  for (int k = 0; k < 3; ++k) {
    if (d.dims[k] < 1) return true;  // the run ends at the dimensions
    cells *= d.dims[k];
    if (cells > kMaxCellsWithSolver) return false;
  }
  // The files of the packages as the run binds them: the listing is unit 4 and the basic file unit
  // 1; the console units take no file; a unit already bound takes none.
  std::vector<std::int32_t> bound = {4, 1, 0, 5, 6};
  std::size_t next = 1;
  for (int element : kBindingOrder) {
    const std::int32_t unit = d.IUNIT[element - 1];
    if (unit <= 0) continue;
    bool shared = false;
    for (std::int32_t b : bound) shared = shared || b == unit;
    if (element == kSIP1 || element == kSOR1) {
      if (shared) return false;
      if (next < files.size() && read_itermax(paths[next]) > kMaxIterations) return false;
    }
    if (!shared) {
      bound.push_back(unit);
      ++next;
    }
  }
  return true;
}

int open_descriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = scratch_dir();
  const std::vector<std::string_view> files = split_files(std::string_view(reinterpret_cast<const char*>(data), size));

  std::vector<std::string> inputs;
  for (std::size_t k = 0; k < files.size(); ++k) {
    inputs.push_back(dir + "/in" + std::to_string(k));
    write_file(inputs.back(), files[k]);
  }
  if (!within_caps(files, inputs)) return -1;

  // Names of files the run writes: none is left from an earlier input.
  std::vector<std::string> arguments = {dir + "/listing"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  for (int k = 1; k <= kOutputNames; ++k) arguments.push_back(dir + "/out" + std::to_string(k));
  std::error_code ec;
  std::filesystem::remove(arguments.front(), ec);
  for (int k = 1; k <= kOutputNames; ++k) std::filesystem::remove(dir + "/out" + std::to_string(k), ec);

  const int descriptors = open_descriptors();
  const int status = kestrun::io_run_program(arguments, [] { kestrun::kestrun_main(kWorkArray); }, null_console().console());
  if (status != 0 && status != 1) __builtin_trap();
  if (open_descriptors() != descriptors) __builtin_trap();
  if (fegetexcept() != 0) __builtin_trap();
  return 0;
}
