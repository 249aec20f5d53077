#!/usr/bin/env bash
# printhost init makes a root and installs the built driver folder into it.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$printhost" --help | grep -q "init"
if "$printhost" init 2>/dev/null; then echo "init without a root must fail"; exit 1; fi
if "$printhost" no-such-command --root "$tmp/r" 2>/dev/null; then echo "unknown command must fail"; exit 1; fi

"$printhost" init --root "$tmp/root"
test -d "$tmp/root/spool/drivers/x64/3"
driver_src="$(dirname "$printhost")/../driver"
for f in "$driver_src"/*; do
  [ -f "$f" ] || continue
  cmp "$f" "$tmp/root/spool/drivers/x64/3/$(basename "$f")"
done
# Running it again over an existing root is fine.
PRINTHOST_ROOT="$tmp/root" "$printhost" init
echo ok
