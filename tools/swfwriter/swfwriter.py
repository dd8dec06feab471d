"""Small SWF file writer (uncompressed "FWS" movies) for tests and demo resources.

Only the Python 3 standard library.  Coordinates are in twips (1/20 pixel) unless a function says
otherwise; colours are (red, green, blue) or (red, green, blue, alpha) tuples.  The writer covers
what the movie engine plays: the file header, RECT, MATRIX, CXFORM, DefineShape 1-3 with every fill
and line style, DefineMorphShape, DefineSprite, PlaceObject, PlaceObject2 (clip depth, ratio,
name), RemoveObject, RemoveObject2, DefineButton, DefineButton2, DefineButtonCxform, DefineFont,
DefineFontInfo, DefineText, DefineText2, DefineBitsLossless, DefineBitsLossless2, DefineBitsJPEG2,
JPEGTables, DefineBits, DefineEditText, DefineFont2, DefineSound, StartSound, DefineButtonSound,
SoundStreamHead, SoundStreamBlock, SetBackgroundColor, FrameLabel, DoAction, ShowFrame and End,
and action lists (class Actions) for DoAction tags and button conditions.
"""

import struct
import zlib

# Tag codes.
END = 0
SHOW_FRAME = 1
DEFINE_SHAPE = 2
PLACE_OBJECT = 4
REMOVE_OBJECT = 5
DEFINE_BITS = 6
DEFINE_BUTTON = 7
JPEG_TABLES = 8
SET_BACKGROUND_COLOR = 9
DEFINE_FONT = 10
DEFINE_TEXT = 11
DO_ACTION = 12
DEFINE_FONT_INFO = 13
DEFINE_BITS_LOSSLESS = 20
DEFINE_BITS_JPEG2 = 21
DEFINE_SHAPE2 = 22
DEFINE_BUTTON_CXFORM = 23
PLACE_OBJECT2 = 26
REMOVE_OBJECT2 = 28
DEFINE_SOUND = 14
START_SOUND = 15
DEFINE_BUTTON_SOUND = 17
SOUND_STREAM_HEAD = 18
SOUND_STREAM_BLOCK = 19
DEFINE_SHAPE3 = 32
DEFINE_TEXT2 = 33
DEFINE_BUTTON2 = 34
DEFINE_BITS_LOSSLESS2 = 36
DEFINE_SPRITE = 39
FRAME_LABEL = 43
DEFINE_MORPH_SHAPE = 46
DEFINE_EDIT_TEXT = 37
DEFINE_FONT2 = 48

# Fill style types.
FILL_SOLID = 0x00
FILL_LINEAR = 0x10
FILL_RADIAL = 0x12
FILL_BITMAP_TILED = 0x40
FILL_BITMAP_CLIPPED = 0x41

# Button record state bits and DefineButton2 transitions (condition bits).
BUTTON_UP = 1
BUTTON_OVER = 2
BUTTON_DOWN = 4
BUTTON_HIT = 8

# Bitmap tags that the engine reads through a long (6-byte) tag header.
_LONG_HEADER_TAGS = {DEFINE_BITS, DEFINE_BITS_JPEG2, DEFINE_BITS_LOSSLESS, DEFINE_BITS_LOSSLESS2, 35}


