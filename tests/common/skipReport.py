#!/usr/bin/env python3
"""The skips of a ctest run, each with its reason, for ./test to print after ctest's summary:
  skipReport.py JUNIT SKIPS_LOG [DECLARED]
JUNIT is ctest's --output-junit file (the tests ctest reported skipped: GoogleTest cases and the
scripts that ended with 77), SKIPS_LOG the launcher's list of skipped cases (those inside scripts
too), DECLARED the list of environment skips (tests/declaredSkips.txt). Under CI (CI=true) a skip
DECLARED does not name fails the run: exits 1. So does a disabled case (DISABLED_ in its name),
which ctest neither runs nor counts as failed: no declaration covers it, it is no environment skip."""
import os
import sys
import xml.etree.ElementTree as ElementTree


def declared_skips(path):
    reasons = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, _, reason = line.strip().partition(" ")
                reasons[name] = reason.strip()
    return reasons


def ctest_skips(path):
    """Each test ctest reported skipped, with the last line it printed."""
    if not os.path.exists(path):
        return {}
    skips = {}
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        if case.find("skipped") is not None:
            output = case.findtext("system-out") or ""
            lines = [line.strip() for line in output.splitlines() if line.strip()]
            skips[case.get("name")] = lines[-1] if lines else "no output"
    return skips


def ctest_disabled(path):
    """The tests ctest did not run because they are disabled: status="disabled", without the
    <skipped> element of a skip."""
    if not os.path.exists(path):
        return []
    return [case.get("name") for case in ElementTree.parse(path).getroot().iter("testcase") if case.get("status") == "disabled"]


def launcher_skips(path):
    skips = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                name, _, why = line.rstrip("\n").partition(": ")
                skips[name] = why
    return skips


def main(junit, log, declared=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "declaredSkips.txt")):
    reasons = declared_skips(declared)
    skips = {**ctest_skips(junit), **launcher_skips(log)}
    disabled = ctest_disabled(junit)
    if not skips and not disabled:
        print("==> no test was skipped")
        return 0
    undeclared = sorted([name for name in skips if name not in reasons] + disabled)
    print("==> skipped, as tests/declaredSkips.txt declares:" if not undeclared else "==> skipped:")
    for name in sorted(disabled):
        print("%s: disabled, never run (a disabled case is no environment skip: no declaration covers it)" % name)
    for name in sorted(skips):
        if name in reasons:
            print("%s: %s" % (name, reasons[name]))
        else:
            print("%s: %s (NOT DECLARED in tests/declaredSkips.txt)" % (name, skips[name].removesuffix(" (not declared)")))
    if undeclared and os.environ.get("CI") == "true":
        print("error: under CI a skip must be declared in tests/declaredSkips.txt, and no case may be disabled: %s" % ", ".join(undeclared))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
