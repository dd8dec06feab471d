"""Movies whose drawing work grows with one count, for the scaling benchmark:

    scaling_movies.py OUT_DIR N

writes edges-N.swf (one shape of N two-twip steps stroked with a 1 px line), crossing-N.swf
(N/4 thin strips through one point: N edges whose order reverses there) and sprites-N.swf
(N sprites placed in one frame, at scattered depths) and styles-N.swf (one square of N fill
styles, the first one used).  400 x 300 pixels, one frame each.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swfwriter import (Line, Matrix, Movie, Shape, Solid, define_shape, define_sprite,  # noqa: E402
                       place_object2, set_background, show_frame)


def edges_movie(n):
    s = Shape(fills=[Solid((40, 90, 160))], lines=[Line(20, (250, 220, 90))])
    s.move(400, 400, fill0=1, line=1)
    x, y = 400, 400
    per_row = 3000  # steps of two twips, in rows across the stage
    for i in range(n):
        x += 2 if (i // per_row) % 2 == 0 else -2
        if i % per_row == per_row - 1:
            y += 40
        s.line_to(x, y if i % 2 else y + 2)
    s.line_to(400, y + 40)
    s.line_to(400, 400)
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), define_shape(1, s, version=1), place_object2(1, 1), show_frame())
    return m


def crossing_movie(n):
    s = Shape(fills=[Solid((200, 30, 30))])
    cx, cy, r, w = 4000, 3000, 2800, 6
    strips = max(1, n // 4)
    for i in range(strips):
        a = i * math.pi / strips
        dx, dy = math.cos(a) * r, math.sin(a) * r
        nx, ny = -math.sin(a) * w, math.cos(a) * w
        pts = [(cx - dx - nx, cy - dy - ny), (cx + dx - nx, cy + dy - ny), (cx + dx + nx, cy + dy + ny),
               (cx - dx + nx, cy - dy + ny)]
        pts = [(int(round(px)), int(round(py))) for px, py in pts]
        s.move(*pts[0], fill0=1)
        for p in pts[1:] + pts[:1]:
            s.line_to(*p)
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), define_shape(1, s, version=1), place_object2(1, 1), show_frame())
    return m


def sprites_movie(n):
    dot = Shape(fills=[Solid((30, 140, 60))])
    dot.rect(0, 0, 60, 60, fill0=1)
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), define_shape(1, dot), define_sprite(2, 1, [place_object2(1, 1), show_frame()]))
    for i in range(n):
        depth = 1 + (i * 7919) % n
        m.add(place_object2(depth, 2, matrix=Matrix.translate((depth * 97) % 7800, (depth * 31) % 5800)))
    m.add(show_frame())
    return m


def styles_movie(n):
    s = Shape(fills=[Solid((30, 60 + i % 150, 90)) for i in range(n)])
    s.rect(400, 400, 7600, 5600, fill0=1)
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), define_shape(1, s, version=2), place_object2(1, 1), show_frame())
    return m


def main():
    out, n = sys.argv[1], int(sys.argv[2])
    for name, make in (("edges", edges_movie), ("crossing", crossing_movie), ("sprites", sprites_movie),
                       ("styles", styles_movie)):
        make(n).save(os.path.join(out, "%s-%d.swf" % (name, n)))


if __name__ == "__main__":
    main()
