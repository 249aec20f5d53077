#!/usr/bin/env bash
# The favourite edit dialog behind the strip's Edit button in the real
# document sheet. Favourites are saved through the strip first (Alpha and
# Beta private, Team shared); each run then edits them in nested dialog
# blocks, and the store (printer data and the user's key) is dumped before
# and after: Cancel leaves it byte for byte, OK stores names, order,
# sharing, recall options, imports and deletions.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
ph() { "$printhost" "$@"; }
ph add-printer "tarvin 6275" >/dev/null
key="HKCU\\Software\\ARVELON\\ARVELON tarvin 6275 PS\\tarvin 6275"
png=${EDIT_DIALOG_PNG_DIR:-$tmp/png}
mkdir -p "$png" "$tmp/files"

dump() {  # the whole favourite store of the current user into $1
  ph data list "tarvin 6275" >"$1.data"
  ph reg list "$key" >"$1.own"
  cat "$1.data" "$1.own" >"$1"
}
sheet() {  # script file, output file; any further arguments go first
  local script=$1 out=$2
  shift 2
  ph "$@" sheet "tarvin 6275" --document --script "$script" --snapshot "$png" >"$out" 2>"$out.err" ||
    { echo "$script failed"; cat "$out" "$out.err"; exit 1; }
}
order() { ph reg list "$key" | grep '^EasySetOrder[0-9]' | sed 's/^EasySetOrder[0-9]*=sz://' | tr '\n' ' '; }
# The selections (or texts) a control showed, in order: "sel,enabled" items.
selections() { sed -n "s/^state $2: exists 1, visible [01], enabled \([01]\), check [0-9]*, selection \(-*[0-9]*\),.*/\2,\1/p" "$1" | tr '\n' ' '; }
texts() { sed -n "s/^state $2: .* text \"\(.*\)\"\$/\1/p" "$1" | tr '\n' '|'; }
expect() {  # file, line that must be there
  grep -qxF -- "$2" "$1" || { echo "missing: $2"; grep -v '^dm\|= ' "$1"; exit 1; }
}

cat >"$tmp/save.txt" <<'END'
click 1023
dialog
  set 1901 "Alpha"
  check 1904 off
  click 1
end
click 1133
click 1020
dialog
  set 1901 "Beta"
  check 1904 off
  click 1
end
click 1133
click 1023
dialog
  set 1901 "Team"
  click 1
end
click 1133
click 1
END
sheet "$tmp/save.txt" "$tmp/out"
# The model's preset favourites stand behind the Default, read only.
presets=$(order | sed -n 's/^0,Default \(.*\)1,Alpha 1,Beta 0,Team $/\1/p')
test "$(order)" = "0,Default ${presets}1,Alpha 1,Beta 0,Team " || { order; exit 1; }
p=$(printf '%s' "$presets" | grep -o '0,' | wc -l)

# Cancel after renaming, moving, deleting and sharing: nothing changes.
dump "$tmp/before"
cat >"$tmp/cancel.txt" <<'END'
dialog
  select 1907 "Alpha"
  set 1901 "Renamed"
  click 1909
  check 1904 on
  select 1907 "Beta"
  answer yes
  click 1910
  click 2
end
click 1134
state 1132
click 1
END
sheet "$tmp/cancel.txt" "$tmp/out"
expect "$tmp/out" "state 1132: exists 1, visible 1, enabled 1, check 0, selection $((3 + p)), text \"Team\""
dump "$tmp/after"
cmp "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; exit 1; }

# The dialog collapsed and on each tab of the summary.
cat >"$tmp/look.txt" <<'END'
dialog
  state 1907
  state 1918
  state 1915
  snapshot edit-168-collapsed
  click 1914
  snapshot edit-168-basic
  select 1915 1
  snapshot edit-168-layout
  select 1915 2
  snapshot edit-168-finishing
  select 1915 3
  snapshot edit-168-cover
  select 1915 4
  snapshot edit-168-stamp
  select 1915 5
  snapshot edit-168-quality
  select 1915 6
  snapshot edit-168-other
  state 1915
  click 1914
  state 1915
  click 2
