#!/usr/bin/env python3
"""Writes the benchmark corpora, the same bytes on every run (seeded generator).

  small/  many small files in a two-level tree; about a third are copies of an earlier file
  deep/   ten chains of 45 nested folders, eight files at every level, copies across levels
  large/  same-size large files: identical, differing in the first byte, in the last byte

Usage: make_corpus.py OUTDIR [--scale S]   (S multiplies file counts and sizes; default 1)
"""

import argparse
import os
import random
import shutil

SEED = 20261222


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_small(root, rng, scale):
    count = int(30000 * scale)
    folders = [os.path.join(root, "g%02d" % a, "h%02d" % b) for a in range(10) for b in range(30)]
    written = []  # contents available for copying
    for i in range(count):
        folder = folders[rng.randrange(len(folders))]
        if written and rng.random() < 0.33:
            data = written[rng.randrange(len(written))]
        else:
            # Few distinct sizes, so that most files share their size with another.
            data = rng.randbytes(rng.choice((64, 512, 1000, 1024, 2048, 4096)) + rng.randrange(4))
            written.append(data)
        write(os.path.join(folder, "f%06d.dat" % i), data)


def make_deep(root, rng, scale):
    # Deeper than 50 levels rdfind stops descending ("recursion limit exceeded").
    depth = int(45 * scale)
    pool = [rng.randbytes(rng.randrange(1, 8192)) for _ in range(40)]
    for chain in range(10):
        folder = os.path.join(root, "c%d" % chain)
        for level in range(depth):
            folder = os.path.join(folder, "d%03d" % level)
            for k in range(8):
                write(os.path.join(folder, "n%d.bin" % k), pool[rng.randrange(len(pool))])


def make_large(root, rng, scale):
    size = int(64 * 1024 * 1024 * scale)
    block = 1024 * 1024

    def content(tag):
        # Repeated random blocks keep generation fast; the tag makes each family distinct.
        unit = rng.randbytes(block)
        data = bytearray(unit * (size // block) + unit[: size % block])
        data[block // 2 : block // 2 + len(tag)] = tag
        return data

    same = content(b"same")
    for name in ("same1", "same2", "same3"):
        write(os.path.join(root, name), same)
    early = content(b"early")
    write(os.path.join(root, "early1"), early)
    early[0] ^= 0xFF
    write(os.path.join(root, "early2"), early)
    late = content(b"late")
    write(os.path.join(root, "late1"), late)
    late[-1] ^= 0xFF
    write(os.path.join(root, "late2"), late)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    for name, make in (("small", make_small), ("deep", make_deep), ("large", make_large)):
        root = os.path.join(args.outdir, name)
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        make(root, random.Random("%d-%s" % (SEED, name)), args.scale)


if __name__ == "__main__":
    main()
