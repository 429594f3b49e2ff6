#!/usr/bin/env python3
"""Batch benchmark: preview, apply and undo of many files through the command runner, side by side
with the bare rename calls (the floor, batch_bench.c) and with Debian's perl rename; and a checksum
preview beside a plain `cat` of the same files.

    python3 bench/batch_bench.py [--cmd build/tools/tolvo-cmd] [--files 100000] [--runs 5] [--crc-mib 1024]

Given --cmd more than once (the build before a change, then the build after), the builds take turns run
by run, so that the load of the machine weighs on each alike, and each build's figures are printed with
their range.

Every command goes through tolvo-cmd as a JSON line, answered by a JSON line: list_dir, then preview
with the listed facts, then apply with the plan it returned, then undo. Times are wall-clock from the
moment the line is written until its answer has been read. Medians are printed.
"""
import argparse
import fcntl
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PIPE_SIZE = 1 << 20
RULES = {  # "<N> " before the name, then the name in upper case
    "name": {"rules": [{"kind": "insert_before", "text": "<N> "}, {"kind": "case", "mode": "upper"}]},
    "extension": {"rules": []},
    "options": {},
    "mask": None,
}
CRC_RULES = {
    "name": {"rules": [{"kind": "insert_after", "text": "-<CRC32>"}]},
    "extension": {"rules": []},
    "options": {},
    "mask": None,
}
# The same renaming for perl rename: numbered in the order given, then upper-cased; and back.
PERL_FORWARD = r'our $i; ++$i; s{^(.*/)([^/]*)\.jpg$}{$1 . "$i " . uc($2) . ".jpg"}e'
PERL_BACK = r's{^(.*/)\d+ ([^/]*)\.jpg$}{$1 . lc($2) . ".jpg"}e'


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


