#!/usr/bin/env bash
# printhost ticket-merge end to end: scopes, the merged text, error codes.
set -euo pipefail
printhost=$1
cases=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails() { if "$@" >"$tmp/out" 2>"$tmp/err"; then echo "expected failure: $*"; exit 1; fi; }

# A delta Feature arrives; job is the default scope.
"$printhost" ticket-merge "$cases/new_feature_appended/base.xml" "$cases/new_feature_appended/delta.xml" >"$tmp/job.xml"
grep -q 'name="psk:PageOutputColor"' "$tmp/job.xml"
grep -q 'name="psk:JobCopiesAllDocuments"' "$tmp/job.xml"
"$printhost" ticket-merge "$cases/new_feature_appended/base.xml" "$cases/new_feature_appended/delta.xml" --scope job |
  cmp - "$tmp/job.xml"

# Scopes cut the wider settings out.
d=$cases/scope_delta_empty
"$printhost" ticket-merge "$d/base.xml" "$d/delta.xml" --scope page >"$tmp/page.xml"
if grep -q 'JobZQdmCollate\|psk:DocumentCollate' "$tmp/page.xml"; then echo "page scope kept a wider setting"; exit 1; fi
grep -q 'zqdm:PageZQdmBindShift' "$tmp/page.xml"
"$printhost" ticket-merge "$d/base.xml" "$d/delta.xml" --scope document >"$tmp/document.xml"
grep -q 'psk:DocumentCollate' "$tmp/document.xml"
if grep -q 'JobZQdmCollate' "$tmp/document.xml"; then echo "document scope kept a job setting"; exit 1; fi

# The printed ticket is a ticket again.
"$printhost" ticket-merge "$tmp/job.xml" "$tmp/page.xml" --scope page >/dev/null

# Errors name the ticket and the code.
fails "$printhost" ticket-merge "$cases/malformed_base/base.xml" "$cases/malformed_base/delta.xml"
grep -q "not well-formed XML (0x80040003)" "$tmp/err"
fails "$printhost" ticket-merge "$cases/malformed_delta/base.xml" "$cases/malformed_delta/delta.xml"
grep -q "delta.xml: the delta ticket is not well-formed XML (0x80040005)" "$tmp/err"
fails "$printhost" ticket-merge "$cases/root_zq_base/base.xml" "$cases/root_zq_base/delta.xml"
grep -q "do not merge (0x80004005)" "$tmp/err"
fails "$printhost" ticket-merge "$tmp/job.xml" "$tmp/job.xml" --scope sheet
grep -q "job, document or page" "$tmp/err"
fails "$printhost" ticket-merge "$tmp/job.xml" "$tmp/missing.xml"
fails "$printhost" ticket-merge "$tmp/job.xml"
test ! -s "$tmp/out"
echo ok
