#!/usr/bin/env bash
# Checks that the platform's areas call down only, from the object files of a
# build (default build/asan, as compile_commands.json lists them): every symbol
# an area's objects define strongly (inline and template copies do not count)
# belongs to that area, and every symbol an area's objects leave undefined must
# belong to the area itself or to one below it in the order below. Fails,
# naming each object and symbol, when an area calls one above it, when two
# areas define one symbol, and on a source folder the order does not place.
#
#
# It also checks the driver's folders from their includes (no build needed):
# driver/common's layers include only their own layer and the ones below it
# (a folder or file of driver/common in no layer fails); a deliverable's folder
# includes nothing of another deliverable's folder; the shared folders
# (driver/common and the filter framework) include no deliverable's folder, and
# the filter framework nothing of driver/common. Each fault names the file and
# line of the include.
#
# The order, from the ground up. The support library and the test aids are no
# areas of libplatform.so: the support library is below every area, the test
# aids above them all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
order="support base files net loader registry security spooler com xml printticket gdi gdiplus windows resources xps testing"
# driver/common's layers from the ground up (folders of driver/common).
common_order="records peers host modeldata tables rules credentials devicelogin ui ptmodel"
# One folder per deliverable (the filters are one: they share their settings
# readers); driver/xps/filter/common is the filter framework they all link.
# uiproc's folders from the ground up (folders of driver/dproc/uni); folders
# joined by "+" are one layer and may include one another. The files at the
# folder's top (the exports and start-up) sit above every layer.
uiproc_order="base model settings device rules framework+favourites dialogs+pages"
deliverables="dproc/uni cpsui/ptprov cps/umode ddproc/uni xps/filter/filters resimage rdlg/w32"