class BitWriter:
    """Bit fields, most significant bit first, as SWF packs them."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def ub(self, nbits, value):
        if nbits == 0:
            return
        if value < 0 or value >= (1 << nbits):
            raise ValueError("value %d does not fit %d unsigned bits" % (value, nbits))
        for i in range(nbits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = 0
                self.count = 0

    def sb(self, nbits, value):
        if nbits == 0:
            if value:
                raise ValueError("non-zero value in 0 bits")
            return
        lo, hi = -(1 << (nbits - 1)), (1 << (nbits - 1)) - 1
        if value < lo or value > hi:
            raise ValueError("value %d does not fit %d signed bits" % (value, nbits))
        self.ub(nbits, value & ((1 << nbits) - 1))

    def align(self):
        if self.count:
            self.out.append(self.acc << (8 - self.count))
            self.acc = 0
            self.count = 0

    def bytes(self):
        self.align()
        return bytes(self.out)


def sbits(*values):
    """Signed bits needed for every value (at least 1)."""
    n = 1
    for v in values:
        v = int(v)
        need = (v.bit_length() + 1) if v >= 0 else ((-v - 1).bit_length() + 1)
        n = max(n, need)
    return n


def ubits(*values):
    n = 0
    for v in values:
        n = max(n, int(v).bit_length())
    return n


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def s16(v):
    return struct.pack("<h", v)


def u32(v):
    return struct.pack("<I", v)


def rgb(c):
    return bytes(c[:3])


def rgba(c):
    return bytes((c[0], c[1], c[2], c[3] if len(c) > 3 else 255))


def colour(c, alpha):
    return rgba(c) if alpha else rgb(c)


def rect_bits(bw, xmin, xmax, ymin, ymax):
    n = sbits(xmin, xmax, ymin, ymax)
    bw.ub(5, n)
    for v in (xmin, xmax, ymin, ymax):
        bw.sb(n, v)


def rect(xmin, xmax, ymin, ymax):
    bw = BitWriter()
    rect_bits(bw, xmin, xmax, ymin, ymax)
    return bw.bytes()


def fixed(v):
    """16.16 fixed point of a number."""
    return int(round(v * 65536))


class Matrix:
    """x' = a x + c y + tx, y' = b x + d y + ty (a, b, c, d as numbers, tx, ty in twips)."""

    def __init__(self, a=1.0, d=1.0, b=0.0, c=0.0, tx=0, ty=0):
        self.a, self.b, self.c, self.d, self.tx, self.ty = a, b, c, d, int(tx), int(ty)

    @staticmethod
    def translate(tx, ty):
        return Matrix(tx=tx, ty=ty)

    def encode_bits(self, bw):
        a, d, b, c = fixed(self.a), fixed(self.d), fixed(self.b), fixed(self.c)
        if a != 0x10000 or d != 0x10000:
            bw.ub(1, 1)
            n = sbits(a, d)
            bw.ub(5, n)
            bw.sb(n, a)
            bw.sb(n, d)
        else:
            bw.ub(1, 0)
        if b or c:
            bw.ub(1, 1)
            n = sbits(b, c)
            bw.ub(5, n)
            bw.sb(n, b)
            bw.sb(n, c)
        else:
            bw.ub(1, 0)
        if self.tx or self.ty:
            n = sbits(self.tx, self.ty)
        else:
            n = 0
        bw.ub(5, n)
        bw.sb(n, self.tx)
        bw.sb(n, self.ty)

    def encode(self):
        bw = BitWriter()
        self.encode_bits(bw)
        return bw.bytes()


IDENTITY = Matrix()


def cxform(mul=None, add=None, alpha=False):
    """Colour transform: mul and add are per-channel tuples (8.8 multipliers, offsets)."""
    bw = BitWriter()
    chans = 4 if alpha else 3
    mul = list(mul[:chans]) if mul else None
    add = list(add[:chans]) if add else None
    bw.ub(1, 1 if add else 0)
    bw.ub(1, 1 if mul else 0)
    values = (mul or []) + (add or [])
    n = sbits(*values) if values else 1
    bw.ub(4, n)
    for v in mul or []:
        bw.sb(n, v)
    for v in add or []:
        bw.sb(n, v)
    return bw.bytes()


def tag(code, body=b"", long_header=None):
    if long_header is None:
        long_header = len(body) >= 63 or code in _LONG_HEADER_TAGS
    if long_header:
        return u16((code << 6) | 0x3F) + u32(len(body)) + body
    return u16((code << 6) | len(body)) + body


# ---- Fill and line styles ------------------------------------------------------------------------

class Solid:
    def __init__(self, c):
        self.c = c

    def encode(self, alpha):
        return u8(FILL_SOLID) + colour(self.c, alpha)


class Gradient:
    """Linear or radial gradient over the square -16384..16384 mapped by the matrix."""

    def __init__(self, records, matrix=None, radial=False):
        self.records = records  # [(ratio 0..255, colour)]
        self.matrix = matrix or IDENTITY
        self.radial = radial

    def encode(self, alpha):
        out = u8(FILL_RADIAL if self.radial else FILL_LINEAR) + self.matrix.encode()
        out += u8(len(self.records))
        for ratio, c in self.records:
            out += u8(ratio) + colour(c, alpha)
        return out


class BitmapFill:
    """Bitmap fill: the matrix maps bitmap pixels to twips (20 = one pixel per pixel)."""

    def __init__(self, bitmap_id, matrix=None, clipped=False):
        self.bitmap_id = bitmap_id
        self.matrix = matrix or Matrix(20, 20)
        self.clipped = clipped

    def encode(self, alpha):
        return (u8(FILL_BITMAP_CLIPPED if self.clipped else FILL_BITMAP_TILED) + u16(self.bitmap_id) +
                self.matrix.encode())


class Line:
    def __init__(self, width, c):
        self.width = int(width)
        self.c = c

    def encode(self, alpha):
        return u16(self.width) + colour(self.c, alpha)


def _style_array(items, alpha, extended):
    n = len(items)
    if n >= 255:
        if not extended:
            raise ValueError("more than 254 styles need DefineShape2 or later")
        out = u8(255) + u16(n)
    else:
        out = u8(n)
    for s in items:
        out += s.encode(alpha)
    return out


# ---- Shapes -------------------------------------------------------------------------------------

class Shape:
    """Shape records built pen-style.  Style indices are 1-based (0 = none)."""

    def __init__(self, fills=(), lines=()):
        self.fills = list(fills)
        self.lines = list(lines)
        self.records = []  # ("style", dict) | ("line", dx, dy) | ("curve", cdx, cdy, adx, ady)
        self.x = 0
        self.y = 0
        self.xs = []
        self.ys = []

    def _note(self, x, y):
        self.xs.append(x)
        self.ys.append(y)

    def style(self, fill0=None, fill1=None, line=None, move=None, new_fills=None, new_lines=None):
        rec = {}
        if new_fills is not None or new_lines is not None:
            rec["new"] = (list(new_fills or []), list(new_lines or []))
        if move is not None:
            rec["move"] = (int(move[0]), int(move[1]))
            self.x, self.y = rec["move"]
            self._note(self.x, self.y)
        if fill0 is not None:
            rec["fill0"] = fill0
        if fill1 is not None:
            rec["fill1"] = fill1
        if line is not None:
            rec["line"] = line
        self.records.append(("style", rec))
        return self

    def move(self, x, y, **kw):
        return self.style(move=(x, y), **kw)

    def line_to(self, x, y):
        x, y = int(x), int(y)
        self.records.append(("line", x - self.x, y - self.y))
        self.x, self.y = x, y
        self._note(x, y)
        return self

    def curve_to(self, cx, cy, x, y):
        cx, cy, x, y = int(cx), int(cy), int(x), int(y)
        self.records.append(("curve", cx - self.x, cy - self.y, x - cx, y - cy))
        self.x, self.y = x, y
        self._note(cx, cy)
        self._note(x, y)
        return self

    def rect(self, xmin, ymin, xmax, ymax, fill0=None, fill1=None, line=None):
        self.style(move=(xmin, ymin), fill0=fill0, fill1=fill1, line=line)
        self.line_to(xmax, ymin).line_to(xmax, ymax).line_to(xmin, ymax).line_to(xmin, ymin)
        return self

    def circle(self, cx, cy, r, fill0=None, fill1=None, line=None, segments=8):
        import math
        k = 1.0 / math.cos(math.pi / segments)
        self.style(move=(cx + r, cy), fill0=fill0, fill1=fill1, line=line)
        for i in range(1, segments + 1):
            a0 = 2 * math.pi * (i - 0.5) / segments
            a1 = 2 * math.pi * i / segments
            self.curve_to(cx + r * k * math.cos(a0), cy + r * k * math.sin(a0),
                          cx + r * math.cos(a1), cy + r * math.sin(a1))
        # Close exactly on the start point despite rounding.
        return self

    def bounds(self, pad=0):
        if not self.xs:
            return (0, 0, 0, 0)
        return (min(self.xs) - pad, max(self.xs) + pad, min(self.ys) - pad, max(self.ys) + pad)

    def encode_records(self, bw, fill_bits, line_bits, alpha, extended):
        for rec in self.records:
            kind = rec[0]
            if kind == "style":
                r = rec[1]
                bw.ub(1, 0)
                bw.ub(1, 1 if "new" in r else 0)
                bw.ub(1, 1 if "line" in r else 0)
                bw.ub(1, 1 if "fill1" in r else 0)
                bw.ub(1, 1 if "fill0" in r else 0)
                bw.ub(1, 1 if "move" in r else 0)
                if "move" in r:
                    n = sbits(*r["move"])
                    bw.ub(5, n)
                    bw.sb(n, r["move"][0])
                    bw.sb(n, r["move"][1])
                if "fill0" in r:
                    bw.ub(fill_bits, r["fill0"])
                if "fill1" in r:
                    bw.ub(fill_bits, r["fill1"])
                if "line" in r:
                    bw.ub(line_bits, r["line"])
                if "new" in r:
                    fills, lines = r["new"]
                    bw.align()
                    bw.out += _style_array(fills, alpha, extended)
                    bw.out += _style_array(lines, alpha, extended)
                    fill_bits, line_bits = ubits(len(fills)), ubits(len(lines))
                    bw.ub(4, fill_bits)
                    bw.ub(4, line_bits)
            elif kind == "line":
                dx, dy = rec[1], rec[2]
                n = max(sbits(dx, dy), 2)
                bw.ub(1, 1)
                bw.ub(1, 1)
                bw.ub(4, n - 2)
                if dx and dy:
                    bw.ub(1, 1)
                    bw.sb(n, dx)
                    bw.sb(n, dy)
                else:
                    bw.ub(1, 0)
                    if dx:
                        bw.ub(1, 0)
                        bw.sb(n, dx)
                    else:
                        bw.ub(1, 1)
                        bw.sb(n, dy)
            else:
                cdx, cdy, adx, ady = rec[1:]
                n = max(sbits(cdx, cdy, adx, ady), 2)
                bw.ub(1, 1)
                bw.ub(1, 0)
                bw.ub(4, n - 2)
                for v in (cdx, cdy, adx, ady):
                    bw.sb(n, v)
        bw.ub(6, 0)  # end of shape
        return bw

    def encode_with_styles(self, alpha, extended):
        out = _style_array(self.fills, alpha, extended) + _style_array(self.lines, alpha, extended)
        fb, lb = ubits(len(self.fills)), ubits(len(self.lines))
        bw = BitWriter()
        bw.ub(4, fb)
        bw.ub(4, lb)
        self.encode_records(bw, fb, lb, alpha, extended)
        return out + bw.bytes()

    def encode_glyph(self):
        bw = BitWriter()
        bw.ub(4, 1)
        bw.ub(4, 0)
        self.encode_records(bw, 1, 0, False, False)
        return bw.bytes()


def define_shape(char_id, shape, version=1, bounds=None):
    """DefineShape (1), DefineShape2 (2) or DefineShape3 (3, colours with alpha)."""
    code = {1: DEFINE_SHAPE, 2: DEFINE_SHAPE2, 3: DEFINE_SHAPE3}[version]
    if bounds is None:
        pad = max([l.width for l in shape.lines] + [0]) // 2 + 20
        bounds = shape.bounds(pad)
    body = u16(char_id) + rect(*bounds) + shape.encode_with_styles(version == 3, version >= 2)
    return tag(code, body)


# ---- Morph shapes --------------------------------------------------------------------------------

class MorphSolid:
    def __init__(self, c0, c1):
        self.c0, self.c1 = c0, c1

    def encode(self):
        return u8(FILL_SOLID) + rgba(self.c0) + rgba(self.c1)


class MorphGradient:
    def __init__(self, records, m0=None, m1=None, radial=False):
        self.records = records  # [(ratio0, colour0, ratio1, colour1)]
        self.m0, self.m1 = m0 or IDENTITY, m1 or IDENTITY
        self.radial = radial

    def encode(self):
        out = u8(FILL_RADIAL if self.radial else FILL_LINEAR) + self.m0.encode() + self.m1.encode()
        out += u8(len(self.records))
        for r0, c0, r1, c1 in self.records:
            out += u8(r0) + rgba(c0) + u8(r1) + rgba(c1)
        return out


class MorphBitmap:
    def __init__(self, bitmap_id, m0, m1, clipped=False):
        self.bitmap_id, self.m0, self.m1, self.clipped = bitmap_id, m0, m1, clipped

    def encode(self):
        return (u8(FILL_BITMAP_CLIPPED if self.clipped else FILL_BITMAP_TILED) + u16(self.bitmap_id) +
                self.m0.encode() + self.m1.encode())


class MorphLine:
    def __init__(self, w0, w1, c0, c1):
        self.w0, self.w1, self.c0, self.c1 = int(w0), int(w1), c0, c1

    def encode(self):
        return u16(self.w0) + u16(self.w1) + rgba(self.c0) + rgba(self.c1)


def define_morph_shape(char_id, start, end, fills, lines):
    """start and end are Shapes with the same sequence of edge records; the style records of the
    end shape carry only moves.  fills and lines are Morph* styles."""
    pad = max([max(l.w0, l.w1) for l in lines] + [0]) // 2 + 20
    b0, b1 = start.bounds(pad), end.bounds(pad)
    styles = bytearray()
    styles += u8(len(fills))
    for f in fills:
        styles += f.encode()
    styles += u8(len(lines))
    for l in lines:
        styles += l.encode()
    fb, lb = ubits(len(fills)), ubits(len(lines))
    bw = BitWriter()
    bw.ub(4, fb)
    bw.ub(4, lb)
    start.encode_records(bw, fb, lb, True, True)
    start_bytes = bytes(styles) + bw.bytes()
    bw = BitWriter()
    bw.ub(4, 0)
    bw.ub(4, 0)
    end.encode_records(bw, 0, 0, True, True)
    end_bytes = bw.bytes()
    body = u16(char_id) + rect(*b0) + rect(*b1) + u32(len(start_bytes)) + start_bytes + end_bytes
    return tag(DEFINE_MORPH_SHAPE, body)


# ---- Placement ----------------------------------------------------------------------------------

def place_object(char_id, depth, matrix=None, cx=None):
    body = u16(char_id) + u16(depth) + (matrix or IDENTITY).encode()
    if cx is not None:
        body += cx
    return tag(PLACE_OBJECT, body)


def place_object2(depth, char_id=None, matrix=None, cx=None, ratio=None, name=None, clip_depth=None,
                  move=False):
    """cx is a tuple (mul, add) with alpha channels, or None."""
    flags = 0
    rest = b""
    if move:
        flags |= 0x01
    if char_id is not None:
        flags |= 0x02
        rest += u16(char_id)
    if matrix is not None:
        flags |= 0x04
        rest += matrix.encode()
    if cx is not None:
        flags |= 0x08
        rest += cxform(cx[0], cx[1], alpha=True)
    if ratio is not None:
        flags |= 0x10
        rest += u16(ratio)
    if name is not None:
        flags |= 0x20
        rest += name.encode("latin-1") + b"\0"
    if clip_depth is not None:
        flags |= 0x40
        rest += u16(clip_depth)
    return tag(PLACE_OBJECT2, u8(flags) + u16(depth) + rest)


def remove_object(char_id, depth):
    return tag(REMOVE_OBJECT, u16(char_id) + u16(depth))


def remove_object2(depth):
    return tag(REMOVE_OBJECT2, u16(depth))


def show_frame():
    return tag(SHOW_FRAME)


def end():
    return tag(END)


def set_background(c):
    return tag(SET_BACKGROUND_COLOR, rgb(c))


def frame_label(name):
    return tag(FRAME_LABEL, name.encode("latin-1") + b"\0")


def do_action(actions=b""):
    """actions: bytes or an Actions list (the end code is added)."""
    if isinstance(actions, Actions):
        actions = actions.bytes()
    return tag(DO_ACTION, actions + b"\0")


# ---- Actions ------------------------------------------------------------------------------------

class Actions:
    """An action list.  Simple actions by name (a.add(), a.get_variable(), ...); push() takes
    strings and floats (one value per Push); jumps and ifs go to labels set with label().  bytes()
    gives the records without the end code."""

    SIMPLE = {
        "next_frame": 0x04, "prev_frame": 0x05, "play": 0x06, "stop": 0x07, "toggle_quality": 0x08,
        "stop_sounds": 0x09, "add": 0x0A, "subtract": 0x0B, "multiply": 0x0C, "divide": 0x0D,
        "equals": 0x0E, "less": 0x0F, "and_": 0x10, "or_": 0x11, "not_": 0x12, "string_equals": 0x13,
        "string_length": 0x14, "string_extract": 0x15, "pop": 0x17, "to_integer": 0x18,
        "get_variable": 0x1C, "set_variable": 0x1D, "set_target2": 0x20, "string_add": 0x21,
        "get_property": 0x22, "set_property": 0x23, "clone_sprite": 0x24, "remove_sprite": 0x25,
        "trace": 0x26, "start_drag": 0x27, "end_drag": 0x28, "string_less": 0x29, "random": 0x30,
        "mb_string_length": 0x31, "char_to_ascii": 0x32, "ascii_to_char": 0x33, "get_time": 0x34,
        "mb_string_extract": 0x35, "mb_char_to_ascii": 0x36, "mb_ascii_to_char": 0x37, "call": 0x9E,
    }

    def __init__(self):
        self.items = []  # bytes, or (code, label) for branches
        self.labels = {}

    def __getattr__(self, name):
        code = Actions.SIMPLE.get(name)
        if code is None:
            raise AttributeError(name)
        if code >= 0x80:
            return lambda: self.record(code, b"")
        return lambda: self.raw(bytes((code,)))

    def raw(self, data):
        self.items.append(bytes(data))
        return self

    def record(self, code, operands):
        return self.raw(u8(code) + u16(len(operands)) + operands)

    def push(self, *values):
        for v in values:
            if isinstance(v, str):
                self.record(0x96, u8(0) + v.encode("latin-1") + b"\0")
            else:
                self.record(0x96, u8(1) + struct.pack("<f", float(v)))
        return self

    def set_var(self, name, value):
        """Pushes name and value and sets the variable."""
        return self.push(name, value).set_variable()

    def goto_frame(self, frame):
        return self.record(0x81, u16(frame))

    def get_url(self, url, window=""):
        return self.record(0x83, url.encode("latin-1") + b"\0" + window.encode("latin-1") + b"\0")

    def wait_for_frame(self, frame, skip):
        return self.record(0x8A, u16(frame) + u8(skip))

    def set_target(self, name):
        return self.record(0x8B, name.encode("latin-1") + b"\0")

    def goto_label(self, name):
        return self.record(0x8C, name.encode("latin-1") + b"\0")

    def wait_for_frame2(self, skip):
        return self.record(0x8D, u8(skip))

    def get_url2(self, flags):
        return self.record(0x9A, u8(flags))

    def goto_frame2(self, play=False):
        return self.record(0x9F, u8(1 if play else 0))

    def label(self, name):
        self.labels[name] = len(self.items)
        return self

    def jump(self, label):
        self.items.append((0x99, label))
        return self

    def if_(self, label):
        self.items.append((0x9D, label))
        return self

    def bytes(self):
        sizes = [5 if isinstance(i, tuple) else len(i) for i in self.items]
        starts = [0]
        for n in sizes:
            starts.append(starts[-1] + n)
        out = bytearray()
        for k, item in enumerate(self.items):
            if isinstance(item, tuple):
                code, name = item
                target = starts[self.labels[name]] if isinstance(name, str) else name
                out += u8(code) + u16(2) + s16(target - starts[k + 1])
            else:
                out += item
        return bytes(out)


def define_sprite(char_id, frame_count, tags):
    """tags: the sprite's own tags (placement, ShowFrame); End is added."""
    body = u16(char_id) + u16(frame_count) + b"".join(tags) + end()
    return tag(DEFINE_SPRITE, body)


