#!/usr/bin/env python3
"""Reads one duplicate finder's output and prints its duplicate sets in one canonical form:
one set a line, its paths sorted and joined by TAB, the lines sorted.

Usage: dupe_sets.py FORMAT FILE
  twinnow  result lines: '>' starts a set, ' ' continues it ('0' and 'x' lines are no sets)
  blank    sets of path lines separated by blank lines (fdupes, jdupes, rmlint -o fdupes)
  rdfind   rdfind's results file, sets by the magnitude of the id field
  duff     duff's default output, a 'N files in cluster' header before every set
"""

import re
import sys


def twinnow_sets(lines):
    sets, current = [], None
    for line in lines:
        if line.startswith(">"):
            current = [line[1:]]
            sets.append(current)
        elif line.startswith(" ") and current is not None:
            current.append(line[1:])
        else:
            current = None
    return sets


def blank_sets(lines):
    sets, current = [], []
    for line in lines + [""]:
        if line:
            current.append(line)
        elif current:
            sets.append(current)
            current = []
    return sets


def rdfind_sets(lines):
    by_id = {}
    for line in lines:
        if line.startswith("#") or not line:
            continue
        fields = line.split(" ", 7)
        by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return list(by_id.values())


def duff_sets(lines):
    sets = []
    header = re.compile(r"^\d+ files in cluster \d+ ")
    for line in lines:
        if header.match(line):
            sets.append([])
        elif sets and line:
            sets[-1].append(line)
    return sets


def main():
    parsers = {"twinnow": twinnow_sets, "blank": blank_sets, "rdfind": rdfind_sets,
               "duff": duff_sets}
    fmt, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "surrogateescape").split("\n")
    lines = [line[:-1] if line.endswith("\r") else line for line in lines]
    sets = ["\t".join(sorted(s)) for s in parsers[fmt](lines) if len(s) >= 2]
    out = "".join(line + "\n" for line in sorted(sets))
    sys.stdout.buffer.write(out.encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    main()
