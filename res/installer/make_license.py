#!/usr/bin/env python3
"""Turns the license agreement (UTF-8, one row a line) into the TEXT resource the license page
reads: UTF-16LE with a byte-order mark, every line ended by CR LF, then "XEOL".

usage: make_license.py LICENSE.txt OUTPUT.bin
"""
import sys


def main(source, output):
    lines = open(source, encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for n, line in enumerate(lines, 1):
        if len(line) > 1023 or "\0" in line or "XEOL" in line:
            print(f"{source}:{n}: a row must be shorter than 1024 units, without NUL or XEOL", file=sys.stderr)
            return 1
    text = "".join(line.rstrip("\r") + "\r\n" for line in lines) + "XEOL"
    open(output, "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
