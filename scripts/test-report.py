"""Sums up a test run of a build: how many GoogleTest tests ran, passed,
were skipped or failed, how many script tests ran, and the ten slowest tests
(GoogleTest tests and script tests alike).

test-report.py BUILD_DIR

Reads BUILD_DIR/test-results: one GoogleTest XML report per CTest entry of a
test executable (tests/CMakeLists.txt), and ctest.xml, CTest's JUnit report,
for the script tests.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET


def main(build):
    results = os.path.join(build, "test-results")
    gtest_entries = set()
    cases = []  # (seconds, name, status)
    for path in sorted(glob.glob(os.path.join(results, "*.xml"))):
        entry = os.path.basename(path)[:-4]
        if entry == "ctest":
            continue
        gtest_entries.add(entry)
        executable = entry.split(".", 1)[0]
        for case in ET.parse(path).getroot().iter("testcase"):
            if case.get("status") != "run":
                continue
            status = "failed" if case.find("failure") is not None else \
                "skipped" if case.get("result") == "skipped" else "passed"
            name = "%s: %s.%s" % (executable, case.get("classname"), case.get("name"))
            cases.append((float(case.get("time", 0)), name, status))
    scripts = []
    junit = os.path.join(results, "ctest.xml")
    if os.path.exists(junit):
        for case in ET.parse(junit).getroot().iter("testcase"):
            # A report's file name is its entry's name with / * ? made _.
            if re.sub(r"[/*?]", "_", case.get("name")) not in gtest_entries:
                scripts.append((float(case.get("time", 0)), case.get("name"), case.get("status")))
    count = {s: sum(1 for c in cases if c[2] == s) for s in ("passed", "skipped", "failed")}
    print("test-report: %d GoogleTest tests in %d processes (%d passed, %d skipped, %d failed); %d script tests"
          % (len(cases), len(gtest_entries), count["passed"], count["skipped"], count["failed"], len(scripts)))
    print("test-report: the ten slowest tests")
    for seconds, name, _ in sorted(cases + scripts, reverse=True)[:10]:
        print("  %7.1f s  %s" % (seconds, name))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
