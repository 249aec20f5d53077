#!/usr/bin/env bash
# printhost sheet end to end: the document and printer sheets of the driver's
# UI plug-in, headless, with the model's page titles (the real uiproc, which
# has no page procedures yet) and with the uiproc stand-in's pages, whose
# apply reaches the plug-in; a script, snapshots of every page, the message
# boxes a script answers, and what the sheets store.
set -euo pipefail
printhost=$1
fake_uiproc=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null
driver=$PRINTHOST_ROOT/spool/drivers/x64/3

# The model's titles; nothing applied without a script.
"$printhost" sheet "tarvin 6275" --document >"$tmp/doc"
cat >"$tmp/expected" <<'END'
page 1: Basic
page 2: Layout
page 3: Finishing
page 4: Cover Page
page 5: Stamp/Composition
page 6: Quality
page 7: Other
start page: 1
result: not applied
END
diff "$tmp/expected" <(head -9 "$tmp/doc")
grep -qx "dmDeviceName = tarvin 6275" "$tmp/doc"
"$printhost" sheet "tarvin 6275" --printer >"$tmp/prn"
test "$(grep -c '^page ' "$tmp/prn")" = 2

# A printer whose set-up is pending gets it when its printer sheet opens, not
# when its document sheet does.
"$printhost" data set "tarvin 6275" InitializeData=dword:0 SPLUserModePrinterDriver=sz:none
"$printhost" sheet "tarvin 6275" --document >/dev/null
test "$("$printhost" data get "tarvin 6275" InitializeData)" = "dword:0"
"$printhost" sheet "tarvin 6275" --printer >/dev/null
test "$("$printhost" data get "tarvin 6275" InitializeData)" = "dword:1"
test "$("$printhost" data get "tarvin 6275" SPLUserModePrinterDriver)" != "sz:none"

# The stand-in's pages: OK applies both sheets.
rm "$driver/uiproc.so"
ln -s "$fake_uiproc" "$driver/uiproc.so"
echo "click 1" >"$tmp/ok.txt"
"$printhost" sheet "tarvin 6275" --document --script "$tmp/ok.txt" --snapshot "$tmp/png" >"$tmp/doc"
test "$(grep -c '^page ' "$tmp/doc")" = 7
grep -qx "page 7: Other" "$tmp/doc"
grep -qx "result: applied" "$tmp/doc"
for n in 1 2 3 4 5 6 7; do test "$(head -c 4 "$tmp/png/page-$n.png" | tail -c 3)" = "PNG"; done
test ! -e "$tmp/png/page-8.png"

"$printhost" sheet "tarvin 6275" --printer --script "$tmp/ok.txt" >"$tmp/prn"
cat >"$tmp/expected" <<'END'
page 1: Fake Prop_Configure
page 2: Fake Prop_Settings
start page: 1
result: applied
END
diff "$tmp/expected" <(head -4 "$tmp/prn")
grep -q "^LDCol = dword:" "$tmp/prn"
grep -qx "ChargeNumber = sz:" "$tmp/prn"
grep -qx "Host = sz:" "$tmp/prn"

# Message boxes: each answered by the script's next answer, all printed. The
# stand-in's first page asks before it applies; No keeps the sheet open.
export FAKE_UIPROC_APPLY_QUESTION=$'Apply "these" settings?\nThe sheet closes.'
printf 'answer no\nclick 1\nanswer yes\nclick 1\n' >"$tmp/ask.txt"
"$printhost" sheet "tarvin 6275" --document --script "$tmp/ask.txt" >"$tmp/doc"
cat >"$tmp/expected" <<'END'
message box: caption "Fake Question", text "Apply \"these\" settings?\nThe sheet closes.", answer no
message box: caption "Fake Question", text "Apply \"these\" settings?\nThe sheet closes.", answer yes
result: applied
END
diff "$tmp/expected" <(sed -n '/^message box: /,/^result: /p' "$tmp/doc")
# Refused once and left open, the sheet is cancelled when the script ends.
printf 'answer no\nclick 1\n' >"$tmp/ask.txt"
"$printhost" sheet "tarvin 6275" --document --script "$tmp/ask.txt" >"$tmp/doc"
test "$(grep -c '^message box: .*, answer no$' "$tmp/doc")" = 1
grep -qx "result: not applied" "$tmp/doc"
# An answer no box took fails the script.
printf 'answer yes\n' >"$tmp/ask.txt"
if "$printhost" sheet "tarvin 6275" --document --script "$tmp/ask.txt" >"$tmp/doc" 2>"$tmp/err"; then
  echo "expected an unused answer to fail"; exit 1
fi
grep -q "an answer was never used" "$tmp/err"
grep -qx "result: not applied" "$tmp/doc"
unset FAKE_UIPROC_APPLY_QUESTION

# A script line that fails names itself; bad arguments are refused.
echo "click 4242" >"$tmp/bad.txt"
if "$printhost" sheet "tarvin 6275" --document --script "$tmp/bad.txt" >/dev/null 2>"$tmp/err"; then
  echo "expected a failing script"; exit 1
fi
grep -q "line 1" "$tmp/err"
for args in "--document --printer" "" "--document --script $tmp/none.txt"; do
  # shellcheck disable=SC2086
  if "$printhost" sheet "tarvin 6275" $args >/dev/null 2>&1; then echo "expected a failure: $args"; exit 1; fi
done
if "$printhost" sheet "Nobody" --document >/dev/null 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "cannot open the sheet" "$tmp/err"
