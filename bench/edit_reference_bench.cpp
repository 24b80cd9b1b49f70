// The long check of the output editing of reals against the slow reference
// (tests/io/edit_reference_support.h): a few million random 32-bit and as many 64-bit values,
// each under every real descriptor of the system's formats and under a random descriptor of its
// own, edited through the output statement and through the reference. The unit test runs the
// same comparison on a smaller sample; this one takes minutes and is run by hand, not in CI.
//
//   edit_reference_bench [VALUES [SEED]]    VALUES of each width (default 1,500,000)
//
// Prints the fields that differ (the first 50) and the number compared; the exit status is 1 when
// any field differs.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/io/edit_reference_support.h"

int main(int argc, char** argv) {
  std::uint64_t values = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1500000;
  std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 19870301;
  std::uint64_t differing = 0;
  std::uint64_t compared = kestrun::reference::compare_with_reference(
      values, seed,
      [&](const std::string& descriptor, double value, bool real32, const std::string& got, const std::string& want) {
        if (++differing > 50) return;
        std::printf("%s of the %s-bit value %.17g: |%s| instead of |%s|\n", descriptor.c_str(), real32 ? "32" : "64",
                    value, got.c_str(), want.c_str());
      });
  std::printf("%" PRIu64 " fields of %" PRIu64 " values of each width compared, %" PRIu64 " differ\n", compared,
              values, differing);
  return differing == 0 ? 0 : 1;
}
