#!/usr/bin/env bash
# Builds the release configuration (the driver, printhost and the build tools;
# no test, benchmark or fuzz target), makes a platform root, installs the
# driver into it, adds the printer "tarvin 6275" and prints the bundled sample
# job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRINTHOST_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
out=out
root="$out/root"
rm -rf "$root"
mkdir -p "$out"
printhost=$build/bin/printhost
"$printhost" init --root "$root"
"$printhost" --root "$root" add-printer "tarvin 6275"
# The bundled sample: the two-document test job (text in an embedded font, an
# image, PrintTickets at every level), printed through the printer's pipeline.
# The build's Python interpreter makes it (see CMakeLists.txt).
python=$(sed -n 's/^PRINTHOST_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt")
"$python" tests/fixtures/make_xps.py "$out/sample" > /dev/null
"$printhost" --root "$root" print "tarvin 6275" "$out/sample/good/multi.xps" -o "$out/sample-printed.xps"
echo "run: platform root at $root; the printed sample is $out/sample-printed.xps"
