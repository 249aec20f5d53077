#!/usr/bin/env bash
# Builds the release configuration, makes a platform root, installs the driver
# into it, adds the printer "tarvin 6275" and prints the bundled sample job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
out=out
root="$out/root"
rm -rf "$root"
mkdir -p "$out"
printhost=build/release/bin/printhost
"$printhost" init --root "$root"
"$printhost" --root "$root" add-printer "tarvin 6275"
# The bundled sample: the two-document test job (text in an embedded font, an
# image, PrintTickets at every level), printed through the printer's pipeline.
python3 tests/fixtures/make_xps.py "$out/sample" > /dev/null
"$printhost" --root "$root" print "tarvin 6275" "$out/sample/good/multi.xps" -o "$out/sample-printed.xps"
echo "run: platform root at $root; the printed sample is $out/sample-printed.xps"
