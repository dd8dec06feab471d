#!/usr/bin/env python3
"""Hand-made movies for the player tests: every fill and line style, morphs at several ratios,
nested sprites, clip layers, buttons and text with an embedded font.

    test_movies.py OUTDIR            writes OUTDIR/<name>.swf for every movie
    test_movies.py --list            prints "name frames" per line (frames to render for goldens)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import swfwriter as w  # noqa: E402

W, H = 240, 180
PX = 20  # twips per pixel

RED = (230, 30, 30)
GREEN = (30, 170, 60)
BLUE = (40, 60, 220)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
YELLOW = (250, 210, 20)


def checker(n, size, a, b):
    return [[a if ((x // size) + (y // size)) % 2 == 0 else b for x in range(n)] for y in range(n)]


def movie_shapes():
    m = w.Movie(W, H)
    m.add(w.set_background((235, 235, 225)))
    # Solid fill with a one-pixel line (DefineShape).
    s = w.Shape([w.Solid(RED)], [w.Line(PX, BLACK)])
    s.rect(0, 0, 50 * PX, 35 * PX, fill0=1, line=1)
    m.add(w.define_shape(1, s, 1))
    # Linear gradient, three stops (DefineShape); the gradient square scaled onto the rect.
    g = w.Gradient([(0, RED), (128, YELLOW), (255, BLUE)], w.Matrix(50 * PX / 32768, 1, tx=25 * PX, ty=0))
    s = w.Shape([g])
    s.rect(0, 0, 50 * PX, 35 * PX, fill0=1)
    m.add(w.define_shape(2, s, 1))
    # Radial gradient circle; a new-styles record adds a solid square with a thick line (DefineShape2).
    rg = w.Gradient([(0, WHITE), (150, GREEN), (255, BLACK)], w.Matrix(20 * PX / 16384, 20 * PX / 16384), radial=True)
    s = w.Shape([rg])
    s.circle(0, 0, 20 * PX, fill0=1)
    s.style(new_fills=[w.Solid(BLUE)], new_lines=[w.Line(4 * PX, YELLOW)])
    s.rect(8 * PX, 8 * PX, 22 * PX, 22 * PX, fill0=1, line=1)
    m.add(w.define_shape(3, s, 2))
    # Transparent fill and a transparent thick curved line (DefineShape3).
    s = w.Shape([w.Solid((20, 20, 200, 128))], [w.Line(8 * PX, (250, 120, 0, 160))])
    s.rect(0, 0, 40 * PX, 30 * PX, fill0=1)
    s.style(move=(0, 40 * PX), fill0=0, line=1)
    s.curve_to(20 * PX, 0, 40 * PX, 40 * PX)
    m.add(w.define_shape(4, s, 3))
    # Bitmaps: an 8x8 checker (32-bit, DefineBitsLossless) and a 4-colour palette bitmap.
    m.add(w.define_bits_lossless(10, 8, 8, checker(8, 2, (250, 250, 250), (30, 30, 120))))
    pal = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)]
    idx = [[(x // 2 + y // 2) % 4 for x in range(8)] for y in range(8)]
    m.add(w.define_bits_lossless_palette(11, 8, 8, pal, idx))
    # Alpha bitmap (DefineBitsLossless2): a horizontal alpha ramp of black.
    ramp = [[(0, 0, 0, x * 255 // 15) for x in range(16)] for _ in range(4)]
    m.add(w.define_bits_lossless(12, 16, 4, ramp, alpha=True))
    # Tiled bitmap fill, three pixels per bitmap pixel.
    s = w.Shape([w.BitmapFill(10, w.Matrix(3 * PX, 3 * PX))])
    s.rect(0, 0, 50 * PX, 35 * PX, fill0=1)
    m.add(w.define_shape(5, s, 1))
    # Clipped bitmap fill of the palette bitmap inside a larger rect (edge pixels stretch).
    s = w.Shape([w.BitmapFill(11, w.Matrix(3 * PX, 3 * PX, tx=10 * PX, ty=5 * PX), clipped=True)])
    s.rect(0, 0, 50 * PX, 35 * PX, fill0=1)
    m.add(w.define_shape(6, s, 1))
    # Alpha bitmap over a red bar.
    s = w.Shape([w.Solid(RED), w.BitmapFill(12, w.Matrix(3 * PX, 3 * PX), clipped=True)])
    s.rect(0, 0, 48 * PX, 6 * PX, fill0=1)
    s.rect(0, 6 * PX, 48 * PX, 12 * PX, fill0=2)
    m.add(w.define_shape(7, s, 3))
    # Two fills on either side of shared curved edges (fill0 / fill1).
    s = w.Shape([w.Solid(GREEN), w.Solid(YELLOW)], [w.Line(0, BLACK)])
    s.style(move=(0, 0), fill1=1, line=1)
    s.line_to(25 * PX, 0)
    s.style(fill0=2)
    s.curve_to(10 * PX, 15 * PX, 25 * PX, 30 * PX)
    s.style(fill0=0)
    s.line_to(0, 30 * PX).line_to(0, 0)
    s.style(move=(25 * PX, 0), fill0=0, fill1=2, line=1)
    s.line_to(50 * PX, 0).line_to(50 * PX, 30 * PX).line_to(25 * PX, 30 * PX)
    m.add(w.define_shape(8, s, 1))
    # Lines of several widths and a hairline, straight and curved.
    s = w.Shape([], [w.Line(0, BLACK), w.Line(PX, BLUE), w.Line(3 * PX, RED), w.Line(6 * PX, GREEN)])
    for i in range(4):
        s.style(move=(0, i * 9 * PX), line=i + 1)
        s.line_to(20 * PX, i * 9 * PX + 5 * PX)
        s.curve_to(35 * PX, i * 9 * PX - 5 * PX, 50 * PX, i * 9 * PX + 4 * PX)
    m.add(w.define_shape(9, s, 1))

    m.add(w.place_object(1, 1, w.Matrix.translate(5 * PX, 5 * PX)))
    m.add(w.place_object2(2, 2, w.Matrix.translate(65 * PX, 5 * PX)))
    m.add(w.place_object2(3, 3, w.Matrix.translate(150 * PX, 27 * PX)))
    m.add(w.place_object2(4, 4, w.Matrix.translate(180 * PX, 5 * PX)))
    m.add(w.place_object2(5, 5, w.Matrix.translate(5 * PX, 50 * PX)))
    m.add(w.place_object2(6, 6, w.Matrix.translate(65 * PX, 50 * PX)))
    # A rotated, colour-transformed copy of the first shape (PlaceObject with a CXFORM).
    c, sn = math.cos(math.radians(20)), math.sin(math.radians(20))
    m.add(w.place_object(1, 7, w.Matrix(0.6 * c, 0.6 * c, 0.6 * sn, -0.6 * sn, 130 * PX, 55 * PX),
                         w.cxform((128, 256, 256), (0, 0, 100))))
    m.add(w.place_object2(8, 7, w.Matrix.translate(185 * PX, 80 * PX)))
    m.add(w.place_object2(9, 8, w.Matrix.translate(5 * PX, 100 * PX)))
    m.add(w.place_object2(10, 9, w.Matrix.translate(65 * PX, 105 * PX)))
    # The two-fill shape again, scaled and rotated by 90 degrees.
    m.add(w.place_object2(11, 8, w.Matrix(0, 0, 0.8, -0.8, 190 * PX, 110 * PX)))
    m.show_frame()
    return m


def star(r0, r1, n=5, cx=0, cy=0):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r0
        a = math.pi * i / n - math.pi / 2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def movie_morph():
    m = w.Movie(W, H)
    m.add(w.set_background(WHITE))
    # Start: a 10-sided square-ish polygon; end: a star, both with ten straight edges and one line.
    n = 10
    sq = []
    for i in range(n):
        a = 2 * math.pi * i / n - math.pi / 2
        k = 1 / max(abs(math.cos(a)), abs(math.sin(a)))
        sq.append((20 * PX * k * math.cos(a), 20 * PX * k * math.sin(a)))
    st = star(8 * PX, 24 * PX)
    start, endsh = w.Shape(), w.Shape()
    start.style(move=sq[0], fill0=1, line=1)
    endsh.style(move=st[0])
    for i in range(1, n + 1):
        start.line_to(*sq[i % n])
        endsh.line_to(*st[i % n])
    fills = [w.MorphSolid((220, 30, 30, 255), (30, 60, 220, 180))]
    lines = [w.MorphLine(PX, 4 * PX, (0, 0, 0, 255), (0, 150, 0, 255))]
    m.add(w.define_morph_shape(1, start, endsh, fills, lines))
    # A gradient morph: a bar whose linear gradient turns and changes colour.
    b0, b1 = w.Shape(), w.Shape()
    b0.rect(-20 * PX, -10 * PX, 20 * PX, 10 * PX, fill0=1)
    b1.style(move=(-15 * PX, -25 * PX))
    b1.line_to(15 * PX, -25 * PX).line_to(15 * PX, 25 * PX).line_to(-15 * PX, 25 * PX).line_to(-15 * PX, -25 * PX)
    gm0 = w.Matrix(40 * PX / 32768, 40 * PX / 32768)
    gm1 = w.Matrix(0, 0, 50 * PX / 32768, -50 * PX / 32768)
    m.add(w.define_morph_shape(2, b0, b1, [w.MorphGradient(
        [(0, (255, 255, 0, 255), 0, (0, 0, 0, 255)), (255, (255, 0, 0, 255), 255, (0, 200, 255, 255))],
        gm0, gm1)], []))
    ratios = [0, 21845, 43690, 65535]
    for i, r in enumerate(ratios):
        m.add(w.place_object2(1 + i, 1, w.Matrix.translate((30 + 60 * i) * PX, 45 * PX), ratio=r))
        m.add(w.place_object2(5 + i, 2, w.Matrix.translate((30 + 60 * i) * PX, 130 * PX), ratio=r))
    m.show_frame()
    # Second frame: the ratios move on (PlaceObject2 moves changing only the ratio).
    for i, r in enumerate(ratios):
        m.add(w.place_object2(1 + i, ratio=65535 - r, move=True))
        m.add(w.place_object2(5 + i, ratio=32768, move=True))
    m.show_frame()
    return m


def movie_sprites():
    m = w.Movie(W, H)
    m.add(w.set_background((250, 245, 235)))
    s = w.Shape([w.Solid(BLUE)], [w.Line(PX, BLACK)])
    s.rect(-12 * PX, -4 * PX, 12 * PX, 4 * PX, fill0=1, line=1)
    m.add(w.define_shape(1, s, 1))
    s = w.Shape([w.Solid(RED)])
    s.circle(0, 0, 5 * PX, fill0=1)
    m.add(w.define_shape(2, s, 1))
    # Sprite 10: a bar turning 30 degrees a frame over three frames, with a dot.
    inner = []
    for f in range(3):
        a = math.radians(30 * f)
        mat = w.Matrix(math.cos(a), math.cos(a), math.sin(a), -math.sin(a))
        inner.append(w.place_object2(1, 1 if f == 0 else None, mat, move=f > 0))
        if f == 0:
            inner.append(w.place_object2(2, 2, w.Matrix.translate(12 * PX, 0)))
        inner.append(w.show_frame())
    m.add(w.define_sprite(10, 3, inner))
    # Sprite 11: two copies of sprite 10, one scaled and tinted, and its own dot moving down.
    outer = [w.place_object2(1, 10, w.Matrix.translate(-20 * PX, 0)),
             w.place_object2(2, 10, w.Matrix(0.7, 0.7, tx=20 * PX, ty=0), cx=((256, 256, 256, 256), (0, 120, -80, 0))),
             w.place_object2(3, 2, w.Matrix.translate(0, 20 * PX)),
             w.show_frame()]
    for f in range(1, 4):
        outer.append(w.place_object2(3, matrix=w.Matrix.translate(0, (20 + 5 * f) * PX), move=True))
        outer.append(w.show_frame())
    m.add(w.define_sprite(11, 4, outer))
    m.add(w.place_object2(1, 11, w.Matrix.translate(60 * PX, 60 * PX)))
    m.add(w.place_object2(2, 11, w.Matrix(1.3, 1.3, tx=170 * PX, ty=70 * PX)))
    m.add(w.place_object2(3, 10, w.Matrix.translate(60 * PX, 140 * PX)))
    m.add(w.place_object(2, 4, w.Matrix.translate(170 * PX, 150 * PX)))
    m.show_frame()
    m.show_frame()
    m.add(w.remove_object2(3))
    m.show_frame()
    m.add(w.remove_object(2, 4))
    m.show_frame()
    return m


def movie_clip():
    m = w.Movie(W, H)
    m.add(w.set_background(WHITE))
    s = w.Shape([w.Solid(BLACK)])
    s.circle(0, 0, 40 * PX, fill0=1, segments=12)
    m.add(w.define_shape(1, s, 1))
    stripes = w.Shape([w.Solid(RED), w.Solid(BLUE)])
    for i in range(10):
        stripes.rect(i * 10 * PX, 0, i * 10 * PX + 5 * PX, 90 * PX, fill0=1 + i % 2)
    m.add(w.define_shape(2, stripes, 1))
    bar = w.Shape([w.Solid((0, 160, 0, 200))])
    bar.rect(0, 0, 100 * PX, 14 * PX, fill0=1)
    m.add(w.define_shape(3, bar, 3))
    # Clip layer at depth 1 masking depths 2 and 3; depth 4 draws unmasked.
    m.add(w.place_object2(1, 1, w.Matrix.translate(60 * PX, 60 * PX), clip_depth=3))
    m.add(w.place_object2(2, 2, w.Matrix.translate(10 * PX, 15 * PX)))
    m.add(w.place_object2(3, 3, w.Matrix.translate(10 * PX, 55 * PX)))
    m.add(w.place_object2(4, 3, w.Matrix.translate(10 * PX, 120 * PX)))
    # A sprite with its own clip layer: a rotated square mask over stripes and a tall bar.
    sq = w.Shape([w.Solid(BLACK)])
    sq.rect(-25 * PX, -25 * PX, 25 * PX, 25 * PX, fill0=1)
    m.add(w.define_shape(4, sq, 1))
    sp = [w.place_object2(1, 4, w.Matrix(0.7071, 0.7071, 0.7071, -0.7071), clip_depth=5),
          w.place_object2(2, 2, w.Matrix.translate(-45 * PX, -45 * PX)),
          w.place_object2(4, 3, w.Matrix(0.3, 3, tx=-15 * PX, ty=-20 * PX)),
          w.show_frame()]
    m.add(w.define_sprite(10, 1, sp))
    m.add(w.place_object2(5, 10, w.Matrix.translate(180 * PX, 70 * PX)))
    m.show_frame()
    return m


def movie_buttons():
    m = w.Movie(W, H)
    m.add(w.set_background((240, 240, 240)))
    shapes = {}
    for i, col in enumerate([RED, GREEN, BLUE, (128, 128, 128)]):
        s = w.Shape([w.Solid(col)], [w.Line(2 * PX, BLACK)])
        s.rect(0, 0, 60 * PX, 30 * PX, fill0=1, line=1)
        m.add(w.define_shape(1 + i, s, 1))
        shapes[i] = 1 + i
    dot = w.Shape([w.Solid(YELLOW)])
    dot.circle(0, 0, 8 * PX, fill0=1)
    m.add(w.define_shape(5, dot, 1))
    recs = [w.ButtonRecord(w.BUTTON_UP, 1, 1), w.ButtonRecord(w.BUTTON_OVER, 2, 1),
            w.ButtonRecord(w.BUTTON_DOWN, 3, 1), w.ButtonRecord(w.BUTTON_HIT, 4, 1),
            w.ButtonRecord(w.BUTTON_UP | w.BUTTON_OVER, 5, 2, w.Matrix.translate(30 * PX, 15 * PX))]
    m.add(w.define_button(20, recs))
    # DefineButtonCxform: the first record turns darker, the dot stays.
    m.add(w.define_button_cxform(20, [((128, 128, 128), None), (None, None), (None, None), (None, None),
                                      (None, None)]))
    recs2 = [w.ButtonRecord(w.BUTTON_UP, 2, 1, cx=((256, 256, 256, 128), None)),
             w.ButtonRecord(w.BUTTON_UP, 5, 2, w.Matrix(1.5, 1.5, tx=30 * PX, ty=15 * PX),
                            cx=(None, (-200, 0, 200, 0))),
             w.ButtonRecord(w.BUTTON_OVER | w.BUTTON_DOWN, 3, 1),
             w.ButtonRecord(w.BUTTON_HIT, 4, 1)]
    m.add(w.define_button2(21, recs2, [(1 << 3, b"")]))
    m.add(w.define_button2(22, recs2[:2] + recs2[3:], [], track_as_menu=True))
    m.add(w.place_object2(1, 20, w.Matrix.translate(20 * PX, 20 * PX)))
    m.add(w.place_object2(2, 21, w.Matrix.translate(130 * PX, 20 * PX)))
    m.add(w.place_object2(3, 22, w.Matrix(1.2, 0.8, 0.3, 0, 40 * PX, 100 * PX)))
    m.show_frame()
    return m


# Block letters in the 1024-unit em square, baseline at y = 0, made of non-overlapping bars.
def _bars(*rects):
    g = w.Shape()
    for x0, y0, x1, y1 in rects:
        g.rect(x0, y0, x1, y1, fill0=1)
    return g


def font_glyphs():
    stem = (0, -700, 150, 0)
    h = _bars(stem, (450, -700, 600, 0), (150, -410, 450, -290))
    e = _bars(stem, (150, -700, 550, -580), (150, -410, 450, -290), (150, -120, 550, 0))
    l = _bars(stem, (150, -120, 550, 0))
    o = w.Shape()  # a hole through the even-odd rule
    o.rect(0, -700, 600, 0, fill0=1)
    o.rect(150, -580, 450, -120, fill0=1)
    wg = _bars(stem, (450, -700, 600, 0), (225, -400, 375, 0), (150, -120, 225, 0), (375, -120, 450, 0))
    s = w.Shape()  # a curved letter: S from quadratic pieces
    s.style(move=(550, -700), fill0=1)
    s.line_to(550, -580).line_to(250, -580).curve_to(150, -580, 150, -480).curve_to(150, -400, 250, -400)
    s.line_to(350, -400).curve_to(550, -400, 550, -200).curve_to(550, 0, 350, 0).line_to(0, 0)
    s.line_to(0, -120).line_to(350, -120).curve_to(420, -120, 420, -200).curve_to(420, -280, 350, -280)
    s.line_to(250, -280).curve_to(20, -280, 20, -490).curve_to(20, -700, 250, -700).line_to(550, -700)
    return [h, e, l, o, wg, s], b"HELOWS"


def movie_text():
    m = w.Movie(W, H)
    m.add(w.set_background(WHITE))
    glyphs, codes = font_glyphs()
    m.add(w.define_font(1, glyphs))
    m.add(w.define_font_info(1, "Blocks", codes))
    gi = {chr(c): i for i, c in enumerate(codes)}

    def run(text, height, **kw):
        adv = height * 720 // 1024
        return w.TextRun([(gi[ch], adv) for ch in text], height=height, **kw)

    m.add(w.define_text(10, (0, 120 * PX, -30 * PX, 10 * PX),
                        [run("HELLO", 30 * PX, font_id=1, c=BLACK, x=0, y=0)]))
    m.add(w.define_text(11, (0, 200 * PX, -20 * PX, 40 * PX),
                        [run("WHOLE", 20 * PX, font_id=1, c=(200, 0, 0, 255), x=0, y=0),
                         w.TextRun([(gi[ch], 14 * PX) for ch in "SHOW"], c=(0, 0, 200, 140), x=10 * PX, y=30 * PX),
                         run("SEW", 12 * PX, font_id=1, x=100 * PX, y=30 * PX)], version=2))
    m.add(w.place_object2(1, 10, w.Matrix.translate(10 * PX, 50 * PX)))
    m.add(w.place_object2(2, 11, w.Matrix.translate(10 * PX, 100 * PX)))
    m.add(w.place_object2(3, 10, w.Matrix(0.8, 1.6, -0.3, 0, 150 * PX, 172 * PX)))
    m.show_frame()
    return m


def movie_nested_clip():
    """A clip layer inside another clip layer's range: both masks apply."""
    m = w.Movie(100, 100)
    m.add(w.set_background(WHITE))
    sq = w.Shape([w.Solid(BLACK)])
    sq.rect(20 * PX, 20 * PX, 80 * PX, 80 * PX, fill0=1)
    m.add(w.define_shape(1, sq, 1))
    c = w.Shape([w.Solid(BLACK)])
    c.circle(50 * PX, 50 * PX, 15 * PX, fill0=1, segments=12)
    m.add(w.define_shape(2, c, 1))
    g = w.Shape([w.Solid(GREEN)])
    g.rect(0, 0, 100 * PX, 100 * PX, fill0=1)
    m.add(w.define_shape(3, g, 1))
    m.add(w.place_object2(1, 1, clip_depth=3))
    m.add(w.place_object2(2, 2, clip_depth=3))
    m.add(w.place_object2(3, 3))
    m.show_frame()
    return m


