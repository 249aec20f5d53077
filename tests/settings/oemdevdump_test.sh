#!/usr/bin/env bash
# oemdevdump prints the built-in record, stored records and the defaults of a
# driver folder's model data as field = value lines.
set -euo pipefail
dump=$1
driver=$2
fixtures=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$dump" > "$tmp/builtin.txt"
expect() { grep -qxF -- "$1" "$2" || { echo "missing line: $1"; exit 1; }; }
expect 'dwSize = 7288' "$tmp/builtin.txt"
expect 'szModelCode = "TV6275"' "$tmp/builtin.txt"
expect 'sizInUserDefPaperMM.cx = 2100' "$tmp/builtin.txt"
expect 'nFormListPos = -1' "$tmp/builtin.txt"
expect 'PTInfoEach[9].nPaperColor = 257' "$tmp/builtin.txt"
expect 'CharRGBSc.szProfileName = "sRGB"' "$tmp/builtin.txt"
expect 'SubTTFontName[5] = "ＭＳ ゴシック"' "$tmp/builtin.txt"
expect 'SubTTFontNameNumber[8] = 1410' "$tmp/builtin.txt"
expect 'byJobPassword = (empty)' "$tmp/builtin.txt"
expect '# a valid record of this model' "$tmp/builtin.txt"

# A stored record: zeros with a few bytes patched in.
head -c 7288 /dev/zero > "$tmp/stored.bin"
patch() { printf "$2" | dd of="$tmp/stored.bin" bs=1 seek="$1" conv=notrunc status=none; }
patch 124 'A\033[31mB"'      # PTInfoAuto.szKey with an escape sequence and a quote
patch 598 '\003\000'         # nCopies
patch 740 '\177'             # inside byJobPassword
patch 3193 '\373'            # ColorAdjustMFP.MatchAll.nBrightness, a CHAR of -5
"$dump" "$tmp/stored.bin" > "$tmp/stored.txt"
expect 'PTInfoAuto.szKey = "A\x1B[31mB\x22"' "$tmp/stored.txt"
expect 'nCopies = 3' "$tmp/stored.txt"
expect 'byJobPassword = (enciphered, not shown)' "$tmp/stored.txt"
expect 'ColorAdjustMFP.MatchAll.nBrightness = -5' "$tmp/stored.txt"
expect 'dwSize = 0' "$tmp/stored.txt"
expect '# not a valid record of this model' "$tmp/stored.txt"
if grep -q $'\033' "$tmp/stored.txt"; then echo "control character printed raw"; exit 1; fi

# Anything but a whole record is refused.
head -c 7287 /dev/zero > "$tmp/short.bin"
if "$dump" "$tmp/short.bin" > /dev/null 2> "$tmp/err.txt"; then echo "short file accepted"; exit 1; fi
grep -q '7287 bytes' "$tmp/err.txt"
head -c 7289 /dev/zero > "$tmp/long.bin"
if "$dump" "$tmp/long.bin" > /dev/null 2>&1; then echo "long file accepted"; exit 1; fi
if "$dump" "$tmp/missing.bin" > /dev/null 2>&1; then echo "missing file accepted"; exit 1; fi

# The defaults the compiled model gives, for a letter and an A4 locale, and
# the default DevOption: every line as the goldens hold it.
golden() {  # golden file, then the arguments
  local want=$1
  shift
  "$dump" "$@" > "$tmp/got.txt"
  diff -u "$fixtures/$want" "$tmp/got.txt" || { echo "oemdevdump $* differs from $want"; exit 1; }
}
golden tarvin6275_letter.txt --model "$driver" --paper Letter
golden tarvin6275_a4.txt --model "$driver" --paper A4
golden tarvin6275_devoption.txt --model "$driver" --devoption
# A paper the model lacks gives the model's default paper, A4.
golden tarvin6275_a4.txt --model "$driver" --paper Tabloid-Extra

# A folder without model data, and options that need one, are refused.
if "$dump" --model "$tmp" > /dev/null 2> "$tmp/err.txt"; then echo "missing model data accepted"; exit 1; fi
grep -q 'devproc.VPD' "$tmp/err.txt"
for args in "--devoption" "--paper A4" "--model" "--model $driver $tmp/stored.bin"; do
  set +e
  "$dump" $args > /dev/null 2>&1
  rc=$?
  set -e
  [ "$rc" = 2 ] || { echo "oemdevdump $args: exit $rc, not the usage error"; exit 1; }
done
echo ok
