#!/usr/bin/env bash
# Jobs whose markup other programs stored with a byte-order mark or in UTF-16
# (make_xps.py --encodings) print like their UTF-8 twin.
#   encodings_print_test.sh plain|features PRINTHOST MAKE_XPS SUPPORT
# plain: through the driver's eight filters with the user's settings every
# page renders pixel for pixel like the twin's; through the empty pipeline,
# like the twin itself, every page copied as it was stored. The job mixing
# all forms goes through both, its items stored in one and deflated in the
# other; the package tests read and copy every job of the set. A UTF-16 page
# that is not well-formed fails the job, naming the page.
# features: with 2-up, a watermark or blank-page removal on, UTF-16 jobs
# give the twin's pages.
# Either way, a page of the output is a page of the input as it was stored,
# or one a filter wrote, in UTF-8.
set -euo pipefail
mode=$1
printhost=$2
make_xps=$3
support=$4
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
enc="$PRINTHOST_XPS_FIXTURES/enc"

# print_job RUN JOB [TICKET]: the job into $tmp/out/RUN-JOB.xps
mkdir "$tmp/out"
print_job() {
  local args=()
  if [ $# -gt 2 ]; then args=(--ticket "$tmp/$3.xml"); fi
  "$printhost" --root "$root" print "tarvin 6275" "$enc/$2.xps" -o "$tmp/out/$1-$2.xps" "${args[@]}" >"$tmp/said" ||
    { echo "$1: $2 did not print"; exit 1; }
  grep -q "printed" "$tmp/said"
}

case "$mode" in
plain)
  driver_jobs="multi-utf8-deflated multi-utf16be-deflated mixed-stored"
  plain_jobs="eight-utf16le-stored eight-utf16be-deflated mixed-deflated"
  for job in $driver_jobs; do print_job driver "$job"; done
  # A UTF-16 page that is not well-formed: the job fails in the first
  # filter, which names the page; it is no job a filter deleted on purpose.
  "$PRINTHOST_PYTHON" - "$make_xps" "$tmp/bad.xps" <<'PY'
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import make_xps as m
m.write_zip(sys.argv[2], m.BAD["page_utf16_markup"][0](m.job_parts("xps")))
PY
  if "$printhost" --root "$root" print "tarvin 6275" "$tmp/bad.xps" -o "$tmp/out/bad.xps" 2>"$tmp/err"; then
    echo "a broken UTF-16 page printed"; exit 1
  fi
  grep -q "the job failed in filter formcreatefilter (0xC00CE500): xps: /Documents/1/Pages/2.fpage: markup is not" \
    "$tmp/err" || { cat "$tmp/err"; exit 1; }
  if grep -q "deleted" "$tmp/err"; then cat "$tmp/err"; exit 1; fi
  test ! -e "$tmp/out/bad.xps"
  # The empty pipeline: no configuration file.
  rm "$root/spool/drivers/x64/3/pipelineconfig.xml"
  for job in $plain_jobs; do print_job plain "$job"; done
  runs="$(for j in $driver_jobs; do echo -n "driver:$j "; done)$(for j in $plain_jobs; do echo -n "plain:$j "; done)"
  ;;
features)
  cat > "$tmp/tickets" <<'TABLE'
nup nup=2in1
watermark watermark=DRAFT,size=48,color=FF00FF
blank JobZQdmDeleteBlankPaper=ON
TABLE
  "$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"
  # The blank pages' job keeps one of them (a remote dictionary's white
  # brush, named relatively) in every form.
  runs="nup:blanks-utf16be-deflated watermark:blanks-utf16le-deflated blank:blanks-utf16be-deflated"
  for run in $runs; do
    ticket=${run%%:*} job=${run#*:}
    print_job "$ticket" "${job%%-*}-utf8-deflated" "$ticket"
    print_job "$ticket" "$job" "$ticket"
  done
  ;;
*)
  echo "usage: encodings_print_test.sh plain|features PRINTHOST MAKE_XPS SUPPORT"; exit 2
  ;;
esac

"$PRINTHOST_PYTHON" - "$support" "$enc" "$tmp" $runs <<'PY'
import os, sys, zipfile
sys.path.insert(0, sys.argv[1])
import xps_render as xr

enc, tmp, runs = sys.argv[2], sys.argv[3], [r.split(":") for r in sys.argv[4:]]
out = os.path.join(tmp, "out")
DPI = 36


def pages(path):
    """Every page of every document as the PNG file xpstopng writes: the
    same file for the same pixels."""
    return [xr.render_pages(path, doc, dpi=DPI, png=True) for doc in range(1, len(xr.page_counts(path)) + 1)]


def twin(job):
    return ("multi" if job.startswith("mixed") else job.split("-")[0]) + "-utf8-deflated"


def same_pages(path, other, what):
    xr.check_parts(path)
    assert xr.page_counts(path) == xr.page_counts(other), (what, xr.page_counts(path), xr.page_counts(other))
    for doc, (mine, theirs) in enumerate(zip(pages(path), pages(other)), 1):
        for n, (a, b) in enumerate(zip(mine, theirs), 1):
            if a != b:
                files = []
                for i, data in enumerate((a, b)):
                    files.append(os.path.join(tmp, "cmp%d.png" % i))
                    open(files[-1], "wb").write(data)
                pa, pb = (xr.Picture(f, DPI) for f in files)
                assert (pa.width, pa.height, pa.rows) == (pb.width, pb.height, pb.rows), \
                    "%s: document %d page %d renders unlike the UTF-8 twin's" % (what, doc, n)


def pages_of(path):
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist() if n.endswith(".fpage")}


counts = {"eight": [8], "multi": [2, 1], "mixed": [2, 1], "blanks": [9]}
sheets = {"nup": [5], "watermark": [9], "blank": [4]}
for run, job in runs:
    path = os.path.join(out, "%s-%s.xps" % (run, job))
    what = "%s %s" % (run, job)
    assert xr.page_counts(path) == sheets.get(run, counts[job.split("-")[0]]), (what, xr.page_counts(path))
    if run == "plain":
        # Nothing changed: every page as it was stored, rendering like the twin.
        same_pages(path, os.path.join(enc, twin(job) + ".xps"), what)
        assert pages_of(path) == pages_of(os.path.join(enc, job + ".xps")), what
        continue
    same_pages(path, os.path.join(out, "%s-%s.xps" % (run, twin(job))), what)
    source = pages_of(os.path.join(enc, job + ".xps"))
    for name, data in pages_of(path).items():
        assert data == source.get(name) or data.startswith(b'<?xml version="1.0" encoding="utf-8"?>'), \
            (what, name, data[:40])
PY
echo "encodings print test ($mode) passed"
