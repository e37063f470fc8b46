#!/usr/bin/env python3
"""Writes a tree whose run lists exactly LINES result lines (default 32767, what the result list
holds): one zero-byte file and (LINES - 1) / 2 pairs of identical 8-byte files, every pair
differing from the others and all of one size, so that one size group is compared and emits
every pair. Files lie 1000 to a folder.

Usage: make_lines_tree.py OUTDIR [LINES]
"""

import os
import sys


def main():
    out = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 32767
    pairs = (lines - 1) // 2
    os.makedirs(out, exist_ok=True)
    open(os.path.join(out, "zero"), "wb").close()
    for i in range(pairs):
        folder = os.path.join(out, "d%03d" % (i // 500))
        os.makedirs(folder, exist_ok=True)
        content = b"%08d" % i
        for copy in ("a", "b"):
            with open(os.path.join(folder, "%05d%s" % (i, copy)), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()
