#!/usr/bin/env python3
"""A vector-heavy movie for the player benchmark: 688x340 pixels, 24 frames, 64 moving objects
with gradient, solid and bitmap fills, curves and thick lines.

    bench_movie.py OUT.swf
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import swfwriter as w  # noqa: E402

PX = 20
W, H = 688, 340


def star_shape(fill, r0, r1, n):
    s = w.Shape([fill], [w.Line(2 * PX, (20, 20, 20))])
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r0
        a = math.pi * i / n
        pts.append((r * math.cos(a), r * math.sin(a)))
    s.style(move=pts[0], fill0=1, line=1)
    for i in range(1, 2 * n + 1):
        # Curved spokes: control points pushed outwards.
        x0, y0 = pts[i - 1]
        x1, y1 = pts[i % (2 * n)]
        s.curve_to((x0 + x1) * 0.6, (y0 + y1) * 0.6, x1, y1)
    return s


def main(path):
    m = w.Movie(W, H, rate=24)
    m.add(w.set_background((250, 250, 245)))
    m.add(w.define_bits_lossless(100, 8, 8, [[((x * 32) % 256, (y * 32) % 256, 128) for x in range(8)]
                                              for y in range(8)]))
    fills = [
        w.Gradient([(0, (255, 255, 255)), (255, (200, 30, 30))], w.Matrix(40 * PX / 16384, 40 * PX / 16384), radial=True),
        w.Gradient([(0, (30, 30, 200)), (128, (250, 220, 0)), (255, (30, 160, 60))], w.Matrix(80 * PX / 32768, 80 * PX / 32768)),
        w.Solid((120, 40, 160)),
        w.BitmapFill(100, w.Matrix(4 * PX, 4 * PX)),
    ]
    for i, f in enumerate(fills):
        m.add(w.define_shape(1 + i, star_shape(f, 15 * PX, 40 * PX, 5 + i), 1))
    # A curvy ribbon with a thick translucent line.
    rib = w.Shape([], [w.Line(10 * PX, (0, 120, 200, 140))])
    rib.style(move=(-300 * PX, 0), line=1)
    for k in range(6):
        rib.curve_to((-250 + k * 100) * PX, (-120 if k % 2 else 120) * PX, (-200 + k * 100) * PX, 0)
    m.add(w.define_shape(10, rib, 3))
    n = 64
    frames = 24
    for f in range(frames):
        for i in range(n):
            a = 2 * math.pi * (i / n + f / frames / 4)
            x = W / 2 + math.cos(a) * (120 + (i % 8) * 25) * 1.4
            y = H / 2 + math.sin(a) * (60 + (i % 8) * 12)
            rot = a * 2 + f * 0.2
            sc = 0.6 + 0.3 * math.sin(i + f * 0.3)
            mat = w.Matrix(sc * math.cos(rot), sc * math.cos(rot), sc * math.sin(rot), -sc * math.sin(rot),
                           x * PX, y * PX)
            if f == 0:
                m.add(w.place_object2(1 + i, 1 + i % 4, mat))
            else:
                m.add(w.place_object2(1 + i, matrix=mat, move=True))
        rmat = w.Matrix(1, 1, tx=W / 2 * PX, ty=(H / 2 + 40 * math.sin(f / 4)) * PX)
        if f == 0:
            m.add(w.place_object2(n + 1, 10, rmat))
        else:
            m.add(w.place_object2(n + 1, matrix=rmat, move=True))
        m.show_frame()
    m.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
