// The largest basic-only model that fits in the work array of kestrun (50,000 elements: one layer
// of 78 rows and 71 columns with starting heads kept takes 49,995 of them), with its heads and
// drawdowns printed and saved every step. The model lives in a scratch directory of its own,
// removed at the end.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "io/io.h"

namespace kestrun::bench {

inline constexpr int kLargestNROWS = 78;
inline constexpr int kLargestNCOLS = 71;

struct LargestBasicModel {
  LargestBasicModel() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kestrun_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    char record[128];
    std::string basic = "LARGEST BASIC-ONLY MODEL\nEVERY LAYER PRINTED AND SAVED\n";
    std::snprintf(record, sizeof record, "%10d%10d%10d%10d%10d\n", 1, kLargestNROWS, kLargestNCOLS, 1, 4);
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
  ~LargestBasicModel() {
    std::fclose(devnull);
    std::filesystem::remove_all(dir);
  }
  LargestBasicModel(const LargestBasicModel&) = delete;
  LargestBasicModel& operator=(const LargestBasicModel&) = delete;

  // One whole run; its exit status (0 after the stop).
  int run() {
    kestrun::Console console;
    console.out = devnull;
    std::vector<std::string> arguments;
    for (const char* name : {"listing.txt", "basic.txt", "oc.txt", "heads.sav", "ddn.sav"})
      arguments.push_back((dir / name).string());
    return kestrun::io_run_program(arguments, [] { kestrun::kestrun_main(50000); }, console);
  }

  // Bytes of the listing and the two save files the last run left.
  std::uintmax_t bytes_written() const {
    std::uintmax_t total = 0;
    for (const char* name : {"listing.txt", "heads.sav", "ddn.sav"}) total += std::filesystem::file_size(dir / name);
    return total;
  }

  std::filesystem::path dir;
  std::FILE* devnull;
};

}  // namespace kestrun::bench
