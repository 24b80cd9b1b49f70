// The largest basic-only model that fits in the work array of kestrun (bench/largest_model.h), run
// whole with its heads and drawdowns printed and saved, beside the time to write the same number
// of bytes to a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/largest_model.h"

namespace {

using kestrun::bench::LargestBasicModel;

void BM_LargestBasicModelRun(benchmark::State& state) {
  LargestBasicModel model;
  for (auto _ : state)
    if (model.run() != 0) state.SkipWithError("the run did not end with the stop");
  state.counters["bytes"] = static_cast<double>(model.bytes_written());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.bytes_written()));
}
BENCHMARK(BM_LargestBasicModelRun)->Unit(benchmark::kMillisecond);

// The same number of bytes written to a file in records of 132 characters and closed.
void BM_WriteSameBytes(benchmark::State& state) {
  LargestBasicModel model;
  model.run();
  const std::uintmax_t total = model.bytes_written();
  const std::string record(130, 'x');
  const std::filesystem::path file = model.dir / "plain.txt";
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
