// The largest model with every package switched on that fits in the work array of kestrun
// (50,000 elements), run whole, beside the time to write the same number of bytes to a file.
//
// One layer of 53 rows and 54 columns (2,862 cells) takes 49,844 elements: the basic package,
// BCF1 (transient, confined), WEL1 (10 wells), DRN1 (10 drains), RCH1 (option 1), EVT1 (option 1),
// RIV1 (a river along the middle row, 53 reaches), GHB1 (a boundary along the last column, 53
// entries) and SIP1. Column 1 is held at a constant head. One stress period of two time steps;
// output control prints the heads and the budget and saves the heads at both steps, and every
// package saves its cell-by-cell flows on one unit. A row or column more no longer fits.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "io/io.h"

namespace {

constexpr int kNROWS = 53;
constexpr int kNCOLS = 54;
constexpr std::int32_t kWorkArray = 50000;

std::string record(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The entries of a list package's file for one stress period: the maximum and the cell-by-cell
// unit, the count, then layer, row, column and the package's values of each entry.
struct ListFile {
  std::vector<std::string> entries;
  void add(int row, int column, const std::string& values) {
    entries.push_back(record("%10d%10d%10d", 1, row, column) + values + "\n");
  }
  std::string file(int cbc_unit) const {
    const int n = static_cast<int>(entries.size());
    std::string f = record("%10d%10d\n%10d\n", n, cbc_unit, n);
    for (const std::string& e : entries) f += e;
    return f;
  }
};

struct FullModel {
  FullModel() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kestrun_full_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    constexpr int cbc = 40;

    std::string basic = "LARGEST MODEL WITH EVERY PACKAGE\nONE LAYER, CONSTANT HEAD IN COLUMN 1\n";
    basic += record("%10d%10d%10d%10d%10d\n", 1, kNROWS, kNCOLS, 1, 4);
    basic += " 11 12 13 14 15  0 17 18 19  0  0 22  0  0  0  0  0  0  0  0  0  0  0  0\n";
    basic += record("%10d%10d\n", 0, 0);
    basic += record("%10d%10d%-20s%10d\n", 1, 1, record("(%dI2)", kNCOLS).c_str(), -1);
    std::string row = "-1";
    for (int j = 2; j <= kNCOLS; ++j) row += " 1";
    for (int i = 1; i <= kNROWS; ++i) basic += row + "\n";
    basic += "    -999.0\n";
    basic += "         0      10.0\n";
    basic += "       1.0         2       1.0\n";
    write("basic.txt", basic);

    std::string bcf = "         0        40\n 0\n";
    for (const char* value : {"1.0", "100.0", "100.0", "0.0001", "500.0"}) bcf += record("%10d%10s\n", 0, value);
    write("bcf.txt", bcf);

    ListFile wells, drains, river, bounds;
    for (int e = 0; e < 10; ++e) {
      wells.add(1 + e * kNROWS / 10, kNCOLS / 2, "     -20.0");
      drains.add(1 + e * kNROWS / 10, kNCOLS / 3, "       9.0       5.0");
    }
    for (int j = 2; j <= kNCOLS; ++j) river.add((kNROWS + 1) / 2, j, "       9.5      50.0       8.0");
    for (int i = 1; i <= kNROWS; ++i) bounds.add(i, kNCOLS, "       8.0      20.0");
    write("wel.txt", wells.file(cbc));
    write("drn.txt", drains.file(cbc));
    write("riv.txt", river.file(cbc));
    write("ghb.txt", bounds.file(cbc));
    write("rch.txt", "         1        40\n         0         0\n         0     0.001\n");
    write("evt.txt",
          "         1        40\n         0         0         0         0\n"
          "         0      10.5\n         0     0.002\n         0       3.0\n");
    write("sip.txt", "       100         5\n       1.0     0.001         1       0.0         1\n");
    const std::string step = "         0         1         1         1\n         1         0         1         0\n";
    write("oc.txt", "         4         0        30         0\n" + step + step);
    devnull = std::fopen("/dev/null", "w");
  }
  ~FullModel() {
    std::fclose(devnull);
    std::filesystem::remove_all(dir);
  }
  FullModel(const FullModel&) = delete;
  FullModel& operator=(const FullModel&) = delete;

  void write(const char* name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  // One whole run; its exit status (0 after the stop). The files in the order the run binds its
  // units: listing, basic, the packages' files, output control, then the cell-by-cell and head
  // save files at their first write.
  int run() {
    kestrun::Console console;
    console.out = devnull;
    std::vector<std::string> arguments;
    for (const char* name : {"listing.txt", "basic.txt", "bcf.txt", "wel.txt", "drn.txt", "rch.txt", "evt.txt",
                             "riv.txt", "ghb.txt", "sip.txt", "oc.txt", "cbc.sav", "heads.sav"})
      arguments.push_back((dir / name).string());
    return kestrun::io_run_program(arguments, [] { kestrun::kestrun_main(kWorkArray); }, console);
  }

  std::uintmax_t bytes_written() const {
    std::uintmax_t total = 0;
    for (const char* name : {"listing.txt", "cbc.sav", "heads.sav"}) total += std::filesystem::file_size(dir / name);
    return total;
  }

  // The work-array figure of the listing's last allotment line.
  long elements_used() const {
    std::ifstream listing(dir / "listing.txt", std::ios::binary);
    std::string line;
    long used = 0;
    while (std::getline(listing, line))
      if (line.find("ELEMENTS OF X ARRAY USED OUT OF") != std::string::npos) used = std::stol(line);
    return used;
  }

  std::filesystem::path dir;
  std::FILE* devnull;
};

void BM_FullModelRun(benchmark::State& state) {
  FullModel model;
  for (auto _ : state)
    if (model.run() != 0) state.SkipWithError("the run did not end with the stop");
  state.counters["bytes"] = static_cast<double>(model.bytes_written());
  state.counters["elements"] = static_cast<double>(model.elements_used());
  state.counters["cells"] = kNROWS * kNCOLS;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.bytes_written()));
}
BENCHMARK(BM_FullModelRun)->Unit(benchmark::kMillisecond);

// The same number of bytes written to a file in records of 132 characters and closed.
void BM_FullModelWriteSameBytes(benchmark::State& state) {
  FullModel model;
  model.run();
  const std::uintmax_t total = model.bytes_written();
  const std::string line(130, 'x');
  const std::filesystem::path file = model.dir / "plain.txt";
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    for (std::uintmax_t written = 0; written < total; written += line.size() + 2) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
  }
  state.counters["bytes"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_FullModelWriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
