// The largest basic-only model that fits in the work array of kestrun (50,000 elements: one
// layer of 74 x 74 cells with starting heads kept), run whole with its heads and drawdowns
// printed and saved, beside the time to write the same number of bytes to a file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "io/io.h"

namespace {

namespace fs = std::filesystem;

constexpr int NCOLS = 74, NROWS = 74;

void program() { kestrun::kestrun_main(50000); }

struct Model {
  Model() {
    std::string pattern = (fs::temp_directory_path() / "kestrun_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    char record[128];
    std::string basic = "LARGEST BASIC-ONLY MODEL\nEVERY LAYER PRINTED AND SAVED\n";
    std::snprintf(record, sizeof record, "%10d%10d%10d%10d%10d\n", 1, NROWS, NCOLS, 1, 4);
    basic += record;
    basic += "  0  0  0  0  0  0  0  0  0  0  0 22  0  0  0  0  0  0  0  0  0  0  0  0\n";
    basic += "         0         1\n";                 // BUFF shares RHS; starting heads kept
    basic += "         0         1\n";                 // boundary array: all variable head
    basic += "    -999.0\n";
    basic += "         0     100.0\n";                 // starting heads
    basic += "      10.0         1       1.0\n";
    std::ofstream(dir / "basic.txt", std::ios::binary) << basic;
    std::ofstream(dir / "oc.txt", std::ios::binary) << "         0         0        30        31\n"
                                                       "         0         1         1         0\n"
                                                       "         1         1         1         1\n";
    devnull = std::fopen("/dev/null", "w");
  }
  ~Model() {
    std::fclose(devnull);
    fs::remove_all(dir);
  }

  int run() {
    kestrun::Console console;
    console.out = devnull;
    std::vector<std::string> arguments;
    for (const char* name : {"listing.txt", "basic.txt", "oc.txt", "heads.sav", "ddn.sav"})
      arguments.push_back((dir / name).string());
    return kestrun::io_run_program(arguments, program, console);
  }

  std::uintmax_t bytes_written() const {
    std::uintmax_t total = 0;
    for (const char* name : {"listing.txt", "heads.sav", "ddn.sav"}) total += fs::file_size(dir / name);
    return total;
  }

  fs::path dir;
  std::FILE* devnull;
};

void BM_LargestBasicModelRun(benchmark::State& state) {
  Model model;
  for (auto _ : state)
    if (model.run() != 0) state.SkipWithError("the run did not end with the stop");
  state.counters["bytes"] = static_cast<double>(model.bytes_written());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.bytes_written()));
}
BENCHMARK(BM_LargestBasicModelRun)->Unit(benchmark::kMillisecond);

// The same number of bytes written to a file in records of 132 characters and closed.
void BM_WriteSameBytes(benchmark::State& state) {
  Model model;
  model.run();
  const std::uintmax_t total = model.bytes_written();
  const std::string record(130, 'x');
  const fs::path file = model.dir / "plain.txt";
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    for (std::uintmax_t written = 0; written < total; written += record.size() + 2) {
      std::fwrite(record.data(), 1, record.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
  }
  state.counters["bytes"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
