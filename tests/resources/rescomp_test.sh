#!/usr/bin/env bash
# rescomp: a source compiles to a section whose dump compiles to the same
# bytes and reads back field for field as written; the resource libraries
# dump and compile back alike; bad sources fail with file:line and leave no
# output behind.
set -euo pipefail
rescomp=$1
driver=$2
fixtures=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Source -> binary -> parsed: the dump is the parse of the binary.
"$rescomp" compile --section "$tmp/a.rsrc" "$fixtures/roundtrip.rcs"
"$rescomp" dump "$tmp/a.rsrc" > "$tmp/a.rcs"
diff -u "$fixtures/roundtrip.expected" "$tmp/a.rcs"
"$rescomp" compile --section "$tmp/b.rsrc" "$tmp/a.rcs"
cmp "$tmp/a.rsrc" "$tmp/b.rsrc"

# The built libraries: their dialogs and strings survive the same trip.
for lib in dialogres imageres; do
  "$rescomp" dump "$driver/$lib.so" > "$tmp/$lib.rcs"
  "$rescomp" compile --section "$tmp/$lib.rsrc" "$tmp/$lib.rcs"
  "$rescomp" dump "$tmp/$lib.rsrc" > "$tmp/$lib.again.rcs"
  # Pictures are not kept as recipes: compare what the dump can carry.
  diff <(grep -v -e '^#' -e '^$' "$tmp/$lib.rcs") <(grep -v -e '^#' -e '^$' "$tmp/$lib.again.rcs")
done
grep -q '^dialog 3108 extended$' "$tmp/dialogres.rcs"
grep -q '^dialog 3141 extended$' "$tmp/dialogres.rcs"
test "$(grep -c '^dialog ' "$tmp/dialogres.rcs")" -eq 130

# Bad sources: the error names the file and line; nothing is written.
bad() {
  local name=$1 want=$2
  printf '%s\n' "$3" > "$tmp/$name.rcs"
  if "$rescomp" compile -o "$tmp/$name.cpp" --section "$tmp/$name.rsrc" "$tmp/$name.rcs" 2> "$tmp/$name.err"; then
    echo "$name: compiled" >&2
    exit 1
  fi
  grep -q "$name.rcs:$want" "$tmp/$name.err" || { echo "$name: unexpected error:" >&2; cat "$tmp/$name.err" >&2; exit 1; }
  test ! -e "$tmp/$name.rsrc" && test ! -e "$tmp/$name.cpp"
}
bad unknown_style 3 $'dialog 5\n  rect 0 0 1 1\n  style WS_NOSUCH\nend'
bad no_end 1 $'dialog 5\n  rect 0 0 1 1'
bad twice 4 $'dialog 5\nend\n\ndialog 5\nend'
bad help_standard 1 $'dialog 5\n  help 3\nend'
bad big_id_standard 1 $'dialog 5\n  control 70000 Button "x" 0 0 1 1\nend'
bad setfont_without_font 1 $'dialog 5\n  style DS_SETFONT\nend'
bad coordinate 2 $'dialog 5\n  rect 0 0 40000 1\nend'
bad open_string 2 $'strings\n  1 "no close\nend'
bad empty_string 2 $'strings\n  1 ""\nend'
bad string_twice 3 $'strings\n  1 "a"\n  1 "b"\nend'
bad bad_utf8 2 $'strings\n  1 "\xff"\nend'
bad shape 1 'bitmap 5 0x4 1 fill white'
bad depth 1 'bitmap 5 4x4 16 fill white'
bad recipe 1 'bitmap 5 4x4 4 fill chartreuse'
bad recipe_step 1 'bitmap 5 4x4 4 spiral 1 2'
bad table_count 1 'bitmap 5 4x4 8 table 3 fill white; rect 0 0 2 2 red'
bad table_depth 1 'bitmap 5 4x4 24 table 2 fill white; rect 0 0 2 2 red'
bad table_size 1 'bitmap 5 4x4 4 table 17 fill white'
bad rings_count 1 'bitmap 5 8x8 8 table 2 rings 0 0 8 8 red blue 5'
bad bitmap_twice 2 $'bitmap 5 4x4 4 fill white\nbitmap 4-6 4x4 4 fill white'
bad empty_icon 1 $'icon 5\nend'
bad cursor_hotspot 1 $'cursor 5\n  image 32x32 1 fill none\nend'
bad big_icon 2 $'icon 5\n  image 300x300 4 fill none\nend'

# A damaged section is an error, not a crash.
head -c 40 "$tmp/a.rsrc" > "$tmp/cut.rsrc"
if "$rescomp" dump "$tmp/cut.rsrc" > /dev/null 2> "$tmp/cut.err"; then
  echo "a cut section dumped" >&2
  exit 1
fi
grep -q 'runs past the end' "$tmp/cut.err"
echo "rescomp round trips passed"
