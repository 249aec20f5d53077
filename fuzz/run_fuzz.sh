#!/usr/bin/env bash
# Runs one fuzz target briefly on a scratch corpus seeded from compiled files.
#   run_fuzz.sh TARGET SEED_DIR [SEED...]
set -euo pipefail
target=$1
seed_dir=$2
shift 2
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for seed in "$@"; do
  if [ -n "$seed_dir" ] && [ -f "$seed_dir/$seed" ]; then cp "$seed_dir/$seed" "$corpus/"; fi
done
"$target" -runs="${FUZZ_RUNS:-30000}" -max_total_time="${FUZZ_SECONDS:-20}" -max_len=65536 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
