#!/usr/bin/env bash
# Settings no job can be made of, through every way a user can store them: a
# settings file whose texts hold a character XML cannot carry or whose
# resolution is 0, a shared watermark stored with such a text, a favourite
# file and a stored favourite holding them, and such a character typed into
# the watermark dialog. Each is refused where it is accepted (a favourite
# with the setting named) or the character goes as it is typed, and the
# printer goes on printing: the ticket reads as XML and the job prints.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
ph() { "$printhost" --root "$root" "$@"; }
P="tarvin 6275"
key="HKCU\\Software\\ARVELON\\ARVELON tarvin 6275 PS\\$P"
mkdir -p "$tmp/files"

# The user's ticket reads as XML, settings show calls the record valid, and
# a job prints.
prints() {
  ph ticket "$P" >"$tmp/ticket.xml"
  "$PRINTHOST_PYTHON" -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$tmp/ticket.xml" ||
    { echo "$1: the ticket is no XML"; exit 1; }
  ph settings show "$P" | grep -qx '# a valid record of this model' || { echo "$1: settings show"; exit 1; }
  ph print "$P" "$tmp/fx/good/multi.xps" -o "$tmp/out.xps" | grep -q '^printed' || { echo "$1: no print"; exit 1; }
}
# A copy of file $1 into $2 with the value of key $3 replaced by $4 (the
# value as the file holds it, quotes and all) or, when $4 is "-", the key's
# line dropped.
change() {
  "$PRINTHOST_PYTHON" - "$@" <<'PY'
import re, sys
src, dst, key, value = sys.argv[1:5]
text = open(src, 'rb').read().decode('utf-8-sig')
line = '' if value == '-' else key + '=' + value + '\r\n'
text, n = re.subn('(?m)^' + re.escape(key) + '=.*\r\n', lambda m: line, text, count=1)
assert n == 1, key
open(dst, 'wb').write(b'\xef\xbb\xbf' + text.encode('utf-8'))
PY
}

ph settings export "$P" "$tmp/settings.txt" >/dev/null
change "$tmp/settings.txt" "$tmp/on.txt" bWmk 1
# A control character in a text the ticket carries, the watermark's own or
# a colour profile's; a resolution of 0; U+FFFF in the chapter pages. (Every
# text field: the settings tests.)
for row in 'WmkInfo.szWmkStr|"Bad\x01Text"' 'CharDestSc.szDownloadName|"d\x02"' 'nResoH|0' \
  'szChapterPage|"1-2\xEF\xBF\xBF"'; do
  value=$(printf '%b' "${row#*|}")
  change "$tmp/on.txt" "$tmp/bad.txt" "${row%%|*}" "$value"
  if ph settings import "$P" "$tmp/bad.txt" >"$tmp/import.out" 2>&1; then echo "imported: $row"; exit 1; fi
  grep -q 'settings import: 7 ' "$tmp/import.out" || { cat "$tmp/import.out"; exit 1; }
done

# A shared watermark an administrator stored with a control character is
# no watermark of the printer's: the list leaves it out.
mark=$("$PRINTHOST_PYTHON" - <<'PY'
b = bytearray(449)
b[0:2] = b'W1'
b[32:32 + 8] = 'Bad\x01'.encode('utf-16-le')
b[96:96 + 8] = 'Text'.encode('utf-16-le')
print(b.hex())
PY
)
ph data set "$P" "WMInfoCnt=dword:1" "WaterMark1=binary:$mark"
ph settings export "$P" "$tmp/listed.txt" >/dev/null
grep -q '^WMInfoCnt=0' "$tmp/listed.txt" || { grep '^WMInfo' "$tmp/listed.txt"; exit 1; }

# A favourite saved, exported, and imported again without its resolution
# key: the import names the setting and adds nothing.
cat >"$tmp/save.script" <<END
click 1023
dialog
  set 1901 "Alpha"
  check 1904 off
  click 1
end
click 1133
dialog
  select 1907 "Alpha"
  dialog
    set 1152 "$tmp/files/alpha"
    click 1
  end
  click 1912
  click 1
