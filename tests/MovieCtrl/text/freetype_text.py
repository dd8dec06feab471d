#!/usr/bin/env python3
"""One line of text as FreeType draws it, for the comparison with the engine's text fields.

    freetype_text.py FONT TEXT SIZE X TOP WIDTH HEIGHT OUT.pgm

The glyphs are rendered unhinted and anti-aliased at SIZE pixels to the em, laid out from x X with
the font's own advances (at sub-pixel positions), on the baseline TOP + the font's ascent; OUT is
the coverage (0 none, 255 full) of a WIDTH x HEIGHT image.
"""
import sys

import freetype


def main():
    font, text, size, x0, top, width, height, out = sys.argv[1:9]
    size, x0, top, width, height = float(size), float(x0), float(top), int(width), int(height)
    face = freetype.Face(font)
    face.set_char_size(int(round(size * 64)))
    baseline = top + face.ascender * size / face.units_per_EM
    image = bytearray(width * height)
    pen = x0
    flags = freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING
    base_row = int(baseline // 1)
    base_frac = baseline - base_row
    for ch in text:
        frac = pen - int(pen // 1)
        matrix = freetype.Matrix(0x10000, 0, 0, 0x10000)
        # FreeType's y runs up: a baseline lower in the image is a negative shift.
        face.set_transform(matrix, freetype.Vector(int(round(frac * 64)), -int(round(base_frac * 64))))
        face.load_char(ch, flags)
        g = face.glyph
        bm = g.bitmap
        left = int(pen // 1) + g.bitmap_left
        row0 = base_row - g.bitmap_top
        for r in range(bm.rows):
            for c in range(bm.width):
                x, y = left + c, row0 + r
                if 0 <= x < width and 0 <= y < height:
                    v = bm.buffer[r * bm.pitch + c]
                    image[y * width + x] = min(255, image[y * width + x] + v)
        pen += g.linearHoriAdvance / 65536.0
    with open(out, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height))
        f.write(bytes(image))


if __name__ == "__main__":
    main()
