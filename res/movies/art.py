"""Shared pieces of the installer's movies: the painted backdrop (JPEG), the title lettering in an
embedded font, and a few vector helpers.  Needs PIL and fontTools (Debian's /usr/bin/python3)."""

import io
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "swfwriter"))
import swfwriter as w  # noqa: E402

PX = 20
W, H = 688, 340

FONT_PATHS = [
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
]

# Frame actions (SWF 4 action codes).
STOP = b"\x07"
PLAY = b"\x06"


def goto_frame(n):
    return b"\x81\x02\x00" + n.to_bytes(2, "little")


def backdrop_jpeg(seed=7, quality=88):
    """A dusk sky over layered mountains with stars and mist, as a JPEG of the movie's size."""
    from PIL import Image, ImageChops, ImageDraw, ImageFilter
    rnd = random.Random(seed)
    img = Image.new("RGB", (W, H))
    px = img.load()
    top, mid, low = (14, 18, 52), (74, 42, 96), (226, 128, 74)
    for y in range(H):
        t = y / (H - 1)
        if t < 0.6:
            k = t / 0.6
            c = [int(top[i] + (mid[i] - top[i]) * k) for i in range(3)]
        else:
            k = (t - 0.6) / 0.4
            c = [int(mid[i] + (low[i] - mid[i]) * k) for i in range(3)]
        for x in range(W):
            px[x, y] = tuple(c)
    d = ImageDraw.Draw(img)
    for _ in range(160):
        x, y = rnd.randrange(W), rnd.randrange(int(H * 0.55))
        b = rnd.randrange(150, 256)
        d.point((x, y), fill=(b, b, min(255, b + 20)))
    # Soft glow where the sun has set.
    glow = Image.new("RGB", (W, H), (0, 0, 0))
    gd = ImageDraw.Draw(glow)
    gd.ellipse((W * 0.55, H * 0.55, W * 0.95, H * 1.2), fill=(120, 60, 20))
    glow = glow.filter(ImageFilter.GaussianBlur(40))
    img = ImageChops.add(img, glow)
    d = ImageDraw.Draw(img)
    # Far ridges, lighter and hazier.
    for layer, (base, col) in enumerate([(0.62, (92, 60, 104)), (0.72, (58, 38, 78))]):
        pts = [(0, H)]
        x = 0
        yv = H * base
        while x <= W:
            yv += rnd.uniform(-14, 14)
            yv = min(max(yv, H * (base - 0.12)), H * (base + 0.06))
            pts.append((x, yv))
            x += rnd.randrange(12, 30)
        pts += [(W, H)]
        d.polygon(pts, fill=col)
    img = img.filter(ImageFilter.GaussianBlur(1.2))
    out = io.BytesIO()
    img.save(out, "JPEG", quality=quality)
    return out.getvalue()


class Lettering:
    """Glyph outlines of one font for the characters a movie uses, as DefineFont shapes."""

    def __init__(self, chars, font_id):
        from fontTools.ttLib import TTFont
        path = next(p for p in FONT_PATHS if os.path.exists(p))
        self.font = TTFont(path)
        self.font_id = font_id
        self.upm = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.glyph_set = self.font.getGlyphSet()
        self.chars = sorted(set(chars))
        self.index = {c: i for i, c in enumerate(self.chars)}
        self.shapes = [self._shape(c) for c in self.chars]

    def _shape(self, ch):
        from fontTools.pens.basePen import BasePen
        scale = 1024.0 / self.upm
        shape = w.Shape()
        first = [True]
        start = [None]

        class Pen(BasePen):
            def _moveTo(self, p):
                x, y = p
                start[0] = (x * scale, -y * scale)
                if first[0]:
                    shape.style(move=(x * scale, -y * scale), fill1=1)
                    first[0] = False
                else:
                    shape.move(x * scale, -y * scale)

            def _lineTo(self, p):
                shape.line_to(p[0] * scale, -p[1] * scale)

            def _qCurveToOne(self, p1, p2):
                shape.curve_to(p1[0] * scale, -p1[1] * scale, p2[0] * scale, -p2[1] * scale)

            def _curveToOne(self, p1, p2, p3):
                # Cubic pieces (none in TrueType outlines) as one quadratic through the midpoint.
                cx = (p1[0] + p2[0]) * 0.75 - (self._getCurrentPoint()[0] + p3[0]) * 0.25
                cy = (p1[1] + p2[1]) * 0.75 - (self._getCurrentPoint()[1] + p3[1]) * 0.25
                shape.curve_to(cx * scale, -cy * scale, p3[0] * scale, -p3[1] * scale)

            def _closePath(self):
                if start[0] and (int(shape.x), int(shape.y)) != tuple(int(v) for v in start[0]):
                    shape.line_to(*start[0])

        name = self.cmap.get(ord(ch))
        if name and ch != " ":
            self.glyph_set[name].draw(Pen(self.glyph_set))
        return shape

    def advance(self, ch, height):
        name = self.cmap.get(ord(ch))
        adv = self.font["hmtx"][name][0] if name else self.upm // 3
        return int(round(adv * height / self.upm))

    def define(self, name="Marrowly Serif"):
        return [w.define_font(self.font_id, self.shapes),
                w.define_font_info(self.font_id, name, [ord(c) for c in self.chars], bold=True)]

    def width(self, text, height, spacing=0):
        return sum(self.advance(c, height) + spacing for c in text) - spacing

    def run(self, text, height, colour, x=0, y=0, spacing=0):
        glyphs = [(self.index[c], self.advance(c, height) + spacing) for c in text]
        return w.TextRun(glyphs, font_id=self.font_id, height=height, c=colour, x=x, y=y)

    def text(self, char_id, text, height, colour, spacing=0, version=2):
        """A text centred on x = 0 with its baseline at y = 0."""
        width = self.width(text, height, spacing)
        run = self.run(text, height, colour, x=-width // 2, y=0, spacing=spacing)
        bounds = (-width // 2 - 40, width // 2 + 40, -height, height // 3)
        return w.define_text(char_id, bounds, [run], version=version)


def star_shape(cx, cy, r_out, r_in, points=4):
    s = w.Shape(fills=[w.Gradient([(0, (255, 250, 220, 255)), (255, (255, 220, 140, 0))], radial=True,
                                  matrix=w.Matrix(r_out / 16384.0, r_out / 16384.0, tx=cx, ty=cy))])
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points - math.pi / 2
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    s.style(move=pts[0], fill1=1)
    for p in pts[1:] + pts[:1]:
        s.line_to(*p)
    return s


def ridge(points, colour_top, colour_bottom, ymin, ymax):
    """A filled mountain silhouette from a list of (x, y) twips, closed along the bottom."""
    g = w.Gradient([(0, colour_top), (255, colour_bottom)],
                   matrix=w.Matrix(0, 0, b=(ymax - ymin) / 32768.0, c=-(ymax - ymin) / 32768.0,
                                   tx=W * PX // 2, ty=(ymin + ymax) // 2))
    s = w.Shape(fills=[g])
    s.style(move=(0, H * PX), fill1=1)
    for x, y in points:
        s.line_to(x, y)
    s.line_to(W * PX, H * PX).line_to(0, H * PX)
    return s


def ridge_points(seed, base, amp, step=40):
    rnd = random.Random(seed)
    pts, x, y = [], 0, base
    while x < W:
        y = min(max(y + rnd.uniform(-amp, amp), base - amp * 3), base + amp * 2)
        pts.append((x * PX, int(y * PX)))
        x += rnd.randrange(step // 2, step)
    pts.append((W * PX, int(y * PX)))
    return pts