# ---- Buttons ------------------------------------------------------------------------------------

class ButtonRecord:
    def __init__(self, states, char_id, layer, matrix=None, cx=None):
        self.states, self.char_id, self.layer = states, char_id, layer
        self.matrix = matrix or IDENTITY
        self.cx = cx  # (mul, add) with alpha, DefineButton2 only

    def encode(self, with_cx):
        out = u8(self.states) + u16(self.char_id) + u16(self.layer) + self.matrix.encode()
        if with_cx:
            cx = self.cx or (None, None)
            out += cxform(cx[0], cx[1], alpha=True)
        return out


def define_button(char_id, records, actions=b""):
    if isinstance(actions, Actions):
        actions = actions.bytes()
    body = u16(char_id) + b"".join(r.encode(False) for r in records) + u8(0) + actions + u8(0)
    return tag(DEFINE_BUTTON, body)


def define_button2(char_id, records, conditions=(), track_as_menu=False):
    """conditions: [(condition flags, action bytes or Actions)]."""
    conditions = [(c, a.bytes() if isinstance(a, Actions) else a) for c, a in conditions]
    recs = b"".join(r.encode(True) for r in records) + u8(0)
    acts = b""
    for i, (cond, action) in enumerate(conditions):
        item = u16(cond) + action + u8(0)
        size = 0 if i == len(conditions) - 1 else len(item) + 2
        acts += u16(size) + item
    offset = len(recs) + 2 if conditions else 0
    body = u16(char_id) + u8(1 if track_as_menu else 0) + u16(offset) + recs + acts
    return tag(DEFINE_BUTTON2, body)