# The build's interpreter (see CMakeLists.txt), else the first on PATH.
python=$(sed -n 's/^PRINTHOST_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
exec "${python:-python3}" - "$build" "$order" "$common_order" "$deliverables" "$uiproc_order" <<'EOF'
import json, os, re, subprocess, sys

build, order = sys.argv[1], sys.argv[2].split()
common_order, deliverables = sys.argv[3].split(), sys.argv[4].split()
uiproc = "dproc/uni"
uiproc_rank = {folder: i for i, layer in enumerate(sys.argv[5].split()) for folder in layer.split("+")}
uiproc_top = len(uiproc_rank)
rank = {area: i for i, area in enumerate(order)}
platform = os.path.abspath("platform")

bad = driver_bad = False
def fail(message):
    global bad, driver_bad
    print("check-layers: " + message)
    if message.startswith("driver/"):
        driver_bad = True
    else:
        bad = True

# The driver's folders, from their includes.
framework = "xps/filter/common"
layer_rank = {layer: i for i, layer in enumerate(common_order)}
sources = []  # paths relative to driver/
for folder, dirs, files in os.walk("driver"):
    dirs.sort()
    for name in sorted(files):
        if name.endswith((".h", ".hpp", ".inc", ".cpp", ".cc", ".c")):
            sources.append(os.path.relpath(os.path.join(folder, name), "driver"))
by_suffix = {}  # "a/b.h" and "b.h" of driver/x/a/b.h -> its paths
for path in sources:
    parts = path.split("/")
    for i in range(len(parts)):
        by_suffix.setdefault("/".join(parts[i:]), []).append(path)

def home(path):
    """("layer", name), ("framework",), ("deliverable", folder) or None."""
    parts = path.split("/")
    if parts[0] == "common":
        return ("layer", parts[1] if len(parts) > 2 else None)
    if path.startswith(framework + "/"):
        return ("framework",)
    for folder in deliverables:
        if path.startswith(folder + "/"):
            return ("deliverable", folder)
    return None

def refused(includer, target):
    """Why includer may not include target, or None."""
    a, b = home(includer), home(target)
    if a == b == ("deliverable", uiproc):
        return uiproc_refused(includer, target)
    if b is None or a == b:
        return None
    if a == ("layer", None):
        return None  # a file in no layer fails as such
    if a[0] == "layer":
        if b[0] == "deliverable":
            return f"of the deliverable folder driver/{b[1]}"
        if b[0] == "layer" and b[1] is None:
            return "in no layer of driver/common"
        if b[0] == "layer" and layer_rank.get(b[1], -1) > layer_rank.get(a[1], -1):
            return f"of layer {b[1]}, above {a[1]}"
    elif a[0] == "framework":
        if b[0] == "deliverable":
            return f"of the deliverable folder driver/{b[1]}"
        if b[0] == "layer":
            return "of driver/common, which the filter framework is below"
    elif b[0] == "deliverable":
        return f"of another deliverable's folder, driver/{b[1]}"
    return None

def uiproc_layer(path):
    """The layer folder of a file of uiproc (None for the files at its top)."""
    parts = path.split("/")[2:]
    return parts[0] if len(parts) > 1 else None

def uiproc_refused(includer, target):
    a, b = uiproc_layer(includer), uiproc_layer(target)
    ra = uiproc_top if a is None else uiproc_rank.get(a, -1)
    rb = uiproc_top if b is None else uiproc_rank.get(b, -1)
    if a is not None and b is None:
        return "at the top of uiproc, above every layer"
    if rb > ra:
        return f"of uiproc's layer {b}, above {a}"
    return None

for name in sorted(os.listdir("driver/common")):
    if os.path.isdir(os.path.join("driver/common", name)) and name not in layer_rank:
        fail(f"driver/common/{name} is in no layer: add it to common_order in scripts/check-layers.sh")
    elif name.endswith((".h", ".hpp", ".inc", ".cpp", ".cc", ".c")):
        fail(f"driver/common/{name} is in no layer: move it into the folder of its layer")

for name in sorted(os.listdir("driver/" + uiproc)):
    path = os.path.join("driver", uiproc, name)
    if os.path.isdir(path) and name not in uiproc_rank:
        fail(f"{path} is in no layer: add it to uiproc_order in scripts/check-layers.sh")

include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
for path in sources:
    if home(path) is None:
        continue
    with open(os.path.join("driver", path), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        m = include.match(line)
        if not m:
            continue
        beside = os.path.normpath(os.path.join(os.path.dirname(path), m.group(2)))
        if m.group(1) == '"' and beside in by_suffix.get(beside, []):
            targets = [beside]
        else:
            targets = by_suffix.get(m.group(2), [])
        reasons = [refused(path, target) for target in targets]
        if targets and all(reasons):
            shown = m.group(1) + m.group(2) + (">" if m.group(1) == "<" else '"')
            fail(f"driver/{path}:{number} includes {shown} (driver/{targets[0]}), {reasons[0]}")

for name in sorted(os.listdir(platform)):
    if os.path.isdir(os.path.join(platform, name)) and name != "include" and name not in rank:
        fail(f"platform/{name} is in no layer: add it to the order in scripts/check-layers.sh")

commands = os.path.join(build, "compile_commands.json")
if not os.path.exists(commands):
    sys.exit(f"check-layers: no {commands} (configure and build first)")
area_of = {}  # object file -> area
layer_of = {}  # object file of driver/common -> layer
uiproc_of = {}  # object file of uiproc's layer folders -> folder (None at its top)
common = os.path.abspath("driver/common")
uiproc_root = os.path.abspath("driver/" + uiproc)
for entry in json.load(open(commands)):
    source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if source.startswith(platform + os.sep):
        objects, root = area_of, platform
    elif source.startswith(common + os.sep):
        objects, root = layer_of, common
    elif source.startswith(uiproc_root + os.sep):
        objects, root = uiproc_of, uiproc_root
    else:
        continue
    area = os.path.relpath(source, root).split(os.sep)[0]
    if objects is uiproc_of and area.endswith((".cpp", ".cc", ".c")):
        area = None
    args = entry["command"].split()
    obj = os.path.join(entry["directory"], args[args.index("-o") + 1])
    if not os.path.exists(obj):
        sys.exit(f"check-layers: {obj} is missing (build first)")
    objects[obj] = area

def symbols(flag, objects=area_of):
    # "object: address type name" lines, one nm for all objects.
    out = subprocess.run(["nm", "-A", flag, *objects], capture_output=True, text=True, check=True).stdout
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

# driver/common's layers by their objects too: a layer's objects call nothing
# a layer above defines (a declaration written by hand passes the includes).
layer_owner = {}
for obj, kind, name in symbols("--defined-only", layer_of) if layer_of else ():
    if kind in "TDBRG":
        layer_owner.setdefault(name, layer_of[obj])
for obj, kind, name in symbols("--undefined-only", layer_of) if layer_of else ():
    callee = layer_owner.get(name)
    if callee is not None and layer_rank.get(callee, -1) > layer_rank.get(layer_of[obj], -1):
        out = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()
        fail(f"driver/common/{layer_of[obj]}/{os.path.basename(obj)} calls {out or name} of layer {callee}")

# uiproc's layers by their objects too.
uiproc_owner = {}
for obj, kind, name in symbols("--defined-only", uiproc_of) if uiproc_of else ():
    if kind in "TDBRG":
        uiproc_owner.setdefault(name, uiproc_of[obj])
rank_of = lambda folder: uiproc_top if folder is None else uiproc_rank.get(folder, -1)
for obj, kind, name in symbols("--undefined-only", uiproc_of) if uiproc_of else ():
    if name not in uiproc_owner:
        continue
    callee = uiproc_owner[name]
    if rank_of(callee) > rank_of(uiproc_of[obj]):
        out = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()
        fail(f"driver/{uiproc}/{uiproc_of[obj] or '.'}/{os.path.basename(obj)} calls {out or name} "
             f"of {'the top' if callee is None else 'layer ' + callee}")

for obj, kind, name in symbols("--undefined-only"):
    area = area_of[obj]
    callee = owner.get(name)
    if callee is not None and rank[callee] > rank[area]:
        where = os.path.join(area, os.path.basename(obj))
        fail(f"{where} ({area}) calls {show(name)} of {callee}")

if bad:
    print("check-layers: an area calls one above it; the order is " + " ".join(order))
if driver_bad:
    print("check-layers: an include or a call goes up or across; driver/common's order is " + " ".join(common_order)
          + "; uiproc's is " + sys.argv[5])
if bad or driver_bad:
    sys.exit(1)
print(f"check-layers: the {len(order)} layers of the platform call down only")
print(f"check-layers: uiproc's layers include and call down only ({' '.join(sys.argv[5].split())})")
print(f"check-layers: the {len(common_order)} layers of driver/common include and call down only, "
      "and no deliverable's folder includes another's")
EOF
