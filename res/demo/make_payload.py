#!/usr/bin/env python3
"""Assembles the demo game's payload folder and zips it into archive entries.

usage: make_payload.py GAME_SRC LAUNCHER.exe RAZELIS.exe OUT_DIR
Writes OUT_DIR/payload/ (the files as installed) and OUT_DIR/zips/*.zip (one per entry), with
versioninfo.ini converted to UTF-16LE with a byte-order mark and CR LF, as the installer reads it.
"""
import os, shutil, struct, sys, zipfile


def icon_32x32():
    # A 32x32, 32-bit icon: a round marker on a transparent ground.
    w = h = 32
    pixels = bytearray()
    for y in range(h - 1, -1, -1):            # bottom-up rows
        for x in range(w):
            dx, dy = x - 15.5, y - 15.5
            inside = dx * dx + dy * dy <= 14 * 14
            pixels += bytes((40, 120, 200, 255)) if inside else bytes((0, 0, 0, 0))
    mask = bytes(4 * h)                         # AND mask: 32 bits a row, all opaque via alpha
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 22) + image


def main(src, launcher, razelis, out):
    payload = os.path.join(out, "payload")
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(src, payload)
    vi = os.path.join(payload, "versioninfo.txt")
    text = open(vi, encoding="utf-8").read().replace("\n", "\r\n")
    open(os.path.join(payload, "versioninfo.ini"), "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
    os.remove(vi)
    shutil.copy(launcher, os.path.join(payload, "QVLauncher.exe"))
    shutil.copy(razelis, os.path.join(payload, "Razelis.exe"))
    open(os.path.join(payload, "Marrowfield.ico"), "wb").write(icon_32x32())

    zips = os.path.join(out, "zips")
    os.makedirs(zips)
    groups = {"client.zip": ["QVLauncher.exe", "Razelis.exe", "Marrowfield.ico", "Marrowly.url",
                             "versioninfo.ini", "readme.txt"],
              "data.zip": ["data/"]}
    for name, items in groups.items():
        with zipfile.ZipFile(os.path.join(zips, name), "w", zipfile.ZIP_DEFLATED) as z:
            for item in items:
                path = os.path.join(payload, item)
                if os.path.isdir(path):
                    z.write(path, item)
                    for f in sorted(os.listdir(path)):
                        z.write(os.path.join(path, f), item + f)
                else:
                    z.write(path, item)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
