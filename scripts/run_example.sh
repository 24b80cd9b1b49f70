#!/usr/bin/env bash
# Builds kestrun and runs the example model in examples/basic; the run's files are left in
# build/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v cmake >/dev/null 2>&1 && command -v g++ >/dev/null 2>&1 || {
  if [ "$(id -u)" = 0 ]; then apt-get update -qq && apt-get install -y -qq cmake g++; else
    sudo apt-get update -qq && sudo apt-get install -y -qq cmake g++; fi; }
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTRUN_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 4)" --target kestrun kestrun40 >/dev/null
rm -rf build/example && mkdir -p build/example
cp examples/basic/* build/example/
cd build/example
mapfile -t args < args
../release/kestrun "${args[@]}"
echo "Listing written to build/example/${args[0]}"
