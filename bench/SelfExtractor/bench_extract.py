#!/usr/bin/env python3
"""Extraction speed and peak memory: a 200 MB payload of about 2,000 files in 20 zip entries,
extracted by vrzextract.exe under Wine, next to Info-ZIP's unzip extracting the same zips natively.

    bench_extract.py EMULATOR... -- VRZEXTRACT_EXE [--before OLD_EXE] [--runs 3]
                     [--mb 200] [--files 2000] [--entries 20]

The installer pauses 1 ms after each 64 KiB chunk it copies out of the archive; the time spent in
those pauses is measured inside the process (vrzextract -times) and reported apart from the rest.
The rest (whole process time less the pauses) is what is compared with unzip. With --before, an
older build runs on the same payload in the same run, alternating with the new one. Each figure is
the median of the runs.
"""
import argparse
import os
import random
import re
import shutil
import statistics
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


def server_cpu(emulator, exe):
    """CPU seconds used so far by the persistent wineserver that tools/wine-run keeps for this
    build tree (None when it cannot be found): the other half of every Wine system call."""
    if len(emulator) < 2:
        return None
    arch = "win64" if pe_build(exe) == "win64 build" else "win32"
    try:
        with open(os.path.join(emulator[1], arch + ".server")) as f:
            pid = int(f.read().split()[0])
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return None


def timed(cmd, **kw):
    """Runs under /usr/bin/time -v; returns (seconds, max RSS in KiB, output, CPU seconds)."""
    t0 = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, **kw)
    elapsed = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{p.stdout.decode()[-2000:]}\n{p.stderr.decode()[-2000:]}")
    err = p.stderr.decode()
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))
    cpu = sum(float(re.search(pattern, err).group(1))
              for pattern in (r"User time \(seconds\): ([\d.]+)", r"System time \(seconds\): ([\d.]+)"))
    return elapsed, rss, p.stdout.decode("utf-8", "replace"), cpu


def pe_build(path):
    """"win32 build" or "win64 build", from the executable's PE machine field."""
    with open(path, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[60:64], "little")
    machine = int.from_bytes(head[pe + 4:pe + 6], "little")
    return {0x14C: "win32 build", 0x8664: "win64 build"}.get(machine, f"machine {machine:#x}")


def extract_once(emulator, exe, archive, dest):
    """One whole vrzextract process; returns a dict of seconds (and the peak RSS in KiB)."""
    shutil.rmtree(dest, ignore_errors=True)
    server_before = server_cpu(emulator, exe)
    wall, rss, out, cpu = timed(emulator + [exe, "-times", winpath(archive), winpath(dest)])
    server_after = server_cpu(emulator, exe)
    server = server_after - server_before if server_before is not None and server_after is not None else float("nan")
    if out.split()[-1] != "1002":
        sys.exit(f"{exe} failed:\n" + out[-2000:])
    m = re.search(r"times copy ([\d.]+) pause ([\d.]+) pauses (\d+) unzip ([\d.]+)", out)
    if not m:
        sys.exit(f"{exe} does not report its times (-times):\n" + out[-2000:])
    copy, pause, pauses, unzip = float(m.group(1)), float(m.group(2)), int(m.group(3)), float(m.group(4))
    return {"wall": wall, "pause": pause, "pauses": pauses, "rest": wall - pause, "copy": copy,
            "unzip": unzip, "other": wall - pause - copy - unzip, "rss": rss, "cpu": cpu, "server": server}


def median_of(runs):
    out = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
    out["pauses"] = int(out["pauses"])
    return out


def report(label, t, unzip_s, mb):
    print(f"{label}: {t['wall']:.2f} s whole process, {mb / t['wall']:.1f} MB/s, peak RSS {t['rss'] / 1024:.1f} MiB")
    print(f"    pauses {t['pause']:.2f} s ({t['pauses']} x 1 ms after each 64 KiB chunk), "
          f"rest {t['rest']:.2f} s = copy {t['copy']:.2f} + unzip {t['unzip']:.2f} + start-up and table {t['other']:.2f}")
    print(f"    CPU: process {t['cpu']:.2f} s, wineserver {t['server']:.2f} s")
    print(f"    rest / unzip {t['rest'] / unzip_s:.2f} (goal <= 1.5), whole / unzip {t['wall'] / unzip_s:.2f}")


def main():
    args = sys.argv[1:]
    sep = args.index("--")
    emulator, rest = args[:sep], args[sep + 1:]
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--before", help="an older vrzextract.exe to measure in the same run")
    ap.add_argument("--runs", type=int, default=3)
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
        exes = [("before", a.before)] if a.before else []
        exes.append(("after" if a.before else "this", a.exe))
        runs = {key: [] for key, _ in exes}
        unzip_runs = []
        native = os.path.join(work, "unzip-out")
        for _ in range(a.runs):
            for key, exe in exes:
                runs[key].append(extract_once(emulator, exe, archive, dest))
            shutil.rmtree(native, ignore_errors=True)
            os.makedirs(native)
            t0 = time.perf_counter()
            unzip_rss, unzip_cpu = 0, 0.0
            for zp in zips:
                _, rss, _, cpu = timed(["unzip", "-qo", zp, "-d", native])
                unzip_rss = max(unzip_rss, rss)
                unzip_cpu += cpu
            unzip_runs.append((time.perf_counter() - t0, unzip_cpu))
        unzip_s = statistics.median(r[0] for r in unzip_runs)
        unzip_cpu = statistics.median(r[1] for r in unzip_runs)

        mb = uncompressed / 1e6
        print(f"payload: {mb:.1f} MB in {items} files, {a.entries} entries, archive {os.path.getsize(archive) / 1e6:.1f} MB; "
              f"median of {a.runs} runs")
        for key, exe in exes:
            label = f"vrzextract{' ' + key if a.before else ''} ({pe_build(exe)}, Wine)"
            report(label, median_of(runs[key]), unzip_s, mb)
        print(f"unzip (native): {unzip_s:.2f} s, {mb / unzip_s:.1f} MB/s, peak RSS {unzip_rss / 1024:.1f} MiB, "
              f"CPU {unzip_cpu:.2f} s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
