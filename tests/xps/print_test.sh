#!/usr/bin/env bash
# printhost print end to end: a printer whose pipeline is two identity filters
# turns the fixture jobs into packages that render like their input and keep
# the obfuscated font byte for byte; a broken job leaves no output.
set -euo pipefail
printhost=$1
filter=$2
xps_render=$3
source "$(dirname "$0")/print_root.sh"
setup_print_root identityfilter.so

# The empty pipeline first (no configuration file), then two filters.
rm -f "$driver/pipelineconfig.xml"
"$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/multi.xps" -o "$tmp/plain.xps" | grep -q "printed 3 pages"
cat > "$driver/pipelineconfig.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Pipeline>
  <Filter name="first" library="identityfilter.so" clsid="{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001}"/>
  <Filter name="rewrite" library="identityfilter.so" clsid="{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81004}"/>
</Pipeline>
XML
# unlisted.xps: pages whose markup uses the font (and an image) that their
# relationships do not name; the printed job must carry them.
for job in multi.xps multi.oxps unlisted.xps; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/out-$job" | grep -q "printed 3 pages"
done

for job in multi.xps multi.oxps unlisted.xps; do
  "$PRINTHOST_PYTHON" "$xps_render" compare "$tmp/fx/good/$job" "$tmp/out-$job" 2 1 --same-bytes >/dev/null
done

# A broken job: an error naming the part, no output file, the queue empty.
if "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/bad/missing_page.xps" -o "$tmp/bad.xps" 2>"$tmp/err"; then
  echo "a broken job must fail"; exit 1
fi
grep -q "/Documents/1/Pages/2.fpage" "$tmp/err"
test ! -e "$tmp/bad.xps"
test -z "$(ls -A "$tmp" | grep '^\.' || true)"
if "$printhost" --root "$root" print "no such printer" "$tmp/fx/good/multi.xps" -o "$tmp/x.xps" 2>/dev/null; then
  echo "an unknown printer must fail"; exit 1
fi
echo ok