end
click 1134
click 2
END
sheet "$tmp/look.txt" "$tmp/out"
# The current favourite (Team, row 3) is selected; 50 - 4 can still be added.
expect "$tmp/out" "state 1907: exists 1, visible 1, enabled 1, check 0, selection $((3 + p)), text \"\""
expect "$tmp/out" "state 1918: exists 1, visible 1, enabled 1, check 0, selection -1, text \"Favorites you can add: $((46 - p))\""
expect "$tmp/out" 'state 1915: exists 1, visible 0, enabled 0, check 0, selection 0, text ""'
expect "$tmp/out" 'state 1915: exists 1, visible 1, enabled 1, check 0, selection 6, text ""'
for tab in collapsed basic layout finishing cover stamp quality other; do
  test "$(head -c 4 "$png/edit-168-$tab.png" | tail -c 3)" = "PNG"
done

# A name another private favourite has: message (1, 4 + 161) on leaving the
# row, and the selection stays. A cleared name disables OK, Up, Down and the
# list. Up and Down move the row; OK stores the new name and order.
cat >"$tmp/rename.txt" <<'END'
dialog
  select 1907 "Alpha"
  set 1901 "Beta"
  answer ok
  select 1907 "Team"
  state 1907
  state 1901
  set 1901 ""
  state 1
  state 1907
  state 1908
  state 1909
  set 1901 "Alpha 2"
  state 1
  click 1909
  click 1909
  state 1907
  click 1908
  state 1907
  select 1907 "Beta"
  click 1909
  select 1907 "Team"
  click 1908
  click 1
end
click 1134
state 1132
click 1
END
sheet "$tmp/rename.txt" "$tmp/out"
expect "$tmp/out" 'message box: caption "Warning", text "This name is already in use. \nAnother favorite is named \"Beta\".", answer ok'
test "$(selections "$tmp/out" 1907)" = "$((1 + p)),1 $((1 + p)),0 $((3 + p)),1 $((2 + p)),1 " || { selections "$tmp/out" 1907; exit 1; }
test "$(texts "$tmp/out" 1901)" = "Beta|" || { texts "$tmp/out" 1901; exit 1; }
test "$(selections "$tmp/out" 1)" = "-1,0 -1,1 " || { selections "$tmp/out" 1; exit 1; }
expect "$tmp/out" 'state 1908: exists 1, visible 1, enabled 0, check 0, selection -1, text "Up"'
expect "$tmp/out" 'state 1909: exists 1, visible 1, enabled 0, check 0, selection -1, text "Down"'
# Team, moved up one place, is still the current favourite.
expect "$tmp/out" "state 1132: exists 1, visible 1, enabled 1, check 0, selection $((2 + p)), text \"Team\""
test "$(order)" = "0,Default ${presets}1,Alpha 2 0,Team 1,Beta " || { order; exit 1; }

# Delete: No keeps the row, Yes deletes it; deleting the last row selects the
# new last row. Deleting the current favourite leaves "Untitled".
cat >"$tmp/delete.txt" <<'END'
dialog
  select 1907 "Beta"
  answer no
  click 1910
  state 1907
  answer yes
  click 1910
  state 1907
  state 1901
  answer yes
  click 1910
  state 1907
  state 1901
  click 1
