#!/usr/bin/env bash
# printhost model-text end to end: a text of the model through uiproc, and
# "no such text" for what the model data does not have. Loading uiproc runs
# its whole start-up and shutdown in this process (under the sanitizers in
# the test build), on the full driver folder and on one that lacks the model
# data, imageres and devproc.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root

test "$("$printhost" model-text Property_1 Prop_Basic)" = "Basic"
test "$("$printhost" model-text property_4 prop_watermarksforms)" = "Stamp/Composition"

no_text() {
  if "$printhost" model-text "$@" >"$tmp/out" 2>"$tmp/err"; then echo "expected no text: $*"; exit 1; fi
  grep -q "no such text" "$tmp/err"
  test ! -s "$tmp/out"
}
no_text Property_1 Prop_Nothing
no_text Property_99 Prop_Basic
driver=$PRINTHOST_ROOT/spool/drivers/x64/3
rm "$driver/devproc.VPD"
no_text Property_1 Prop_Basic
rm -f "$driver/imageres.so" "$driver/devproc.so"
no_text Property_1 Prop_Basic