def define_button_cxform(char_id, transforms):
    """One colour transform (mul, add) without alpha per record of a DefineButton."""
    return tag(DEFINE_BUTTON_CXFORM, u16(char_id) + b"".join(cxform(m, a) for m, a in transforms))


# ---- Sounds ------------------------------------------------------------------------------------

# Sound format byte: codec << 4 | rate index << 2 | 16-bit << 1 | stereo.
CODEC_RAW, CODEC_ADPCM, CODEC_MP3, CODEC_RAW_LE = 0, 1, 2, 3
RATE_INDEX = {5512: 0, 11025: 1, 22050: 2, 44100: 3}


def sound_format(codec, rate, sixteen_bit, stereo):
    return codec << 4 | RATE_INDEX[rate] << 2 | (2 if sixteen_bit else 0) | (1 if stereo else 0)


def define_sound(char_id, fmt, sample_count, data, mp3_seek=0):
    """data: the coded sound as the codec in `fmt` stores it (MP3 data goes after its seek count)."""
    body = u16(char_id) + u8(fmt) + u32(sample_count)
    if fmt >> 4 == CODEC_MP3:
        body += s16(mp3_seek)
    return tag(DEFINE_SOUND, body + data, long_header=True)


def sound_info(stop=False, no_multiple=False, in_point=None, out_point=None, loops=None, envelope=None):
    """envelope: [(position in 44 kHz samples, left level, right level)], level 32768 = full."""
    flags = ((0x20 if stop else 0) | (0x10 if no_multiple else 0) | (0x08 if envelope else 0) |
             (0x04 if loops is not None else 0) | (0x02 if out_point is not None else 0) |
             (0x01 if in_point is not None else 0))
    out = u8(flags)
    if in_point is not None:
        out += u32(in_point)
    if out_point is not None:
        out += u32(out_point)
    if loops is not None:
        out += u16(loops)
    if envelope:
        out += u8(len(envelope)) + b"".join(u32(p) + u16(l) + u16(r) for p, l, r in envelope)
    return out


