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

# Every other command refuses a folder that is no root (a typo), and makes
# nothing there: not the folder, not a registry.
mkdir "$tmp/empty"
for dir in "$tmp/roto" "$tmp/empty"; do
  for cmd in printers "add-printer typo" "reg list HKLM\\Software" users; do
    for how in option env; do
      if [ $how = option ]; then
        # shellcheck disable=SC2086
        if "$printhost" --root "$dir" $cmd >"$tmp/out" 2>"$tmp/err"; then echo "$cmd in $dir must fail"; exit 1; fi
      else
        # shellcheck disable=SC2086
        if PRINTHOST_ROOT="$dir" "$printhost" $cmd >"$tmp/out" 2>"$tmp/err"; then echo "$cmd in $dir must fail"; exit 1; fi
      fi
      grep -qxF "printhost: not a platform root: $dir (make one with printhost init --root $dir)" "$tmp/err"
      test ! -s "$tmp/out"
    done
  done
done
test ! -e "$tmp/roto"
test -z "$(ls -A "$tmp/empty")"
"$printhost" --root "$tmp/root" printers >/dev/null
echo ok
