// The program: the file names of the run's units come from the command line.
#include <string>
#include <vector>

#include "driver/driver.h"
#include "io/io.h"

#ifndef KESTRUN_XSIZE
#error "KESTRUN_XSIZE, the number of elements of the work array, must be defined by the build"
#endif

namespace {

void program() { kestrun::kestrun_main(KESTRUN_XSIZE); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kestrun::io_run_program(std::move(args), program);
}
