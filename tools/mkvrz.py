#!/usr/bin/env python3
"""Builds an installer archive: appends zip files and a table of contents to a file.

    mkvrz.py [--base FILE] OUTPUT ZIP...

The output starts as a copy of --base (the installer executable) or empty (a standalone
"InstallData02.VRZ"). Each zip is appended whole and named in the table by its file name; the
table (records, count, signature) ends the file. The first zip given is entry 0, extracted last.
"""
import argparse
import os
import shutil
import struct
import sys

SIGNATURE = "KESTRALVRZ".encode("utf-16-le")


def table_of_contents(entries):
    """entries: (name, offset, size) in entry order."""
    out = bytearray()
    for name, offset, size in entries:
        units = name.encode("utf-16-le")
        out += struct.pack("<II", offset, size) + units + struct.pack("<I", len(units) // 2)
    out += struct.pack("<I", len(entries)) + SIGNATURE
    return bytes(out)


def build(output, zips, base=None, names=None):
    if base:
        shutil.copyfile(base, output)
    else:
        open(output, "wb").close()
    entries = []
    with open(output, "ab") as out:
        for i, path in enumerate(zips):
            offset = out.tell()
            with open(path, "rb") as src:
                shutil.copyfileobj(src, out, 1 << 20)
            name = names[i] if names else os.path.basename(path)
            entries.append((name, offset, out.tell() - offset))
        out.write(table_of_contents(entries))
    return entries


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--base", help="file to append to (the installer executable)")
    p.add_argument("output")
    p.add_argument("zips", nargs="+")
    a = p.parse_args(argv)
    for name, offset, size in build(a.output, a.zips, a.base):
        print(f"{name}\t{offset}\t{size}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
