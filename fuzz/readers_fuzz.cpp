// Arbitrary bytes as the input file of the array readers: the control records and the data they
// lead to are taken from the bytes, and a run that ends (a fatal report, the end of the file) is
// the expected end of a bad input. No input may crash, hang or touch memory outside an array.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/io.h"
#include "util/util.h"
#include "util/work_array.h"

namespace {

// The directory of this process's files, removed when the process ends. Its name is kept in a
// plain array, which outlives every exit handler.
char scratch_name[] = "/tmp/kestrun-readers-fuzz-XXXXXX";

const std::string& scratch_dir() {
  static const std::string dir = [] {
    if (!mkdtemp(scratch_name)) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_name, ec);
    });
    return std::string(scratch_name);
  }();
  return dir;
}

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrun;
  const std::string dir = scratch_dir();
  const std::string input = dir + "/input", listing = dir + "/listing";
  write_bytes(input, data, size);
  // Further units that control records may name take copies of the same bytes, so that text and
  // unformatted data come from the input too; beyond these, the file-name prompt meets an empty
  // standard input.
  std::vector<std::string> arguments = {input, listing};
  for (int k = 1; k <= 3; ++k) {
    const std::string extra = dir + "/extra" + std::to_string(k);
    write_bytes(extra, data, size);
    arguments.push_back(extra);
  }
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = std::fopen("/dev/null", "w");
  if (!in || !out || !err) std::abort();
  io_start(arguments, Console{in, out, err});

  std::vector<std::uint32_t> words(3 * 4 + 1, 0);
  RealView layer(words.data(), 12);
  IntView ilayer(words.data(), 12);
  RealView line(words.data(), 5);
  const char* title = "            ARRAY TITLE:";
  try {
    for (int k = 0; k < 4; ++k) {
      util_read_real_2d(layer, title, 4, 3, k, 1, 4);
      util_read_int_2d(ilayer, title, 3, 4, 1 - k, 1, 4);
      util_read_real_1d(line, title, 5, 1, 4);
    }
  } catch (const RunEnd&) {
  }
  io_close_all();
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  if (words.back() != 0) std::abort();  // nothing written beyond the arrays
  return 0;
}
