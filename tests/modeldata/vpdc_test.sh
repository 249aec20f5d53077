#!/usr/bin/env bash
# vpdc: every compiled model file dumps to text that compiles to the same
# bytes, and bad model text fails with file:line and no output file.
set -euo pipefail
vpdc=$1
driver=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for f in devproc psuiplug cmdmodel drvcommon; do
  "$vpdc" dump "$driver/$f.VPD" > "$tmp/$f.vpds"
  "$vpdc" compile -o "$tmp/$f.VPD" "$tmp/$f.vpds"
  cmp "$driver/$f.VPD" "$tmp/$f.VPD"
done

# The paper metrics and the separator record are dumped by their field names.
grep -q '^\[SeparatorPage\] separator$' "$tmp/devproc.vpds"
grep -q '^A4 = "A4" .*margin_resolution2=1200 margin_dots2=198 margins_flag=1 ' "$tmp/devproc.vpds"
grep -q '^Standard = "Standard" title_text="Separator Page" .*position="SeparatePage(Start)"' "$tmp/devproc.vpds"

# Texts that need escapes survive the round trip too.
cat > "$tmp/odd.vpds" <<'SRC'
format: model
[Odd] texts
default: @1
"key with space" = "tab\there, quote \" backslash \\ \u00e9 caf\u00E9 \u20AC"
"key with space" = "second of the same name"
plain = "line\\nbreak"

[Rule] editrule
codes: 1 2 3 4 5 6
length: bytes 0 20
value: none 5 9
letters: keep x"41 42"
others: remove "\u3000"
double: 106 x"01 02 03"
check: 0 1 2 3 4
length_check: 7 1 2 3 4
SRC
"$vpdc" compile -o "$tmp/odd.VPD" "$tmp/odd.vpds"
"$vpdc" dump "$tmp/odd.VPD" > "$tmp/odd2.vpds"
"$vpdc" compile -o "$tmp/odd2.VPD" "$tmp/odd2.vpds"
cmp "$tmp/odd.VPD" "$tmp/odd2.VPD"
grep -q '^default: @1$' "$tmp/odd2.vpds"

cat > "$tmp/rules.vpds" <<'SRC'
format: constraints
version: Ver_Cst "5"
rule: 1099
cond: B == 2
cond: A == 1
tokens: 1 0 and
action: 2000 3
rule: prohibit
target: "" = X ?1012
when: A <= 1 and (B >= 2 or C ?1014 3) and D < 4
SRC
"$vpdc" compile -o "$tmp/rules.VPD" "$tmp/rules.vpds"
"$vpdc" dump "$tmp/rules.VPD" > "$tmp/rules2.vpds"
"$vpdc" compile -o "$tmp/rules2.VPD" "$tmp/rules2.vpds"
cmp "$tmp/rules.VPD" "$tmp/rules2.VPD"
grep -q '^when: A <= 1 and (B >= 2 or C ?1014 3) and D < 4$' "$tmp/rules2.vpds"

