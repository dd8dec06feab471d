#!/usr/bin/env python3
"""Turns a UTF-8 message-table source into the binary TEXT resource the installer reads.

Source: one line per slot, "NUMBER<TAB>text", then a line "XEOL". Output: UTF-16LE with a
byte-order mark, every line ended by CR LF (the "XEOL" line too), and no NUL unit anywhere.
The text is taken as it stands ("$;" stays two characters: the loader makes it a line break).
"""
import sys


def build(source_text):
    lines = source_text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = []
    seen_end = False
    for n, line in enumerate(lines, 1):
        line = line.rstrip("\r")
        if seen_end:
            raise ValueError(f"line {n}: text after XEOL")
        if line == "XEOL":
            seen_end = True
        else:
            number, tab, text = line.partition("\t")
            if not tab or not number.isdigit() or not 0 <= int(number) <= 99:
                raise ValueError(f"line {n}: expected NUMBER<TAB>text with a slot 0-99")
            if len(line) > 1023:
                raise ValueError(f"line {n}: longer than 1023 units")
            if "\0" in text:
                raise ValueError(f"line {n}: NUL in text")
        out.append(line + "\r\n")
    if not seen_end:
        raise ValueError("missing XEOL line")
    return b"\xff\xfe" + "".join(out).encode("utf-16-le")


def main(argv):
    if len(argv) != 3:
        print("usage: gen_message_table.py SOURCE.txt OUTPUT.bin", file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        data = build(f.read())
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
