"""Small movies that ask an unbounded amount of work or memory of the player:

    hostile_movies.py OUT_DIR

huge-stage.swf   a header declaring an 8192 x 8192 pixel stage
deep-fanout.swf  sprites that each place the previous one twice, 28 levels deep (2^28 instances)
wide-fanout.swf  the same nine wide, ten deep
many-objects.swf 65,535 placed objects in one frame
many-edges.swf   one shape of a million edges
Each has 30 frames (the placements come in the first).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swfwriter import (Matrix, Movie, Shape, Solid, define_shape, define_sprite,  # noqa: E402
                       place_object2, set_background, show_frame)

FRAMES = 30


def frames(m):
    for _ in range(FRAMES):
        m.show_frame()
    return m


def dot():
    s = Shape(fills=[Solid((30, 140, 60))])
    s.rect(0, 0, 100, 100, fill0=1)
    return define_shape(1, s)


def huge_stage():
    m = Movie(8192, 8192)
    m.add(set_background((255, 255, 255)), dot(), place_object2(1, 1))
    return frames(m)


def fanout(width, depth):
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), dot())
    prev = 1
    for level in range(depth):
        sid = 2 + level
        tags = [place_object2(1 + k, prev, matrix=Matrix.translate(37 * k, 23 * k)) for k in range(width)]
        m.add(define_sprite(sid, 1, tags + [show_frame()]))
        prev = sid
    m.add(place_object2(1, prev))
    return frames(m)


def many_objects():
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), dot())
    for d in range(1, 65536):
        m.add(place_object2(d, 1, matrix=Matrix.translate((d * 97) % 7800, (d * 31) % 5800)))
    return frames(m)


def many_edges():
    # 250,000 small squares in one shape: a million edges.
    s = Shape(fills=[Solid((40, 90, 160))])
    for i in range(250000):
        x, y = 200 + (i * 37) % 7600, 200 + (i * 53) % 5600
        s.move(x, y, fill0=1)
        s.line_to(x + 30, y)
        s.line_to(x + 30, y + 30)
        s.line_to(x, y + 30)
        s.line_to(x, y)
    m = Movie(400, 300)
    m.add(set_background((255, 255, 255)), define_shape(1, s), place_object2(1, 1))
    return frames(m)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in (("huge-stage", huge_stage), ("deep-fanout", lambda: fanout(2, 28)),
                       ("wide-fanout", lambda: fanout(9, 10)), ("many-objects", many_objects),
                       ("many-edges", many_edges)):
        make().save(os.path.join(out, name + ".swf"))


if __name__ == "__main__":
    main()