def start_sound(sound_id, info=None):
    return tag(START_SOUND, u16(sound_id) + (info or sound_info()))


def define_button_sound(button_id, sounds):
    """sounds: four (sound id, sound info) or None, for over-up to idle, idle to over-up,
    over-up to over-down and over-down to over-up."""
    body = u16(button_id)
    for s in sounds:
        body += u16(0) if not s else u16(s[0]) + (s[1] or sound_info())
    return tag(DEFINE_BUTTON_SOUND, body)


def sound_stream_head(fmt, samples_per_block, latency_seek=0):
    """SoundStreamHead: the playback format given as the stream's own."""
    body = u8(fmt & 0x0F) + u8(fmt) + u16(samples_per_block)
    if fmt >> 4 == CODEC_MP3:
        body += s16(latency_seek)
    return tag(SOUND_STREAM_HEAD, body)


def sound_stream_block(data, samples=None, seek=0):
    """One frame's block; an MP3 block carries its sample count and seek before the frames."""
    if samples is not None:
        data = u16(samples) + s16(seek) + data
    return tag(SOUND_STREAM_BLOCK, data, long_header=True)


# ---- Fonts and text -----------------------------------------------------------------------------

def define_font(font_id, glyphs):
    """glyphs: Shapes in the 1024-unit em square (y down, baseline at 0) drawn with fill style 1."""
    shapes = [g.encode_glyph() for g in glyphs]
    table = bytearray()
    offset = 2 * len(shapes)
    for s in shapes:
        table += u16(offset)
        offset += len(s)
    return tag(DEFINE_FONT, u16(font_id) + bytes(table) + b"".join(shapes))