end
click 1134
click 1
END
ph sheet "$P" --document --script "$tmp/save.script" >"$tmp/sheet.out"
change "$tmp/files/alpha.VSF" "$tmp/files/nores.VSF" nResoH -
cat >"$tmp/import.script" <<END
dialog
  dialog
    set 1152 "$tmp/files/nores.VSF"
    set 1901 "No resolution"
    click 1
    click 2
  end
  click 1911
  click 1
end
click 1134
click 1
END
ph sheet "$P" --document --script "$tmp/import.script" >"$tmp/sheet.out"
grep -q 'message box: caption "Import Favorite", text "The file holds a setting this printer cannot print with (nResoH 0).' \
  "$tmp/sheet.out" || { grep 'message box' "$tmp/sheet.out"; exit 1; }
if ph reg list "$key" | grep -q 'No resolution'; then echo "the favourite was imported"; exit 1; fi

# The stored favourite planted with a control character in its watermark
# text: choosing it names the setting, the selection goes back and the
# settings stay as they were.
"$PRINTHOST_PYTHON" - "$printhost" "$root" "$key" <<'PY'
import re, struct, subprocess, sys
ph, root, key = sys.argv[1:4]
run = lambda *a: subprocess.run([ph, '--root', root, *a], check=True, capture_output=True, text=True).stdout
chunks = dict((int(n), bytes.fromhex(h)) for n, h in re.findall(r'^EasySetData(\d{4})=binary:([0-9a-f]*)$', run('reg', 'list', key), re.M))
stream, out, i = b''.join(chunks[k] for k in sorted(chunks)), b'', 0
while i + 780 <= len(stream):
    head = bytearray(stream[i:i + 780])
    size = struct.unpack_from('<I', head, 776)[0]
    body = stream[i + 780:i + 780 + size].decode('utf-16-le')
    body = re.sub(r'(?m)^WmkInfo\.szWmkStr=[^\r\n]*', 'WmkInfo.szWmkStr="Bad\x01Text"', body)
    new = body.encode('utf-16-le')
    struct.pack_into('<I', head, 776, len(new))
    out, i = out + bytes(head) + new, i + 780 + size
parts = [out[j:j + 16384] for j in range(0, len(out), 16384)]
run('reg', 'set', key, *['EasySetData%04d=binary:%s' % (n, p.hex()) for n, p in enumerate(parts, 1)],
    'EasySetDataCnt=dword:%d' % len(parts))
PY
ph settings show "$P" | grep -v '^szParentProcess' >"$tmp/before"
cat >"$tmp/choose.script" <<'END'
state 1132
select 1132 "Alpha"
state 1132
click 1
END
ph sheet "$P" --document --script "$tmp/choose.script" >"$tmp/sheet.out"
grep -q 'text "The favorite \\"Alpha\\" cannot be applied: it holds a setting this printer cannot print with (WmkInfo.szWmkStr \\"Bad\\\\x01Text\\").", answer ok' \
  "$tmp/sheet.out" || { grep 'message box' "$tmp/sheet.out"; exit 1; }
test "$(grep -c '^state 1132: .*text "Untitled"$' "$tmp/sheet.out")" = 2 || { grep '^state' "$tmp/sheet.out"; exit 1; }
ph settings show "$P" | grep -v '^szParentProcess' | diff "$tmp/before" - >/dev/null || { echo "the settings changed"; exit 1; }

# U+FFFF typed into the watermark dialog's name and text goes as it is typed.
printf 'select 12320 4\ncheck 1208 on\ndialog\n  click 1602\n  set 1677 "Mi\xef\xbf\xbfne"\n  set 1678 "In\xef\xbf\xbfternal"\n  click 1\nend\nclick 1255\nclick 1\n' \
  >"$tmp/typed.script"
ph sheet "$P" --document --script "$tmp/typed.script" >"$tmp/sheet.out"
ph settings show "$P" >"$tmp/show"
grep -qx 'WmkInfo.szWmkTitle = "Mine"' "$tmp/show" && grep -qx 'WmkInfo.szWmkStr = "Internal"' "$tmp/show" ||
  { grep '^WmkInfo.szWmk' "$tmp/show"; exit 1; }
prints "at the end"
