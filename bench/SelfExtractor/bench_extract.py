#!/usr/bin/env python3
"""Extraction speed and peak memory: a 200 MB payload of about 2,000 files in 20 zip entries,
extracted by vrzextract.exe under Wine, next to Info-ZIP's unzip extracting the same zips natively.

    bench_extract.py EMULATOR... -- VRZEXTRACT_EXE [--mb 200] [--files 2000] [--entries 20]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import mkvrz  # noqa: E402


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def payload(rng, size):
    """Half text-like (compresses well), half random (does not), as a game's files are."""
    if rng.random() < 0.5:
        words = [b"alpha", b"bravo", b"charlie", b"delta", b"echo", b"foxtrot", b"\n"]
        out = bytearray()
        while len(out) < size:
            out += rng.choice(words) + b" "
        return bytes(out[:size])
    return rng.randbytes(size)


def timed(cmd, **kw):
    """Runs under /usr/bin/time -v; returns (seconds, max RSS in KiB)."""
    t0 = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, **kw)
    elapsed = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{p.stdout.decode()[-2000:]}\n{p.stderr.decode()[-2000:]}")
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr.decode()).group(1))
    return elapsed, rss, p.stdout.decode("utf-8", "replace")


def main():
    args = sys.argv[1:]
    sep = args.index("--")
    emulator, rest = args[:sep], args[sep + 1:]
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--mb", type=int, default=200)
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--entries", type=int, default=20)
    a = ap.parse_args(rest)

    work = tempfile.mkdtemp(prefix="vrzbench-")
    try:
        rng = random.Random(1)
        total = a.mb * 1000 * 1000
        per_file = total // a.files
        zips = []
        for e in range(a.entries):
            path = os.path.join(work, f"part{e:02d}.zip")
            with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
                for f in range(a.files // a.entries):
                    size = max(1, int(per_file * rng.uniform(0.5, 1.5)))
                    z.writestr(f"data/p{e:02d}/f{f:04d}.bin", payload(rng, size))
            zips.append(path)
        uncompressed = sum(i.file_size for zp in zips for i in zipfile.ZipFile(zp).infolist())
        items = sum(len(zipfile.ZipFile(zp).infolist()) for zp in zips)
        archive = os.path.join(work, "InstallData02.VRZ")
        mkvrz.build(archive, zips)

        # Warm the Wine server so that its start-up is not counted.
        subprocess.run(emulator + [a.exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)
        dest = os.path.join(work, "wine-out")
        wine_s, wine_rss, out = timed(emulator + [a.exe, winpath(archive), winpath(dest)])
        if out.split()[-1] != "1002":
            sys.exit("vrzextract failed:\n" + out[-2000:])

        native = os.path.join(work, "unzip-out")
        os.makedirs(native)
        t0 = time.perf_counter()
        unzip_rss = 0
        for zp in zips:
            _, rss, _ = timed(["unzip", "-qo", zp, "-d", native])
            unzip_rss = max(unzip_rss, rss)
        unzip_s = time.perf_counter() - t0

        mb = uncompressed / 1e6
        print(f"payload: {mb:.1f} MB in {items} files, {a.entries} entries, archive {os.path.getsize(archive) / 1e6:.1f} MB")
        print(f"vrzextract (win64 build, Wine): {wine_s:.2f} s, {mb / wine_s:.1f} MB/s, peak RSS {wine_rss / 1024:.1f} MiB")
        print(f"unzip (native):                 {unzip_s:.2f} s, {mb / unzip_s:.1f} MB/s, peak RSS {unzip_rss / 1024:.1f} MiB")
        print(f"ratio vrzextract/unzip time: {wine_s / unzip_s:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
