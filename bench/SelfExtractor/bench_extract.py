#!/usr/bin/env python3
"""Extraction speed and peak memory: a 200 MB payload of about 2,000 files in 20 zip entries,
extracted by vrzextract.exe under Wine, next to Info-ZIP's unzip extracting the same zips natively.

    bench_extract.py EMULATOR... -- VRZEXTRACT_EXE [--before OLD_EXE] [--runs 3]
                     [--mb 200] [--files 2000] [--entries 20]
    bench_extract.py EMULATOR... -- VRZEXTRACT_EXE --items 5000,10000,20000 --bare CREATE_FILES_EXE
                     [--before OLD_EXE] [--runs 1]

The installer pauses 1 ms after each 64 KiB chunk it copies out of the archive; the time spent in
those pauses is measured inside the process (vrzextract -times) and reported apart from the rest.
The rest (whole process time less the pauses) is what is compared with unzip. With --before, an
older build runs on the same payload in the same run, alternating with the new one. Each figure is
the median of the runs.

With --items, each count of tiny items (9 bytes each) goes into one zip, once all in one folder and
once in folders of 100 items. Beside the extraction, create_files.exe makes the same files with the
same system calls and nothing else (create, write, set the times, close), under the same Wine: the
extractor's own cost is what it takes beyond that. Wine looks a new name up by reading the whole
folder (the name may exist in another case), so in one folder the system's cost a file grows with
the files already there; in folders of 100 it stays flat, and so must the extractor's.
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


def tiny_items_zip(path, count, per_folder):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            folder = f"d{i // per_folder:04d}/" if per_folder else ""
            z.writestr(f"data/{folder}f{i:06d}.txt", f"item {i % 1000:03d}\n")
    return path


def bare_once(emulator, exe, count, per_folder, dest):
    """create_files.exe alone: seconds for the files (without the process start) and the
    process's CPU seconds."""
    shutil.rmtree(dest, ignore_errors=True)
    _, _, out, cpu = timed(emulator + [exe, str(count), winpath(dest)] + ([str(per_folder)] if per_folder else []))
    m = re.search(r"total \d+ seconds ([\d.]+)", out)
    if not m:
        sys.exit(f"{exe} failed:\n" + out[-2000:])
    return float(m.group(1)), cpu


def many_items(a, emulator, work):
    counts = [int(c) for c in a.items.split(",")]
    layouts = [("one folder", 0), ("100 a folder", 100)]
    exes = ([("before", a.before)] if a.before else []) + [("after" if a.before else "vrzextract", a.exe)]
    subprocess.run(emulator + [a.exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)
    print(f"tiny items under Wine ({pe_build(a.exe)}), median of {a.runs}: seconds for the items, and the "
          "process's CPU seconds; ours = the extractor's CPU beyond the bare files', a file")
    head = "".join(f"{key + ' s, CPU':>20}" for key, _ in exes)
    print(f"{'items':>7} {'layout':<13}{head}{'bare Wine s, CPU':>20}{'ours':>9}{'unzip':>8}")
    dest = os.path.join(work, "wine-out")
    for count in counts:
        for label, per_folder in layouts:
            z = tiny_items_zip(os.path.join(work, "items.zip"), count, per_folder)
            archive = os.path.join(work, "items.vrz")
            mkvrz.build(archive, [z])
            runs = {key: [] for key, _ in exes}
            bare, native = [], []
            for _ in range(a.runs):
                for key, exe in exes:
                    t = extract_once(emulator, exe, archive, dest)
                    runs[key].append((t["unzip"], t["cpu"]))
                bare.append(bare_once(emulator, a.bare, count, per_folder, dest))
                out = os.path.join(work, "unzip-out")
                shutil.rmtree(out, ignore_errors=True)
                native.append(timed(["unzip", "-qo", z, "-d", out])[0])
            shutil.rmtree(dest, ignore_errors=True)
            med = lambda pairs, i: statistics.median(p[i] for p in pairs)
            cells = "".join(f"{med(runs[key], 0):>12.2f}{med(runs[key], 1):>8.2f}" for key, _ in exes)
            ours = (med(runs[exes[-1][0]], 1) - med(bare, 1)) / count * 1e6
            print(f"{count:>7} {label:<13}{cells}{med(bare, 0):>12.2f}{med(bare, 1):>8.2f}{ours:>6.0f} us"
                  f"{statistics.median(native):>7.2f}s", flush=True)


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
    ap.add_argument("--items", help="counts of tiny items, comma-separated: the many-item case")
    ap.add_argument("--bare", help="create_files.exe, for --items")
    a = ap.parse_args(rest)
    if a.items and not a.bare:
        ap.error("--items needs --bare")

    work = tempfile.mkdtemp(prefix="vrzbench-")
    try:
        if a.items:
            if "--runs" not in rest:
                a.runs = 1
            many_items(a, emulator, work)
            return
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
