// Cost per record of formatted statements on a disk-file unit: two listing lines of the system's
// own formats written, and a row of ten values read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "io/io.h"

namespace {

std::string scratch_path(const char* name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/kestrun-io-bench-" + std::to_string(::getpid()) + "-" + name;
}

// Restarts the layer on a fresh binding of the file every so many records, so that a written file
// stays small and a read file is never exhausted; the restart is not timed. The file is removed
// at the end.
constexpr std::int64_t kRecordsPerFile = 200000;

template <typename Body>
void run_records(benchmark::State& state, const std::string& path, Body body) {
  kestrun::io_start({path});
  std::int64_t in_file = 0;
  for (auto _ : state) {
    if (in_file == kRecordsPerFile) {
      state.PauseTiming();
      kestrun::io_close_all();
      kestrun::io_start({path});
      in_file = 0;
      state.ResumeTiming();
    }
    body();
    ++in_file;
  }
  kestrun::io_close_all();
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteElementsLine(benchmark::State& state) {
  std::int32_t used = 12345, size = 50000;
  run_records(state, scratch_path("elements.lst"), [&] {
    kestrun::io_write_formatted(4, FMT("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)"),
                                {kestrun::item(used), kestrun::item(size)});
  });
}
BENCHMARK(BM_WriteElementsLine);

void BM_WriteWrappedRowOfTen(benchmark::State& state) {
  std::int32_t row = 7;
  float values[10];
  for (int k = 0; k < 10; ++k) values[k] = 100.0f + 1.37f * static_cast<float>(k * k) - 0.001f * k;
  run_records(state, scratch_path("row.lst"), [&] {
    kestrun::io_write_formatted(4, FMT("('0',I3,2X,1P,G11.4,9(1X,G11.4),/,(5X,10(1X,G11.4)))"),
                                {kestrun::item(row), kestrun::real32_run(values, 10)});
  });
}
BENCHMARK(BM_WriteWrappedRowOfTen);

void BM_ReadRowOfTenF10(benchmark::State& state) {
  std::string path = scratch_path("rows.dat");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (std::int64_t r = 0; r < kRecordsPerFile; ++r) {
      for (int k = 0; k < 10; ++k) std::fprintf(f, "%10.3f", 10.0 * k + 0.001 * static_cast<double>(r % 1000));
      std::fputs("\r\n", f);
    }
    std::fclose(f);
  }
  float values[10];
  // Every fresh start binds the data file anew and reads it from its first row.
  run_records(state, path, [&] {
    kestrun::io_read_formatted(1, FMT("(10F10.0)"), {kestrun::real32_run(values, 10)});
    benchmark::DoNotOptimize(values);
  });
}
BENCHMARK(BM_ReadRowOfTenF10);

}  // namespace

BENCHMARK_MAIN();