def movie_move_keeps_line():
    """A move-to record without a line change keeps drawing with the current line style."""
    m = w.Movie(100, 100)
    m.add(w.set_background(WHITE))
    s = w.Shape([], [w.Line(4 * PX, BLACK)])
    s.style(move=(10 * PX, 10 * PX), line=1)
    s.line_to(90 * PX, 10 * PX)
    s.style(move=(10 * PX, 50 * PX))
    s.line_to(90 * PX, 50 * PX)
    m.add(w.define_shape(1, s, 1))
    m.add(w.place_object2(1, 1))
    m.show_frame()
    return m


# Movies checked by pixel rules instead of goldens.
CHECKED = {
    "nestedclip": movie_nested_clip,
    "movekeepsline": movie_move_keeps_line,
}

MOVIES = {
    "shapes": (movie_shapes, 1),
    "morph": (movie_morph, 2),
    "sprites": (movie_sprites, 4),
    "clip": (movie_clip, 1),
    "buttons": (movie_buttons, 1),
    "text": (movie_text, 1),
}


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        for name, (_, frames) in MOVIES.items():
            print(name, frames)
        return 0
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, (make, _) in MOVIES.items():
        make().save(os.path.join(argv[1], name + ".swf"))
    for name, make in CHECKED.items():
        make().save(os.path.join(argv[1], name + ".swf"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
