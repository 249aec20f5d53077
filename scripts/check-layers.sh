#!/usr/bin/env bash
# Checks that the platform's areas call down only, from the object files of a
# build (default build/asan, as compile_commands.json lists them): every symbol
# an area's objects define strongly (inline and template copies do not count)
# belongs to that area, and every symbol an area's objects leave undefined must
# belong to the area itself or to one below it in the order below. Fails,
# naming each object and symbol, when an area calls one above it, when two
# areas define one symbol, and on a source folder the order does not place.
#
# The order, from the ground up. The support library and the test aids are no
# areas of libplatform.so: the support library is below every area, the test
# aids above them all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
order="support base files net loader registry security spooler com xml printticket gdi gdiplus windows resources xps testing"

# The build's interpreter (see CMakeLists.txt), else the first on PATH.
python=$(sed -n 's/^PRINTHOST_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
exec "${python:-python3}" - "$build" "$order" <<'EOF'
import json, os, subprocess, sys

build, order = sys.argv[1], sys.argv[2].split()
rank = {area: i for i, area in enumerate(order)}
platform = os.path.abspath("platform")

bad = False
def fail(message):
    global bad
    print("check-layers: " + message)
    bad = True

for name in sorted(os.listdir(platform)):
    if os.path.isdir(os.path.join(platform, name)) and name != "include" and name not in rank:
        fail(f"platform/{name} is in no layer: add it to the order in scripts/check-layers.sh")

commands = os.path.join(build, "compile_commands.json")
if not os.path.exists(commands):
    sys.exit(f"check-layers: no {commands} (configure and build first)")
area_of = {}  # object file -> area
for entry in json.load(open(commands)):
    source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if not source.startswith(platform + os.sep):
        continue
    area = os.path.relpath(source, platform).split(os.sep)[0]
    args = entry["command"].split()
    obj = os.path.join(entry["directory"], args[args.index("-o") + 1])
    if not os.path.exists(obj):
        sys.exit(f"check-layers: {obj} is missing (build first)")
    area_of[obj] = area

def symbols(flag):
    # "object: address type name" lines, one nm for all objects.
    out = subprocess.run(["nm", "-A", flag, *area_of], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        obj, _, rest = line.partition(":")
        fields = rest.split()
        yield obj, fields[-2], fields[-1]

owner = {}
for obj, kind, name in symbols("--defined-only"):
    if kind not in "TDBRG":
        continue
    area = area_of[obj]
    if owner.get(name, area) != area:
        fail(f"{name} is defined in {owner[name]} and in {area}")
    owner[name] = area

demangled = {}
def show(name):
    if not demangled:
        names = sorted(owner)
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
        demangled.update(zip(names, out.splitlines()))
    return demangled.get(name, name)

for obj, kind, name in symbols("--undefined-only"):
    area = area_of[obj]
    callee = owner.get(name)
    if callee is not None and rank[callee] > rank[area]:
        where = os.path.join(area, os.path.basename(obj))
        fail(f"{where} ({area}) calls {show(name)} of {callee}")

if bad:
    sys.exit("check-layers: an area calls one above it; the order is " + " ".join(order))
print(f"check-layers: the {len(order)} layers of the platform call down only")
EOF