class Runner:
    """One tolvo-cmd process: one AppState for all its calls, as in the window."""

    def __init__(self, exe):
        self.proc = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        # Large pipes: with the default 64 KiB a 44 MB call takes hundreds of hand-overs between the two
        # processes, which on a busy machine cost more than the command itself.
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                fcntl.fcntl(pipe.fileno(), fcntl.F_SETPIPE_SZ, PIPE_SIZE)
            except OSError:
                pass

    def call(self, cmd, args_json):
        line = ('{"cmd":"%s","args":%s}\n' % (cmd, args_json)).encode()
        start = time.perf_counter()
        self.proc.stdin.write(line)
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline()
        seconds = time.perf_counter() - start
        reply = json.loads(answer)
        if "ok" not in reply:
            sys.exit(f"{cmd} failed: {reply.get('err')}")
        return seconds, reply["ok"]

    def peak_rss_mib(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return float("nan")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def list_args(folder):
    return compact({"opts": {"path": folder, "mask": None, "recursive": False, "include_files": True,
                             "include_dirs": False}})


def preview_args(config, entries):
    return '{"config":%s,"files":[%s]}' % (compact(config), ",".join(compact(e["info"]) for e in entries))


def make_files(folder, count):
    os.makedirs(folder)
    for i in range(count):
        open(os.path.join(folder, "photo %06d.jpg" % (i + 1)), "wb").close()


def originals_present(folder, count):
    return sum(1 for name in os.listdir(folder) if name.startswith("photo ")) == count


def run_tolvo(exe, folder, count):
    runner = Runner(exe)
    t_list, entries = runner.call("list_dir", list_args(folder))
    assert len(entries) == count
    args = preview_args(RULES, entries)
    t_preview, plan = runner.call("preview", args)
    ready = [item for item in plan["items"] if item["status"]["status"] == "ready"]
    assert len(ready) == count, f"{len(ready)} of {count} ready"
    t_apply, log = runner.call("apply", compact({"p": plan}))
    assert len(log["moves"]) == count and not log["failures"], log["failures"][:3]
    t_undo, log = runner.call("undo", "{}")
    assert len(log["moves"]) == count and not log["failures"], log["failures"][:3]
    runner.close()
    assert originals_present(folder, count)
    return {"list_dir": t_list, "preview": t_preview, "apply": t_apply, "undo": t_undo}, plan


def preview_peak_rss(exe, folder, count):
    """A process that only previews: its peak resident size."""
    lister = Runner(exe)
    _, entries = lister.call("list_dir", list_args(folder))
    list_peak = lister.peak_rss_mib()
    lister.close()
    args = preview_args(RULES, entries)
    runner = Runner(exe)
    runner.call("preview", args)
    peak = runner.peak_rss_mib()
    runner.close()
    return peak, len(args) / 2**20, list_peak


def preview_alone(exes, root, folder, runs):
    """The preview line written to a file once, then answered by a runner of its own for each build in
    turn: the command's own time, without the writing of the line through a pipe."""
    lister = Runner(exes[-1])
    _, entries = lister.call("list_dir", list_args(folder))
    lister.close()
    line_file = os.path.join(root, "preview-line")
    with open(line_file, "w") as out:
        out.write('{"cmd":"preview","args":%s}\n' % preview_args(RULES, entries))
    times = {e: [] for e in exes}
    for _ in range(runs):
        for build in exes:
            with open(line_file, "rb") as line:
                start = time.perf_counter()
                subprocess.run([build], stdin=line, stdout=subprocess.DEVNULL, check=True)
                times[build].append(time.perf_counter() - start)
    return times


def run_floor(floor, pairs_file, folder, count):
    out = subprocess.run([floor, pairs_file], check=True, capture_output=True, text=True).stdout
    times = dict(line.split() for line in out.splitlines())
    assert originals_present(folder, count)
    return {"apply": float(times["forward"]), "undo": float(times["back"])}


def run_perl(names_in_order, renamed_in_order, folder, count):
    def rename(expression, names):
        data = "\0".join(names).encode()
        start = time.perf_counter()
        subprocess.run(["file-rename", "-0", "-e", expression], input=data, check=True)
        return time.perf_counter() - start

    t_apply = rename(PERL_FORWARD, names_in_order)
    t_undo = rename(PERL_BACK, renamed_in_order)
    assert originals_present(folder, count)
    return {"apply": t_apply, "undo": t_undo}


def crc_bench(exe, root, total_mib, runs):
    folder = os.path.join(root, "crc")
    os.makedirs(folder)
    piece = os.urandom(4 * 2**20)
    files = []
    for i in range(max(1, total_mib // 4)):
        path = os.path.join(folder, "part%04d.bin" % i)
        with open(path, "wb") as out:
            out.write(i.to_bytes(8, "little") + piece[8:])
        files.append(path)
    total = sum(os.path.getsize(f) for f in files)
    subprocess.run(["cat", *files], stdout=subprocess.DEVNULL, check=True)  # into the page cache

    cat_times, preview_times = [], []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["cat", *files], stdout=subprocess.DEVNULL, check=True)
        cat_times.append(time.perf_counter() - start)
        runner = Runner(exe)
        _, entries = runner.call("list_dir", list_args(folder))
        seconds, plan = runner.call("preview", preview_args(CRC_RULES, entries))
        runner.close()
        assert all("-" in item["target"] for item in plan["items"])
        preview_times.append(seconds)
    cat_s, preview_s = statistics.median(cat_times), statistics.median(preview_times)
    gib = total / 2**30
    print(f"\nchecksum preview over {len(files)} files, {gib:.2f} GiB, cached:")
    print(f"  cat FILES > /dev/null   {cat_s:8.3f} s   {gib / cat_s:6.2f} GiB/s")
    print(f"  preview with <CRC32>    {preview_s:8.3f} s   {gib / preview_s:6.2f} GiB/s"
          f"   {cat_s / preview_s:6.1%} of cat's throughput")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cmd", action="append", help="a tolvo-cmd to time (repeatable)")
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--crc-mib", type=int, default=1024)
    parser.add_argument("--dir", default=None, help="where to make the files (default: a temporary folder)")
    args = parser.parse_args()
    exes = [os.path.abspath(c) for c in (args.cmd or [os.path.join(HERE, "..", "build", "tools", "tolvo-cmd")])]
    exe = exes[-1]
    if not shutil.which("file-rename"):
        sys.exit("file-rename not found (Debian package rename)")

    root = tempfile.mkdtemp(prefix="tolvo-bench-", dir=args.dir)
    try:
        floor = os.path.join(root, "batch_bench_floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(HERE, "batch_bench.c")], check=True)
        folder = os.path.join(root, "files")
        make_files(folder, args.files)

        samples = {"tolvo": [], "floor": [], "perl": []}
        by_build = {e: [] for e in exes}
        for run in range(args.runs):
            for build in exes:
                times, plan = run_tolvo(build, folder, args.files)
                by_build[build].append(times)
            samples["tolvo"].append(times)
            if run == 0:
                pairs_file = os.path.join(root, "pairs")
                with open(pairs_file, "wb") as out:
                    for item in plan["items"]:
                        out.write(item["source"].encode() + b"\0" + item["target"].encode() + b"\0")
                sources = [item["source"] for item in plan["items"]]
                targets = [item["target"] for item in plan["items"]]
            samples["floor"].append(run_floor(floor, pairs_file, folder, args.files))
            samples["perl"].append(run_perl(sources, targets, folder, args.files))

        def median(who, what):
            return statistics.median(s[what] for s in samples[who])

        if len(exes) > 1:
            print(f"{args.files} files in one folder, {args.runs} runs taking turns, medians (range):")
            for build in exes:
                print(f"  {build}")
                for what in ("list_dir", "preview", "apply", "undo"):
                    values = [t[what] for t in by_build[build]]
                    print(f"    {what:10} {statistics.median(values):8.3f} s ({min(values):.3f}-{max(values):.3f})")
        print(f"{args.files} files in one folder, {args.runs} runs, medians{' (last build)' if len(exes) > 1 else ''}:")
        print(f"  tolvo list_dir          {median('tolvo', 'list_dir'):8.3f} s")
        print(f"  tolvo preview           {median('tolvo', 'preview'):8.3f} s")
        rows = []
        for who in ("tolvo", "floor", "perl"):
            a, u = median(who, "apply"), median(who, "undo")
            rows.append((who, a, u, a + u))
        floor_total = rows[1][3]
        print(f"  {'':22}  {'apply':>8}  {'undo':>8}  {'both':>8}  vs floor")
        for who, a, u, both in rows:
            label = {"tolvo": "tolvo (JSON in and out)", "floor": "floor (rename calls)",
                     "perl": "perl file-rename"}[who]
            print(f"  {label:22}  {a:8.3f}  {u:8.3f}  {both:8.3f}  {both / floor_total:6.2f}x")
        if len(exes) > 1:
            alone = preview_alone(exes, root, folder, 2 * args.runs + 1)
            print(f"  the preview in a process of its own, the line read from a file, {2 * args.runs + 1} runs taking turns:")
            for build in exes:
                values = alone[build]
                print(f"    {statistics.median(values):8.3f} s ({min(values):.3f}-{max(values):.3f})  {build}")
        peak, mib_in, list_peak = preview_peak_rss(exe, folder, args.files)
        print(f"  peak resident size of a listing-only process: {list_peak:.0f} MiB")
        print(f"  peak resident size of a preview-only process: {peak:.0f} MiB (its argument line: {mib_in:.0f} MiB)")

        if args.crc_mib > 0:
            crc_bench(exe, root, args.crc_mib, args.runs)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
