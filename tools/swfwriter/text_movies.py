#!/usr/bin/env python3
"""Edit text movies for the text-field tests.  Each movie's results are read back by the test
through variables, the fields' own state and pixels of the display.

    text_movies.py OUTDIR     writes OUTDIR/<name>.swf and the expectations OUTDIR/expect.tsv

expect.tsv has one line per check: movie, frame ticks after opening, key, expected text.  A key is
a variable path read from level 0, or one of:
    @field:VAR     the text of the field bound to VAR
    @lines:VAR     the field's line starts, joined by ','
    @font:VAR      the id of the font the field draws with ("none" without one)
    @metrics:VAR   the field's ascent and line height (twips), joined by ','
    @linex:VAR     the x of each line's first character (twips), joined by ','
    @same:X0,Y0,X1,Y1,DX,DY   "1" when the pixels of the rectangle (not all white) equal the ones
                   DX, DY pixels away
    @pixel:X,Y     rrggbb
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import swfwriter as w  # noqa: E402
from swfwriter import Actions  # noqa: E402

W, H = 200, 150
WHITE = (255, 255, 255)
INK = (20, 20, 20)

MOVIES = {}
EXPECT = []


def expect(movie, ticks, key, value):
    EXPECT.append((movie, ticks, key, value))


def movie(name):
    m = w.Movie(W, H)
    m.add(w.set_background(WHITE))
    # Fonts without glyphs name the device fonts: "_sans", "_typewriter", anything else is serif.
    m.add(w.define_font2(100, "_sans", [], []))
    m.add(w.define_font2(101, "_sans", [], [], bold=True))
    m.add(w.define_font2(102, "_sans", [], [], italic=True))
    m.add(w.define_font2(103, "_sans", [], [], bold=True, italic=True))
    m.add(w.define_font2(104, "Times New Roman", [], [], bold=True, italic=True))
    m.add(w.define_font2(105, "_typewriter", [], [], bold=True))
    m.add(w.define_font2(106, "_typewriter", [], [], italic=True))
    m.add(w.define_font2(107, "Times New Roman", [], []))
    m.add(w.define_font2(108, "_typewriter", [], []))
    MOVIES[name] = m
    return m


def field(m, char_id, depth, top, text, variable=None, width=3000, height=600, font=100, size=200, **kw):
    """A field at x 0, y top (twips), placed at depth."""
    m.add(w.define_edit_text(char_id, (0, width, top, top + height), variable or "v%d" % char_id, text=text,
                             font_id=font, height=size, c=INK, **kw))
    m.add(w.place_object2(depth, char_id))


# ---- Line breaking -----------------------------------------------------------------------------

def lines():
    m = movie("lines")
    cases = [
        # (text, field options, line starts)
        ("one two three", dict(width=1080, word_wrap=True, multiline=True), "0,8"),
        ("one two three", dict(width=1080), "0"),
        ("a\rb\nc", dict(), "0,2,4"),
        # CR LF is two breaks: an empty line between.
        ("a\r\nb", dict(), "0,2,3"),
        ("", dict(word_wrap=True), "0"),
        # A character wider than the field: one a line, no empty lines.
        ("WWW", dict(width=180, word_wrap=True, multiline=True), "0,1,2"),
        # A space may hang past the edge: it never starts a line of its own.
        ("W W", dict(width=180, word_wrap=True, multiline=True), "0,2"),
        # Margins wider than the field: no room at all, still one character a line.
        ("abc", dict(width=1080, word_wrap=True, multiline=True, layout=(0, 800, 800, 0, 0)), "0,1,2"),
        # After the last '-' as after a space.
        ("aaaa-bbbb", dict(width=780, word_wrap=True, multiline=True), "0,5"),
        # The indent counts on the first line only (and after a CR).
        ("one two", dict(width=1080, word_wrap=True, multiline=True, layout=(0, 0, 0, 400, 0)), "0,4"),
        ("one two", dict(width=1080, word_wrap=True, multiline=True), "0"),
    ]
    for k, (text, options, want) in enumerate(cases):
        var = "line%d" % k
        field(m, k + 1, k + 1, 0, text, variable=var, **options)
        expect("lines", 0, "@lines:" + var, want)
    m.add(w.show_frame())


def fonts():
    m = movie("fonts")
    cases = [(100, "9"), (101, "11"), (102, "13"), (103, "15"), (104, "7"), (105, "19"), (106, "21"), (107, "1")]
    for k, (font, want) in enumerate(cases):
        var = "font%d" % k
        field(m, k + 1, k + 1, 0, "x", variable=var, font=font)
        expect("fonts", 0, "@font:" + var, want)
    # Without a font record: the serif device font and no height (nothing visible).
    m.add(w.define_edit_text(20, (0, 2000, 2400, 2800), "nofont", text="a\rb", multiline=True))
    m.add(w.place_object2(20, 20))
    expect("fonts", 0, "@font:nofont", "1")
    expect("fonts", 0, "@lines:nofont", "0,2")
    expect("fonts", 0, "@same:0,120,100,140,100,0", "all white")
    # Metrics: a font of the movie's own with a layout block gives its ascent and descent; one
    # without (field "bare") lays out with stand-ins.
    square = w.Shape([w.Solid(INK)])
    square.rect(0, -700, 500, 0, fill0=1)
    with_layout = (800, 224, 0, [600], [(0, 500, -700, 0)])
    m.add(w.define_font2(30, "Own", [square], [65], layout=with_layout))
    m.add(w.define_font2(31, "Own", [square], [65]))
    field(m, 40, 40, 0, "AA", variable="laid", font=30, size=1024, use_outlines=True, layout=(0, 0, 0, 0, 100))
    field(m, 41, 41, 0, "AA", variable="bare", font=31, size=1024, use_outlines=True)
    expect("fonts", 0, "@metrics:laid", "800,1124")
    m.add(w.show_frame())


# ---- Variables ---------------------------------------------------------------------------------

def binding():
    m = movie("binding")
    field(m, 1, 1, 0, "Hello", variable="greeting")
    m.add(w.do_action(Actions().set_var("name", "from script")))
    m.add(w.show_frame())
    # The variable exists before the field: the field shows it and keeps it.
    field(m, 2, 2, 700, "init", variable="name")
    # A field inside a sprite bound to a level-0 variable by path, and one to its own timeline.
    m.add(w.define_edit_text(3, (0, 3000, 0, 400), "/:outer", text="first", font_id=100, height=200))
    m.add(w.define_edit_text(4, (0, 3000, 500, 900), "inner", text="own", font_id=100, height=200))
    m.add(w.define_sprite(5, 1, [w.place_object2(1, 3), w.place_object2(2, 4), w.show_frame()]))
    m.add(w.place_object2(3, 5, name="s", matrix=w.Matrix(ty=1400)))
    m.add(w.show_frame())
    m.add(w.do_action(Actions().set_var("greeting", "changed").set_var("outer", "second").set_var("s:inner", "mine")))
    m.add(w.do_action(Actions().stop()))
    m.add(w.show_frame())
    expect("binding", 0, "greeting", "Hello")
    expect("binding", 0, "@field:greeting", "Hello")
    expect("binding", 1, "@field:name", "from script")
    expect("binding", 1, "name", "from script")
    expect("binding", 1, "outer", "first")
    expect("binding", 1, "s:inner", "own")
    expect("binding", 2, "@field:greeting", "changed")
    expect("binding", 2, "@field:/:outer", "second")
    expect("binding", 2, "@field:inner", "mine")


def password():
    m = movie("password")
    # The password field shows one '*' a character; a plain field below shows "*****" itself.
    field(m, 1, 1, 0, "hello", variable="pw", password=True)
    field(m, 2, 2, 1000, "*****", variable="stars")
    m.add(w.show_frame())
    expect("password", 0, "pw", "hello")
    expect("password", 0, "@field:pw", "hello")
    expect("password", 0, "@same:0,0,100,30,0,50", "1")


def scrolling():
    m = movie("scroll")
    # Six lines, two of them visible.
    field(m, 1, 1, 0, "a\rb\rc\rd\re\rf", variable="text", height=600, size=240, multiline=True)
    a = Actions()
    a.push("s1", "text.scroll").get_variable().set_variable()
    a.push("m", "text.maxscroll").get_variable().set_variable()
    a.push("text.scroll", "3").set_variable()
    a.push("s2", "text.scroll").get_variable().set_variable()
    a.push("text.scroll", "99").set_variable()
    a.push("s3", "text.scroll").get_variable().set_variable()
    a.push("text.scroll", "0").set_variable()
    a.push("s4", "text.scroll").get_variable().set_variable()
    a.push("text.scroll", "abc").set_variable()
    a.push("s5", "text.scroll").get_variable().set_variable()
    a.push("text.scroll", "2").set_variable()
    a.push("none", "nothing.scroll").get_variable().set_variable()
    a.push("bad", "text.other").get_variable().set_variable()
    m.add(w.do_action(a))
    # Setting the text changes the maximum scroll at once.
    m.add(w.show_frame())
    b = Actions().set_var("text", "a\rb\rc")
    b.push("m2", "text.maxscroll").get_variable().set_variable()
    b.push("s6", "text.scroll").get_variable().set_variable()
    b.stop()
    m.add(w.do_action(b))
    m.add(w.show_frame())
    for key, want in [("s1", "1"), ("m", "5"), ("s2", "3"), ("s3", "5"), ("s4", "1"), ("s5", "1"),
                      ("none", ""), ("bad", "")]:
        expect("scroll", 0, key, want)
    # Scrolled to the second line: "b" stands where "a" stood before (compared with a field of
    # the same font showing "b" first).
    expect("scroll", 1, "m2", "2")
    expect("scroll", 1, "s6", "2")


def scrolled_pixels():
    m = movie("scrollpixels")
    field(m, 1, 1, 0, "a\rb\rc", variable="text", height=600, size=240, multiline=True)
    field(m, 2, 2, 1000, "b\rc", variable="other", height=600, size=240, multiline=True)
    m.add(w.do_action(Actions().push("text.scroll", "2").set_variable()))
    m.add(w.show_frame())
    expect("scrollpixels", 0, "@same:0,0,60,30,0,50", "1")


def layout():
    m = movie("layout")
    # One word in three fields one above the other: left with a left margin, right, centred.
    # Each is compared with a left-aligned field moved by what the alignment should give.
    word = "Mill"
    field(m, 1, 1, 0, word, variable="left", width=2080, layout=(0, 400, 0, 0, 0))
    field(m, 2, 2, 600, word, variable="plainleft", width=2080)
    # The margin moves the text 400 twips (20 pixels) right.
    expect("layout", 0, "@same:22,0,80,25,-20,30", "1")
    # Alignment in a fixed-pitch font: the room left of the line is all or half of what is left.
    advance = mono_advance() * 200 // 1024
    room = 4000 - 4 * advance
    for k, (align, x) in enumerate([(0, 40), (1, 40 + room), (2, 40 + room // 2)]):
        field(m, 10 + k, 10 + k, 1200 + 500 * k, "abcd", variable="align%d" % k, width=4080, font=108,
              layout=(align, 0, 0, 0, 0))
        expect("layout", 0, "@linex:align%d" % k, str(x))
    # The indent starts the first line and every line after a CR; wrapped lines start at 0.
    field(m, 20, 20, 3000, "ab\rcd\nef", variable="indent", width=4080, font=108, height=1400, multiline=True,
          layout=(0, 100, 0, 300, 0))
    expect("layout", 0, "@linex:indent", "440,440,140")
    m.add(w.show_frame())


def mono_advance():
    """The advance of the fixed-pitch device font in its 1024 units (as the font movie has it)."""
    from fontTools.ttLib import TTFont
    for path in ("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                 "/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf"):
        if os.path.exists(path):
            f = TTFont(path)
            return int(round(f["hmtx"]["a"][0] * 1024 / f["head"].unitsPerEm))
    sys.exit("text_movies: no fixed-pitch font")


# ---- Movies the test drives itself ------------------------------------------------------------

def mouse():
    """A selectable field "alpha beta gamma" at (20, 20) pixels, a read-only one below it, a
    scrolling one of six lines below that."""
    m = movie("mouse")
    m.add(w.define_edit_text(1, (400, 3600, 400, 1000), "sel", text="alpha beta gamma", font_id=100, height=300, c=INK))
    m.add(w.place_object2(1, 1))
    m.add(w.define_edit_text(2, (400, 3600, 1200, 1800), "ro", text="read only", font_id=100, height=300, c=INK,
                             read_only=True))
    m.add(w.place_object2(2, 2))
    m.add(w.define_edit_text(3, (400, 3600, 2000, 2600), "many", text="1\r2\r3\r4\r5\r6", font_id=100, height=240,
                             c=INK, multiline=True))
    m.add(w.place_object2(3, 3))
    m.add(w.define_edit_text(4, (400, 1600, 2800, 3400), "wide", text="0123456789abcdefghij", font_id=100,
                             height=240, c=INK))
    m.add(w.place_object2(4, 4))
    m.add(w.show_frame())


def seek():
    """Two frames: a field that frame 2 moves and one it leaves alone; the movie stops there."""
    m = movie("seek")
    m.add(w.define_edit_text(1, (400, 3600, 400, 1000), "moved", text="moved field", font_id=100, height=300, c=INK))
    m.add(w.define_edit_text(2, (400, 3600, 1400, 2000), "still", text="still field", font_id=100, height=300, c=INK))
    m.add(w.place_object2(1, 1), w.place_object2(2, 2))
    m.add(w.show_frame())
    m.add(w.place_object2(1, matrix=w.Matrix(tx=20), move=True))
    m.add(w.do_action(Actions().set_var("moved", "second text").set_var("still", "second still").stop()))
    m.add(w.show_frame())


def freetype():
    """One line of the sans-serif device font at 36 pixels, for the comparison with FreeType."""
    m = w.Movie(FT_WIDTH, FT_HEIGHT)
    m.add(w.set_background(WHITE))
    m.add(w.define_font2(100, "_sans", [], []))
    m.add(w.define_edit_text(1, (0, FT_WIDTH * 20, 0, FT_HEIGHT * 20), "line", text=FT_TEXT, font_id=100,
                             height=FT_SIZE * 20, c=(0, 0, 0)))
    m.add(w.place_object2(1, 1))
    m.add(w.show_frame())
    MOVIES["freetype"] = m


FT_WIDTH, FT_HEIGHT, FT_SIZE = 480, 64, 36
FT_TEXT = "Jackdaws love my big sphinx"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for f in (lines, fonts, binding, password, scrolling, scrolled_pixels, layout, mouse, seek, freetype):
        f()
    for name, m in MOVIES.items():
        m.save(os.path.join(out, name + ".swf"))
    with open(os.path.join(out, "expect.tsv"), "w", encoding="latin-1") as f:
        for movie_name, ticks, key, want in EXPECT:
            f.write("%s\t%d\t%s\t%s\n" % (movie_name, ticks, key.replace("\t", " "), want))


if __name__ == "__main__":
    main()
