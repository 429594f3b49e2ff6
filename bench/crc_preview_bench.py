#!/usr/bin/env python3
"""Checksum preview over many small files: the cost of opening and reading each file, which is what
a <CRC32> preview adds per file. One or more builds of the command runner take turns run by run, so
that the load of the machine weighs on each alike; give the build before a change and the build after.

    python3 bench/crc_preview_bench.py [--cmd BEFORE --cmd AFTER] [--files 100000] [--size 1024] [--runs 7]

Each run lists the folder, then previews it twice in the same runner: with the name rule "-<CRC32>"
(every file opened and read) and with "-x" (no file read). Times are wall-clock from writing the line
until its answer has been read; the difference of the two is the checksum pass.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch_bench import CRC_RULES, HERE, Runner, list_args, preview_args  # noqa: E402

PLAIN_RULES = {**CRC_RULES, "name": {"rules": [{"kind": "insert_after", "text": "-x"}]}}


def make_files(folder, count, size):
    os.makedirs(folder)
    piece = os.urandom(size + count)
    for i in range(count):
        with open(os.path.join(folder, "part%06d.bin" % i), "wb") as out:
            out.write(piece[i:i + size])


def one_run(exe, folder, count):
    runner = Runner(exe)
    _, entries = runner.call("list_dir", list_args(folder))
    assert len(entries) == count
    crc_s, plan = runner.call("preview", preview_args(CRC_RULES, entries))
    assert all(item["status"]["status"] == "ready" for item in plan["items"])
    plain_s, _ = runner.call("preview", preview_args(PLAIN_RULES, entries))
    runner.close()
    return crc_s, plain_s


def spread(values):
    return f"{statistics.median(values):6.3f} s ({min(values):.3f}-{max(values):.3f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cmd", action="append", help="a tolvo-cmd to time (repeatable)")
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--size", type=int, default=1024, help="bytes per file")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--dir", default=None, help="where to make the files (default: a temporary folder)")
    args = parser.parse_args()
    exes = [os.path.abspath(c) for c in (args.cmd or [os.path.join(HERE, "..", "build", "tools", "tolvo-cmd")])]

    root = tempfile.mkdtemp(prefix="tolvo-crc-bench-", dir=args.dir)
    try:
        folder = os.path.join(root, "files")
        make_files(folder, args.files, args.size)
        one_run(exes[0], folder, args.files)  # into the page cache
        samples = {exe: {"crc": [], "plain": []} for exe in exes}
        for _ in range(args.runs):
            for exe in exes:
                crc_s, plain_s = one_run(exe, folder, args.files)
                samples[exe]["crc"].append(crc_s)
                samples[exe]["plain"].append(plain_s)
        print(f"{args.files} files of {args.size} bytes, cached; {args.runs} runs taking turns; medians (range)")
        for exe in exes:
            s = samples[exe]
            passes = [c - p for c, p in zip(s["crc"], s["plain"])]
            print(f"  {exe}")
            print(f"    preview with <CRC32>  {spread(s['crc'])}")
            print(f"    preview without       {spread(s['plain'])}")
            print(f"    checksum pass         {spread(passes)}"
                  f"   {statistics.median(passes) / args.files * 1e6:.1f} us a file")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
