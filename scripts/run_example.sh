#!/usr/bin/env bash
# Builds kestrun in build/normal (the build tree of scripts/test_all.sh and of the README's build
# command) and runs the example model of examples/basic in a copy under build/normal/example, so
# the source tree stays as it is. The model's files are copied there and the program runs with
# the file names of the folder's args file. JOBS sets the number of build jobs (default: the
# number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
example=examples/basic
build=build/normal
command -v cmake >/dev/null 2>&1 && command -v g++ >/dev/null 2>&1 || {
  if [ "$(id -u)" = 0 ]; then apt-get update -qq && apt-get install -y -qq cmake g++; else
    sudo apt-get update -qq && sudo apt-get install -y -qq cmake g++; fi; }
# A tree configured before keeps its settings; a new one builds the tests only when the test
# framework is there (scripts/test_all.sh installs it and switches them on).
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
else
  tests=OFF
  [ -f /usr/include/gtest/gtest.h ] && tests=ON
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_TESTS=$tests >/dev/null
fi
cmake --build "$build" -j "$jobs" --target kestrun kestrun40 >/dev/null
run=$build/example
rm -rf "$run" && mkdir -p "$run"
cp "$example"/* "$run"/
cd "$run"
mapfile -t args < <(tr -d '\r' < args)
status=0
../kestrun "${args[@]}" || status=$?
echo "Listing written to $run/${args[0]} (exit status $status)"
exit $status
