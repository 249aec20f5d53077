#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, checks that
# the platform's areas call down only, runs every test, then (where clang is
# installed) builds the fuzz targets apart and runs each briefly on corpora
# seeded from the compiled model files.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRINTHOST_SANITIZE=ON
cmake --build build/asan -j "$jobs"
./scripts/check-layers.sh build/asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600

if command -v clang++ > /dev/null 2>&1; then
  cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DPRINTHOST_SEED_DIR="$PWD/build/asan/driver"
  cmake --build build/fuzz -j "$jobs"
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300
else
  echo "test.sh: clang++ not found, fuzz targets skipped"
fi
