#!/usr/bin/env python3
"""Archives for the installer's tests, from the demo game's zips.

usage: make_fixtures.py MKVRZ.py CLIENT.zip DATA.zip OUT_DIR

OUT_DIR/good.vrz      the demo game: client.zip and data.zip
OUT_DIR/broken.vrz    data.zip, then a client zip whose stored bytes are damaged: the first entry
                      extracted (data.zip, the last) succeeds, the second fails
OUT_DIR/disk2/InstallData02.VRZ  the second disk: one zip with movies/intro.dat
OUT_DIR/expected.txt  every path the good archive and the second disk install, with its size
"""
import os, subprocess, sys, zipfile


def main(mkvrz, client, data, out):
    os.makedirs(os.path.join(out, "disk2"), exist_ok=True)
    run = lambda *a: subprocess.check_call([sys.executable, mkvrz] + list(a))
    run(os.path.join(out, "good.vrz"), client, data)

    # Damage the first item's data inside a copy of client.zip (CRC no longer matches).
    broken_zip = os.path.join(out, "client_broken.zip")
    raw = bytearray(open(client, "rb").read())
    with zipfile.ZipFile(client) as z:
        info = z.infolist()[0]
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    for i in range(start, start + min(16, info.compress_size)):
        raw[i] ^= 0x55
    open(broken_zip, "wb").write(raw)
    run(os.path.join(out, "broken.vrz"), broken_zip, data)

    disk2_zip = os.path.join(out, "disk2.zip")
    with zipfile.ZipFile(disk2_zip, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("movies/intro.dat", b"second disk " * 100)
    run(os.path.join(out, "disk2", "InstallData02.VRZ"), disk2_zip)

    with open(os.path.join(out, "expected.txt"), "w", newline="\n") as f:
        for path in (client, data, disk2_zip):
            with zipfile.ZipFile(path) as z:
                for i in z.infolist():
                    if not i.is_dir():
                        f.write("%s\t%s\t%d\n" % (os.path.basename(path), i.filename.replace("/", "\\"), i.file_size))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