# Errors name the file and line, and leave no file behind.
expect_error() {  # expected message fragment, then the source text
  printf '%s\n' "$2" > "$tmp/bad.vpds"
  rm -f "$tmp/bad.VPD"
  if "$vpdc" compile -o "$tmp/bad.VPD" "$tmp/bad.vpds" 2> "$tmp/err"; then
    echo "compiled bad source: $2"; exit 1
  fi
  grep -qF "$1" "$tmp/err" || { echo "expected '$1', got: $(cat "$tmp/err")"; exit 1; }
  [ ! -e "$tmp/bad.VPD" ] || { echo "bad source left a file"; exit 1; }
}
expect_error "bad.vpds:1: a model source starts with" '[S] texts'
expect_error "bad.vpds:3: string has no closing quote" $'format: model\n[S]\nK = "open'
expect_error "bad.vpds:2: unknown section kind 'tabel'" $'format: model\n[S] tabel 64'
expect_error "bad.vpds:3: section s already defined at line 2" $'format: model\n[S]\n[s]'
expect_error "bad.vpds:3: default 'Nope' is no item" $'format: model\n[S] option\ndefault: Nope\nA = "a"'
expect_error "bad.vpds:3: a value longer than 31 characters" $'format: model\n[S] table 64\nK = "12345678901234567890123456789012"'
expect_error "bad.vpds:3: number 4294967296 out of range" $'format: model\n[S] option\nA = "a" value=4294967296'
expect_error "bad.vpds:3: unknown name 'colour'" $'format: model\n[S] option\nA = "a" colour=1'
expect_error "bad.vpds:3: non-ASCII character in an ANSI text" $'format: model\n[S]\nK\xc3\xa9 = "a"'
expect_error "bad.vpds:2: statement outside a section" $'format: model\nK = "a"'
expect_error "bad.vpds:3: expected KEY=VALUE, got Width" $'format: model\n[M] machine\nTV6275 = pairs="Width"'
expect_error "bad.vpds:3: keys and values hold at most 15 characters: PrintableWidthXY=1" $'format: model\n[M] machine\nTV6275 = pairs="PrintableWidthXY=1"'
expect_error "bad.vpds:3: a keyword longer than 15 characters" $'format: model\n[M] machine\nTV6275-1234567890 = pairs="A=1"'
# Texts longer than the driver's fields for them are refused.
long32=$(printf 'K%.0s' $(seq 32))
expect_error "bad.vpds:3: a keyword longer than 31 characters" $'format: model\n[S]\n'"$long32"' = "a"'
expect_error "bad.vpds:3: a keyword longer than 31 characters" $'format: model\n[S] option\n'"$long32"' = "a"'
expect_error "bad.vpds:3: a display text longer than 31 characters" $'format: model\n[MediaWeight] option\nW = "'"$long32"'"'
expect_error "bad.vpds:3: a display text longer than 47 characters" $'format: model\n[OutputTray] option\nT = "'"$long32$long32"'"'
expect_error "bad.vpds:3: a text longer than 47 characters" $'format: model\n[FCoverTray]\nFCover_Tray1 = "'"$long32$long32"'"'
expect_error "bad.vpds:3: title longer than 31 characters" $'format: model\n[Watermark] watermark\nWM = title="'"$long32"'"'
expect_error "bad.vpds:3: display2 longer than 47 characters" $'format: model\n[PaperSize] paper\nA4 = "A4" display2="'"$long32$long32"'"'
expect_error "bad.vpds:3: more than 4 numbers" $'format: model\n[PaperSize] paper\nA4 = "A4" margins="1 2 3 4 5"'
expect_error "bad.vpds:3: expected 32-bit numbers, got 4294967296" $'format: model\n[PaperSize] paper\nA4 = "A4" margins="4294967296"'
expect_error "bad.vpds:3: related longer than 31 characters" $'format: model\n[PaperSize] paper\nA4 = "A4" related="'"$long32"'"'
# A message slot keeps 289 characters and its end; dialog texts 47, except
# the favourite names (31) and the version page's notice lines (90).
long289=$(printf 'm%.0s' $(seq 289))
printf 'format: model\n[MessageStr]\nMSG_001 = "%s"\n' "$long289" > "$tmp/long.vpds"
"$vpdc" compile -o "$tmp/long.VPD" "$tmp/long.vpds"
expect_error "bad.vpds:3: a text longer than 289 characters" $'format: model\n[HintStr]\nH_001 = "'"${long289}m"'"'
expect_error "bad.vpds:3: a text longer than 47 characters" $'format: model\n[Dlg_Watermark]\nWM_Name = "'"$long32$long32"'"'
expect_error "bad.vpds:3: a text longer than 31 characters" $'format: model\n[Property_0]\nEasySetDefaults = "'"$long32"'"'
long90=$(printf 'c%.0s' $(seq 90))
printf 'format: model\n[Dlg_VersionInfo]\nCopyright1 = "%s"\nVersion_Driver = "Version"\n' "$long90" > "$tmp/long.vpds"
"$vpdc" compile -o "$tmp/long.VPD" "$tmp/long.vpds"
expect_error "bad.vpds:3: a text longer than 90 characters" $'format: model\n[Dlg_VersionInfo]\ncopyright3b = "'"${long90}c"'"'

