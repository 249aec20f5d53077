#!/usr/bin/env bash
# Every text of both property sheets can be read, in one locale (the test's
# second argument): each page of the document sheet (with the Initialize
# page) and of the printer sheet, and every dialog a page button opens, with
# the settings that enable the button and those that fill the hint panels.
# The script line "readable" judges the window it acts on; an unreadable
# text fails the sheet's script and is named with its control and dialog.
set -euo pipefail
printhost=$1
locale=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

sheet() {
  local name=$1
  shift
  if ! "$printhost" --locale "$locale" sheet "tarvin 6275" "$@" --script "$tmp/$name.txt" >"$tmp/$name.out" 2>&1; then
    echo "the $name sheet ($locale):"
    grep -E '^(unreadable|printhost):' "$tmp/$name.out" || cat "$tmp/$name.out"
    exit 1
  fi
}

cat >"$tmp/printer.txt" <<'END'
# The finisher and the hole punch installed, so that the document sheet
# offers stapling and punching; the longest setting of the option list.
select 12320 0
readable
select 1078 5
select 1081 "Booklet Finisher"
select 1078 6
select 1081 "Installed"
select 1078 10
select 1081 "Authentication Server"
readable
dialog
  readable
end
click 1858
select 12320 1
readable
click 1
END
sheet printer --printer

cat >"$tmp/document.txt" <<'END'
# Basic: its dialogs; a user paper size opens its own, and fills the hint.
select 12320 0
readable
dialog
  readable
end
click 1285
dialog
  readable
end
click 2170
dialog
  readable
end
click 1287
dialog
  readable
end
select 1000 "Custom Size"
readable
# The favourites: save one, then edit it with its options and summary.
check 1014 off
dialog
  readable
  set 1901 "Mine"
  click 1
end
click 1133
dialog
  readable
  select 1907 "Mine"
  readable
  dialog
    readable
  end
  click 1913
  click 1914
  readable
end
click 1134
# Layout: the switches that enable its buttons, then booklets (two hints).
select 12320 1
readable
check 1779 on
check 1288 on
check 1291 on
check 2306 on
select 1025 1
readable
dialog
  readable
end
click 1124
dialog
  readable
end
click 1052
dialog
  readable
end
click 1212
dialog
  readable
end
click 1204
dialog
  readable
end
click 2307
select 1286 2
readable
dialog
  readable
end
click 1128
select 1286 0
# Finishing: staple and punch (their hints).
select 12320 2
readable
check 1026 on
check 1029 on
readable
# Cover page.
select 12320 3
readable
check 1148 on
check 1150 on
check 1149 on
readable
# Stamp/Composition: the watermark off (a grey list), then every switch on.
select 12320 4
readable
check 1208 on
check 1164 on
check 2113 on
check 1202 on
readable
dialog
  readable
end
click 1255
dialog
  readable
end
click 1166
dialog
  readable
end
click 2115
dialog
  readable
end
click 1162
dialog
  readable
end
click 1279
# Quality: the colour details of ICM and of custom colour.
select 12320 5
readable
dialog
  readable
end
click 1295
select 1028 "ICM"
dialog
  readable
end
click 1007
select 1028 "Custom"
readable
dialog
  readable
end
click 1007
# Other.
select 12320 6
readable
dialog
  readable
end
click 1865
# Initialize.
select 12320 7
readable
check 1866 on
check 1218 on
readable
dialog
  readable
end
click 1867
dialog
  readable
end
click 1233
END
sheet document --document --page 161

