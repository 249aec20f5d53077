#!/usr/bin/env bash
# Each resource library's dynamic symbol table defines DllInitialize only.
set -euo pipefail
for lib in "$@"; do
  defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
  if [ "$defined" != "DllInitialize " ]; then
    echo "$lib exports: $defined" >&2
    exit 1
  fi
done
echo "exports passed"