# The settings results: ANSI texts, dumped back as they were written.
cat > "$tmp/results.vpds" <<SRC
format: model
[DDPXM_ErrMsg] ansitext
ERMSG_00 = "Done \"quoted\""
ERMSG_XX = "$long289"
SRC
"$vpdc" compile -o "$tmp/results.VPD" "$tmp/results.vpds"
"$vpdc" dump "$tmp/results.VPD" > "$tmp/results2.vpds"
"$vpdc" compile -o "$tmp/results2.VPD" "$tmp/results2.vpds"
cmp "$tmp/results.VPD" "$tmp/results2.VPD"
grep -qF 'ERMSG_00 = "Done \"quoted\""' "$tmp/results2.vpds"
expect_error "bad.vpds:3: a display text longer than 289 characters" $'format: model\n[DDPXM_ErrMsg] ansitext\nERMSG_01 = "'"${long289}x"'"'
expect_error "bad.vpds:3: non-ASCII character in an ANSI text" $'format: model\n[DDPXM_ErrMsg] ansitext\nERMSG_01 = "caf\u00e9"'
expect_error "bad.vpds:2: token 2 names no condition" $'format: constraints\nrule: change\ncond: A == 1\ntokens: 0 2 and end'
expect_error "bad.vpds:3: missing ')'" $'format: constraints\nrule: change\nwhen: (A == 1 or B == 2'
expect_error "bad.vpds:2: '!' must be followed by '='" $'format: constraints\nrule: change !'

# Command texts written raw between backticks are stored as they stand
# (quotes and backslashes included) and dump back to the same bytes; named
# tables of 64-byte rows round-trip in model files.
cat > "$tmp/raw.vpds" <<'SRC'
format: commands
[PJL_StartCommand] templates
entry: E
  Raw    = `"<psf:A name=\"zq:B\"> /OMIT`
  Quoted = "\"<psf:A name=\\\"zq:B\\\">"
  Joined = `a"b`
           `\c`
SRC
"$vpdc" compile -o "$tmp/raw.VPD" "$tmp/raw.vpds"
"$vpdc" dump "$tmp/raw.VPD" > "$tmp/raw2.vpds"
grep -qF 'Raw = "\"<psf:A name=\\\"zq:B\\\"> /OMIT"' "$tmp/raw2.vpds"
grep -qF 'Quoted = "\"<psf:A name=\\\"zq:B\\\">"' "$tmp/raw2.vpds"
grep -qF 'Joined = "a\"b\\c"' "$tmp/raw2.vpds"
"$vpdc" compile -o "$tmp/raw2.VPD" "$tmp/raw2.vpds"
cmp "$tmp/raw.VPD" "$tmp/raw2.VPD"
expect_error "bad.vpds:4: raw string has no closing backtick" $'format: commands\n[T] templates\nentry: E\nI = `open'
cat > "$tmp/named.vpds" <<'SRC'
format: model
[ColorSettingCommand] namedtables
entry: Color_Photo
  Img_RGBProf = Img_sRGB_MS
  Text_RGBProf = "Text sRGB"
entry: Color_Empty
SRC
"$vpdc" compile -o "$tmp/named.VPD" "$tmp/named.vpds"
"$vpdc" dump "$tmp/named.VPD" > "$tmp/named2.vpds"
"$vpdc" compile -o "$tmp/named2.VPD" "$tmp/named2.vpds"
cmp "$tmp/named.VPD" "$tmp/named2.VPD"
grep -q '^entry: Color_Empty$' "$tmp/named2.vpds"
grep -qF 'Text_RGBProf = "Text sRGB"' "$tmp/named2.vpds"
expect_error "bad.vpds:3: a row before the first 'entry: NAME'" $'format: model\n[C] namedtables\nA = B'
expect_error "bad.vpds:4: a value longer than 31 characters" $'format: model\n[C] namedtables\nentry: E\nA = "'"$long32"'"'

# Damaged or foreign files are refused, not printed.
head -c 100 "$driver/devproc.VPD" > "$tmp/cut.VPD"
if "$vpdc" dump "$tmp/cut.VPD" > /dev/null 2> "$tmp/err"; then echo "dumped a cut file"; exit 1; fi
grep -q "cut.VPD" "$tmp/err"
printf 'not a model file at all' > "$tmp/junk.VPD"
if "$vpdc" dump "$tmp/junk.VPD" > /dev/null 2>&1; then echo "dumped junk"; exit 1; fi
echo ok
