#!/usr/bin/env bash
# Builds kestrun twice, in build/normal (the tree of scripts/run_example.sh and of the README's
# build command) and in build/sanitize (AddressSanitizer + UndefinedBehaviorSanitizer), and runs
# every test under both builds. Installs the build tools first when they are missing. JOBS sets
# the number of build and test jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  fi
fi

jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
for config in normal sanitize; do
  dir=build/$config
  if [ $config = sanitize ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DKESTRUN_SANITIZE=ON -DKESTRUN_TESTS=ON >/dev/null
  else
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUN_TESTS=ON >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($config build)"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
