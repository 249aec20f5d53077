#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, checks that
# the platform's areas call down only, runs every test, then (where clang is
# installed) builds the fuzz targets apart and runs each briefly on corpora
# seeded from the compiled model files. Prints how long each phase took and
# the ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
build=build/asan

phases=()
# phase NAME COMMAND...: runs the command and notes its wall-clock time.
phase() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  phases+=("$(printf '%-12s %5d s' "$name" $((SECONDS - start)))")
  return $rc
}
report_phases() {
  local rc=$?
  echo "test.sh: phase times"
  printf '  %s\n' "${phases[@]}"
  exit $rc
}
trap report_phases EXIT

# clang compiles the sanitizer build about twice as fast as GCC; GCC when it
# is missing.
compilers=()
if command -v clang++ > /dev/null 2>&1; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

phase install ./scripts/install-deps.sh
# A tree configured with another compiler makes CMake drop its cache, and with
# it the options given here: start that tree afresh instead.
if [ -f "$build/CMakeCache.txt" ] && [ ${#compilers[@]} -gt 0 ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
phase configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRINTHOST_SANITIZE=ON \
  -DPRINTHOST_TESTS=ON "${compilers[@]}"
phase build cmake --build "$build" -j "$jobs"
phase "layer check" ./scripts/check-layers.sh "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
rm -rf "$build/test-results"
tests=0
phase tests ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 \
  --output-junit "$PWD/$build/test-results/ctest.xml" || tests=$?
python=$(sed -n 's/^PRINTHOST_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt")
"$python" scripts/test-report.py "$build"
if [ "$tests" -ne 0 ]; then exit "$tests"; fi

fuzz_build() {
  cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DPRINTHOST_SEED_DIR="$PWD/$build/driver"
  cmake --build build/fuzz -j "$jobs"
}
if command -v clang++ > /dev/null 2>&1; then
  phase "fuzz build" fuzz_build
  phase "fuzz runs" ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 300
else
  echo "test.sh: clang++ not found, fuzz targets skipped"
fi
