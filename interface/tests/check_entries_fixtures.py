#!/usr/bin/env python3
"""Runs the entry check on small definitions that each break one rule.

check_entries_fixtures.py IFGEN

The whole definition passes; each broken one must fail with a line naming its entry.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "entries_fixtures")

# definition, expected line (None: the check passes)
CASES = [
    ("base.idl", None),
    ("missing.idl", "note_count: listed but not defined"),
    ("swapped.idl", "note_label: argument 1 listed as note: Note, defined as prefix: string?"),
    ("result.idl", "Shelf::shelf_notes: result listed as [Note], defined as Note?"),
    ("extra.idl", "note_words: defined but no table lists it"),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    failures = 0
    for definition, expected in CASES:
        tables = [os.path.join(FIXTURES, name) for name in ("entries.txt", "bindings.txt", "settled.txt")]
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_entries.py"), argv[1],
                              os.path.join(FIXTURES, definition), *tables], capture_output=True, text=True)
        lines = run.stdout.splitlines()
        if expected is None:
            ok = run.returncode == 0
        else:
            ok = run.returncode == 1 and lines == [expected]
        if not ok:
            failures += 1
            print(f"{definition}: status {run.returncode}, output {lines!r}, expected {expected!r}")
    print(f"{len(CASES) - failures} of {len(CASES)} definitions judged as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