def define_font_info(font_id, name, codes, bold=False, italic=False):
    flags = (0x02 if bold else 0) | (0x04 if italic else 0)
    nb = name.encode("latin-1")
    return tag(DEFINE_FONT_INFO, u16(font_id) + u8(len(nb)) + nb + u8(flags) + bytes(codes))


def define_font2(font_id, name, glyphs, codes, bold=False, italic=False, layout=None):
    """glyphs: Shapes in the 1024-unit em square; codes: one character code per glyph (ascending);
    layout: (ascent, descent, leading, advances, bounds) with bounds (xmin, xmax, ymin, ymax) per
    glyph, or None.  Offsets widen to 32 bits when the glyphs need it."""
    shapes = [g.encode_glyph() for g in glyphs]
    n = len(shapes)
    wide_codes = any(c > 255 for c in codes)
    for wide in (False, True):
        entry = 4 if wide else 2
        table = bytearray()
        offset = entry * (n + 1)
        for sh in shapes:
            table += u32(offset) if wide else u16(offset)
            offset += len(sh)
        table += u32(offset) if wide else u16(offset)  # the code table's offset
        if wide or offset <= 0xFFFF:
            break
    flags = (0x80 if layout else 0) | 0x10 | (0x08 if wide else 0) | (0x04 if wide_codes else 0) | \
        (0x02 if italic else 0) | (0x01 if bold else 0)
    nb = name.encode("latin-1")
    out = bytearray(u16(font_id) + u8(flags) + u8(0) + u8(len(nb)) + nb + u16(n))
    out += table + b"".join(shapes)
    out += b"".join(u16(c) if wide_codes else u8(c) for c in codes)
    if layout:
        ascent, descent, leading, advances, bounds = layout
        out += u16(ascent) + u16(descent) + s16(leading)
        out += b"".join(s16(a) for a in advances)
        out += b"".join(rect(*b) for b in bounds)
        out += u16(0)  # no kerning pairs
    return tag(DEFINE_FONT2, bytes(out), long_header=True)