end
click 1134
state 1132
click 1
END
sheet "$tmp/delete.txt" "$tmp/out"
expect "$tmp/out" 'message box: caption "Delete", text "Do you want to delete the following? \nFavorite: Beta", answer no'
expect "$tmp/out" 'message box: caption "Delete", text "Do you want to delete the following? \nFavorite: Beta", answer yes'
expect "$tmp/out" 'message box: caption "Delete", text "Do you want to delete the following? \nFavorite: Team", answer yes'
test "$(selections "$tmp/out" 1907)" = "$((3 + p)),1 $((2 + p)),1 $((1 + p)),1 " || { selections "$tmp/out" 1907; exit 1; }
test "$(texts "$tmp/out" 1901)" = "Team|Alpha 2|" || { texts "$tmp/out" 1901; exit 1; }
expect "$tmp/out" "state 1132: exists 1, visible 1, enabled 1, check 0, selection $((2 + p)), text \"Untitled\""
test "$(order)" = "0,Default ${presets}1,Alpha 2 " || { order; exit 1; }
ph settings show "tarvin 6275" >"$tmp/settings"
expect "$tmp/settings" 'byEasySetKind = 3'

# The Default: every field disabled, no Delete, Export or sharing, yet it
# moves and Import stays. Sharing as the administrator; recall options.
cat >"$tmp/admin.txt" <<'END'
dialog
  select 1907 "Default"
  state 1901
  state 1906
  state 1904
  state 1910
  state 1912
  state 1911
  state 1913
  click 1909
  state 1907
  state 1908
  click 1908
  select 1907 "Alpha 2"
  state 1904
  check 1904 on
  dialog
    check 1921 on
    click 1
  end
  click 1913
  click 1
end
click 1134
click 1
END
sheet "$tmp/admin.txt" "$tmp/out"
for id in 1901 1906 1904 1910 1912 1913; do
  grep -q "^state $id: exists 1, visible 1, enabled 0," "$tmp/out" || { grep "^state $id" "$tmp/out"; exit 1; }
done
expect "$tmp/out" 'state 1911: exists 1, visible 1, enabled 1, check 0, selection -1, text "Import..."'
expect "$tmp/out" 'state 1907: exists 1, visible 1, enabled 1, check 0, selection 1, text ""'
expect "$tmp/out" 'state 1908: exists 1, visible 1, enabled 1, check 0, selection -1, text "Up"'
expect "$tmp/out" 'state 1904: exists 1, visible 1, enabled 1, check 0, selection -1, text "Share with All Users"'
test "$(order)" = "0,Default ${presets}0,Alpha 2 " || { order; exit 1; }
ph data list "tarvin 6275" >"$tmp/shared"
grep -q '^EasySetDataCnt=dword:[1-9]' "$tmp/shared"

# The recall option came back with the favourite; unshare it again.
cat >"$tmp/options.txt" <<'END'
dialog
  select 1907 "Alpha 2"
  dialog
    state 1921
    click 2
  end
  click 1913
  check 1904 off
  click 1
end
click 1134
click 1
END
sheet "$tmp/options.txt" "$tmp/out"
expect "$tmp/out" 'state 1921: exists 1, visible 1, enabled 1, check 1, selection -1, text "Copies"'
test "$(order)" = "0,Default ${presets}1,Alpha 2 " || { order; exit 1; }

# Export to a file and import it back under another name.
cat >"$tmp/files.txt" <<END
dialog
  select 1907 "Alpha 2"
  dialog
    set 1152 "$tmp/files/alpha"
    click 1
  end
  click 1912
  dialog
    set 1152 "$tmp/files/alpha.VSF"
    set 1901 "Imported"
    click 1
  end
  click 1911
  state 1907
  state 1901
  state 1918
  click 1
end
click 1134
click 1
END
sheet "$tmp/files.txt" "$tmp/out"
test -s "$tmp/files/alpha.VSF"
expect "$tmp/out" "state 1907: exists 1, visible 1, enabled 1, check 0, selection $((2 + p)), text \"\""
expect "$tmp/out" 'state 1901: exists 1, visible 1, enabled 1, check 0, selection -1, text "Imported"'
expect "$tmp/out" "state 1918: exists 1, visible 1, enabled 1, check 0, selection -1, text \"Favorites you can add: $((47 - p))\""
test "$(order)" = "0,Default ${presets}1,Alpha 2 1,Imported " || { order; exit 1; }

echo ok
