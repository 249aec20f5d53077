#!/usr/bin/env bash
# Builds the release configuration, makes a platform root and installs the driver into it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
out=out
root="$out/root"
rm -rf "$root"
mkdir -p "$out"
build/release/bin/printhost init --root "$root"
echo "run: platform root at $root"
ls -l "$root/spool/drivers/x64/3"
