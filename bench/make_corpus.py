#!/usr/bin/env python3
"""Writes the benchmark corpora, the same bytes on every run (seeded generator).

  small/      many small files in a two-level tree; about a third are copies of an earlier file
  deep/       ten chains of 45 nested folders, eight files at every level, copies across levels
  large/      same-size large files: identical, differing in the first byte, in the last byte
  tiny/       200000 files of 40 to 140 bytes: sizes collide, contents differ, a tenth copies
  lastbyte/   16 files of 32 MiB, one size, differing from each other only in their last byte
  runs/       120 files of 8 MiB, one size: 40 contents, three copies of each
  firstpage/  24 files of 32 MiB, one size: 8 copies, 16 differing from them in the first page
  million/    a million small files (1 B to 1 KiB, a tenth copies) in 1000 folders; written
              only when named
  checkouts/  five checkouts of one source tree: 150000 files of 100 B to 40 KiB (sizes
              spread as in source code) at depths 8 to 12, 30 % the same in every checkout;
              written only when named
  photos/     8000 files of 200 KiB to 6 MiB in folders by month, 15 % copies of a recent
              one (about 13 GiB at scale 1); written only when named
  hardlinks/  25000 files of 100 B to 64 KiB, each hard-linked once from another folder, a
              tenth real copies of an earlier file, and symbolic links to a tenth of them;
              written only when named
  maildir/    300000 messages of 1 to 24 KiB in 150 mailboxes (cur/ and new/), 8 % copies of
              a recent one in another mailbox; written only when named

Usage: make_corpus.py OUTDIR [--scale S] [NAME ...]
  S multiplies file counts and sizes (default 1); NAMEs choose corpora (default: all but
  million, checkouts, photos, hardlinks and maildir)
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


def same_size_content(rng, size, block=1024 * 1024):
    """`size` bytes of one random block repeated: fast to write, and the block differs from
    every other call's."""
    unit = rng.randbytes(block)
    return bytearray(unit * (size // block) + unit[: size % block])


def make_large(root, rng, scale):
    size = int(64 * 1024 * 1024 * scale)

    def content(tag):
        # The tag makes each family distinct.
        data = same_size_content(rng, size)
        data[512 * 1024 : 512 * 1024 + len(tag)] = tag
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


def make_tiny_tree(root, rng, count, folders, sizes):
    # Folders hold about a hundred files each, as a tree of many small files would.
    paths = [os.path.join(root, "g%02d" % (a // 100), "h%02d" % (a % 100)) for a in range(folders)]
    for folder in paths:
        os.makedirs(folder)
    written = []
    for i in range(count):
        if written and rng.random() < 0.1:
            data = written[rng.randrange(len(written))]
        else:
            data = rng.randbytes(rng.randint(*sizes))
            written.append(data)
        # Plain open and write: makedirs per file would double the time of a million.
        with open(os.path.join(paths[i % folders], "t%07d" % i), "wb") as f:
            f.write(data)


def make_tiny(root, rng, scale):
    make_tiny_tree(root, rng, int(200000 * scale), 2000, (40, 140))


def make_million(root, rng, scale):
    make_tiny_tree(root, rng, int(1000000 * scale), 1000, (1, 1024))


def make_lastbyte(root, rng, scale):
    data = same_size_content(rng, int(32 * 1024 * 1024 * scale))
    for i in range(16):
        data[-1] = i
        write(os.path.join(root, "l%02d" % i), data)


def make_runs(root, rng, scale):
    size = int(8 * 1024 * 1024 * scale)
    for c in range(40):
        # Interleaved names, so that no run's members sit next to each other in path order.
        data = same_size_content(rng, size)
        for copy in range(3):
            write(os.path.join(root, "r%d%02d" % (copy, c)), data)


def make_firstpage(root, rng, scale):
    data = same_size_content(rng, int(32 * 1024 * 1024 * scale))
    for i in range(8):
        write(os.path.join(root, "same%d" % i), data)
    for i in range(16):
        changed = bytearray(data)
        changed[rng.randrange(4096)] ^= 1 + i
        write(os.path.join(root, "page%02d" % i), changed)


def make_checkouts(root, rng, scale):
    # One tree of paths, nested 8 to 12 folders deep, shared by every checkout.
    count = int(30000 * scale)
    folders = []
    for i in range(count // 12):
        depth = rng.randrange(8, 13)
        folders.append(os.path.join(*["m%d" % rng.randrange(6) for _ in range(depth)]))
    paths = [os.path.join(folders[rng.randrange(len(folders))], "s%05d.c" % i) for i in range(count)]
    # Sizes log-uniform from 100 B to 40 KiB, as source files come.
    shared = [rng.randbytes(int(100 * (409.6 ** rng.random()))) for _ in range(count)]
    for checkout in range(5):
        top = os.path.join(root, "co%d" % checkout)
        for i, path in enumerate(paths):
            same = checkout == 0 or rng.random() < 0.3
            data = shared[i] if same else rng.randbytes(int(100 * (409.6 ** rng.random())))
            write(os.path.join(top, path), data)


def make_maildir(root, rng, scale):
    # A maildir: 300000 messages of 1 to 24 KiB (log-uniform, so sizes collide by the handful)
    # in 150 mailboxes with cur/ and new/, 8 % of them a copy of a recent message filed in
    # another mailbox (a list mail also sent to the user, say).
    count = int(300000 * scale)
    boxes = [os.path.join(root, "box%03d" % b, sub) for b in range(150) for sub in ("cur", "new")]
    for folder in boxes:
        os.makedirs(folder)
    recent = []
    for i in range(count):
        if recent and rng.random() < 0.08:
            data = recent[rng.randrange(len(recent))]
        else:
            data = rng.randbytes(int(1024 * 24 ** rng.random()))
            recent.append(data)
            if len(recent) > 500:
                recent.pop(0)
        name = "%d.M%dP%d.host:2,S" % (1700000000 + i, i, 1000 + i % 997)
        with open(os.path.join(boxes[rng.randrange(len(boxes))], name), "wb") as f:
            f.write(data)


def make_photos(root, rng, scale):
    # A photo library: sizes log-uniform from 200 KiB to 6 MiB in folders by month, 15 % of the
    # files copies of an earlier one filed elsewhere (an import made twice).
    count = int(8000 * scale)
    made = []
    for i in range(count):
        folder = os.path.join(root, "%d" % (2015 + i % 10), "%02d" % (1 + i // 10 % 12))
        if made and rng.random() < 0.15:
            data = made[rng.randrange(len(made))]
        else:
            data = same_size_content(rng, int(200 * 1024 * 30.72 ** rng.random()), block=64 * 1024)
            made.append(data)
            # The copies come from the last few hundred, so that not every file stays in memory.
            if len(made) > 200:
                made.pop(0)
        write(os.path.join(folder, "img%05d.jpg" % i), data)


def make_hardlinks(root, rng, scale):
    # A backup farm: every file has a second name in the other half of the tree, which is the
    # same file (one inode); a tenth are real copies (an inode of their own); links beside.
    count = int(25000 * scale)
    folders = ["d%03d" % a for a in range(250)]
    for half in ("main", "link", "sym"):
        for folder in folders:
            os.makedirs(os.path.join(root, half, folder))
    written = []
    for i in range(count):
        if written and rng.random() < 0.1:
            data = written[rng.randrange(len(written))]
        else:
            data = rng.randbytes(int(100 * (655.36 ** rng.random())))
            written.append(data)
        name = os.path.join(folders[i % len(folders)], "f%06d" % i)
        path = os.path.join(root, "main", name)
        with open(path, "wb") as f:
            f.write(data)
        other = folders[rng.randrange(len(folders))]
        os.link(path, os.path.join(root, "link", other, "l%06d" % i))
        if rng.random() < 0.1:
            target = os.path.join("..", "..", "main", name)
            os.symlink(target, os.path.join(root, "sym", other, "s%06d" % i))


CORPORA = {
    "small": make_small,
    "deep": make_deep,
    "large": make_large,
    "tiny": make_tiny,
    "lastbyte": make_lastbyte,
    "runs": make_runs,
    "firstpage": make_firstpage,
    "million": make_million,
    "checkouts": make_checkouts,
    "photos": make_photos,
    "hardlinks": make_hardlinks,
    "maildir": make_maildir,
}
ON_DEMAND = ("million", "checkouts", "photos", "hardlinks", "maildir")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("names", nargs="*", metavar="NAME", help=", ".join(CORPORA))
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in CORPORA]
    if unknown:
        parser.error("unknown corpus: " + ", ".join(unknown))
    names = args.names or [n for n in CORPORA if n not in ON_DEMAND]
    for name in names:
        make = CORPORA[name]
        root = os.path.join(args.outdir, name)
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        make(root, random.Random("%d-%s" % (SEED, name)), args.scale)


if __name__ == "__main__":
    main()