def define_edit_text(char_id, bounds, variable, text=None, font_id=None, height=240, c=None,
                     max_length=None, read_only=False, password=False, multiline=False, word_wrap=False,
                     use_outlines=False, border=False, no_select=False, layout=None):
    """layout: (align 0 left / 1 right / 2 centre, left margin, right margin, indent, leading)."""
    flags = ((0x01 if font_id is not None else 0) | (0x02 if max_length is not None else 0) |
             (0x04 if c is not None else 0) | (0x08 if read_only else 0) | (0x10 if password else 0) |
             (0x20 if multiline else 0) | (0x40 if word_wrap else 0) | (0x80 if text is not None else 0) |
             (0x100 if use_outlines else 0) | (0x800 if border else 0) | (0x1000 if no_select else 0) |
             (0x2000 if layout else 0))
    out = bytearray(u16(char_id) + rect(*bounds) + u16(flags))
    if font_id is not None:
        out += u16(font_id) + u16(height)
    if c is not None:
        out += rgba(c if len(c) == 4 else tuple(c) + (255,))
    if max_length is not None:
        out += u16(max_length)
    if layout:
        align, left, right, indent, leading = layout
        out += u8(align) + u16(left) + u16(right) + u16(indent) + s16(leading)
    out += variable.encode("latin-1") + b"\0"
    if text is not None:
        out += text.encode("latin-1") + b"\0"
    return tag(DEFINE_EDIT_TEXT, bytes(out))


class TextRun:
    """One text record: optional font/height, colour and offsets, then glyphs (index, advance)."""

    def __init__(self, glyphs, font_id=None, height=None, c=None, x=None, y=None):
        self.glyphs, self.font_id, self.height, self.c, self.x, self.y = glyphs, font_id, height, c, x, y


def define_text(char_id, bounds, runs, matrix=None, version=1):
    alpha = version == 2
    gbits = max([ubits(g) for r in runs for g, _ in r.glyphs] + [1])
    abits = max([sbits(a) for r in runs for _, a in r.glyphs] + [1])
    out = bytearray(u16(char_id) + rect(*bounds) + (matrix or IDENTITY).encode() + u8(gbits) + u8(abits))
    for r in runs:
        flags = 0x80
        if r.font_id is not None:
            flags |= 0x08
        if r.c is not None:
            flags |= 0x04
        if r.y is not None:
            flags |= 0x02
        if r.x is not None:
            flags |= 0x01
        out += u8(flags)
        if r.font_id is not None:
            out += u16(r.font_id)
        if r.c is not None:
            out += colour(r.c, alpha)
        if r.x is not None:
            out += s16(r.x)
        if r.y is not None:
            out += s16(r.y)
        if r.font_id is not None:
            out += u16(r.height)
        out += u8(len(r.glyphs))
        bw = BitWriter()
        for g, a in r.glyphs:
            bw.ub(gbits, g)
            bw.sb(abits, a)
        out += bw.bytes()
    out += u8(0)
    return tag(DEFINE_TEXT2 if alpha else DEFINE_TEXT, bytes(out))


# ---- Bitmaps ------------------------------------------------------------------------------------

def define_bits_lossless(char_id, width, height, pixels, alpha=False):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples, top row first; stored as 32-bit pixels
    (format 5).  DefineBitsLossless2 when alpha (colours premultiplied as the format wants)."""
    data = bytearray()
    for row in pixels:
        for p in row:
            a = p[3] if (alpha and len(p) > 3) else 255
            if alpha:
                data += bytes((a, p[0] * a // 255, p[1] * a // 255, p[2] * a // 255))
            else:
                data += bytes((0, p[0], p[1], p[2]))
    body = u16(char_id) + u8(5) + u16(width) + u16(height) + zlib.compress(bytes(data), 9)
    return tag(DEFINE_BITS_LOSSLESS2 if alpha else DEFINE_BITS_LOSSLESS, body)


def define_bits_lossless_palette(char_id, width, height, palette, indices, alpha=False):
    """8-bit palette bitmap (format 3): palette of colours, indices rows top first; rows padded to
    4 bytes."""
    data = bytearray()
    for c in palette:
        data += rgba(c) if alpha else rgb(c)
    pad = (-width) % 4
    for row in indices:
        data += bytes(row) + b"\0" * pad
    body = (u16(char_id) + u8(3) + u16(width) + u16(height) + u8(len(palette) - 1) +
            zlib.compress(bytes(data), 9))
    return tag(DEFINE_BITS_LOSSLESS2 if alpha else DEFINE_BITS_LOSSLESS, body)


def define_bits_jpeg2(char_id, jpeg):
    """A complete JPEG stream (tables and image) as one bitmap."""
    return tag(DEFINE_BITS_JPEG2, u16(char_id) + jpeg)


# ---- Movie --------------------------------------------------------------------------------------

class Movie:
    def __init__(self, width, height, rate=12.0, version=4):
        self.width, self.height = int(width), int(height)  # pixels
        self.rate = rate
        self.version = version
        self.tags = []
        self.frames = 0

    def add(self, *tags):
        for t in tags:
            if t == show_frame():
                self.frames += 1
            self.tags.append(t)
        return self

    def show_frame(self):
        return self.add(show_frame())

    def bytes(self):
        rate = int(round(self.rate * 256))
        body = (rect(0, self.width * 20, 0, self.height * 20) + u16(rate) + u16(self.frames) +
                b"".join(self.tags) + end())
        return b"FWS" + u8(self.version) + u32(8 + len(body)) + body

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.bytes())
