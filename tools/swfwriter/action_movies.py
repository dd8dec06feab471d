#!/usr/bin/env python3
"""Action programs for the interpreter tests.  Each movie's results are read back by the test
through variables, host commands and requests, and pixels of the display.

    action_movies.py OUTDIR     writes OUTDIR/<name>.swf and the expectations OUTDIR/expect.tsv

expect.tsv has one line per check: movie, frame ticks after opening, key, expected text.  A key is
a variable path read from level 0 ("name", "/a:x", "_level1:y"), or "@commands" / "@requests"
(joined by ';'), "@abort" (1 when the loop guard stopped the player), "@pixel:X,Y" (rrggbb).
Extra movies the test host serves by URL are written as OUTDIR/serve-<url>.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import swfwriter as w  # noqa: E402
from swfwriter import Actions  # noqa: E402

W, H = 200, 150
PX = 20
RED, GREEN, BLUE, WHITE = (230, 30, 30), (30, 170, 60), (40, 60, 220), (255, 255, 255)

MOVIES = {}
EXPECT = []
SERVE = {}


def expect(movie, ticks, key, value):
    EXPECT.append((movie, ticks, key, value))


def square(char_id, colour, size=20):
    s = w.Shape([w.Solid(colour)])
    s.rect(0, 0, size * PX, size * PX, fill0=1)
    return w.define_shape(char_id, s, 1)


def movie(name):
    m = w.Movie(W, H)
    m.add(w.set_background(WHITE))
    MOVIES[name] = m
    return m


# ---- Number and string semantics ----------------------------------------------------------------

def arithmetic():
    m = movie("arithmetic")
    a = Actions()
    cases = []

    def op(var, *values, ops=("add",), want):
        a.push(var, *values)
        for o in ops:
            getattr(a, o)()
        a.set_variable()
        cases.append((var, want))

    op("sum", "0.1", "0.2", want="0.3")                    # 0.30000000000000004 at 15 digits
    op("float", 0.1, 0, want="0.100000001490116")         # a pushed float has 32 bits
    op("third", 1, 3, ops=("divide",), want="0.333333333333333")
    op("big", "1e21", 0, want="1e21")
    op("e15", "1000000000000000", 0, want="1e15")
    op("digits15", "123456789012345", 0, want="123456789012345")
    op("negzero", 0, -1, ops=("multiply",), want="0")
    op("tenthousandth", "0.0001", 0, want="0.0001")       # exact powers of ten
    op("small", "0.00001", 0, want="0.00001")
    op("tiny", "0.00000095367431640625", 0, want="9.5367431640625e-7")
    op("p16", "0.0000152587890625", 0, want="0.0000152587890625")
    op("half", 1, 2, ops=("divide",), want="0.5")
    op("neg", -5, 2, ops=("divide",), want="-2.5")
    op("byzero", 1, 0, ops=("divide",), want="#ERROR#")
    op("infinite", "1e400", 0, want="Infinity")
    op("minusinf", "-1e400", 0, want="-Infinity")
    op("nan", "1e400", "1e400", ops=("subtract",), want="NaN")
    op("nandiv", 1, "1e400", "1e400", ops=("subtract", "divide"), want="#ERROR#")
    op("textnum", "3", 4, want="7")
    op("textadd", "3", "4", ops=("string_add",), want="34")
    op("abc", "abc", 1, want="1")
    op("lonepoint", ".", 2, want="2")
    op("e5", "e5", 2, want="2")
    op("exp", "2.5e3", 0, want="2500")
    op("badexp", "1e", 2, want="2")
    op("eq", "abc", 0, ops=("equals",), want="1")
    op("lt", 2, 3, ops=("less",), want="1")
    op("ltnan", "1e400", "1e400", ops=("subtract",), want="NaN")
    op("and", 2, 0.5, ops=("and_",), want="0")             # integers: 0.5 is 0
    op("or", 0, "-3", ops=("or_",), want="1")
    op("not", "abc", ops=("not_",), want="1")
    op("streq", "a", "A", ops=("string_equals",), want="0")
    op("strless", "abc", "abd", ops=("string_less",), want="1")
    op("len", "hello", ops=("string_length",), want="5")
    op("extract", "hello", 2, 3, ops=("string_extract",), want="ell")
    op("rest", "hello", 2, -1, ops=("string_extract",), want="ello")
    op("clamped", "hello", -4, 2, ops=("string_extract",), want="he")
    op("past", "hello", 9, 2, ops=("string_extract",), want="")
    op("ascii", "A", ops=("char_to_ascii",), want="65")
    op("char", 66, ops=("ascii_to_char",), want="B")
    op("nul", 256, ops=("ascii_to_char",), want="")
    op("mbchar", 0x4142, ops=("mb_ascii_to_char",), want="AB")
    op("int", -3.7, ops=("to_integer",), want="-3")
    op("intbig", "1e20", ops=("to_integer",), want="-2147483648")   # out of range: defined
    op("intnan", "1e400", "1e400", ops=("subtract", "to_integer"), want="0")  # "NaN" reads as 0
    op("random1", 1, ops=("random",), want="0")
    # "$version" as the movie reads it.
    a.push("version", "$version").get_variable().set_variable()
    cases.append(("version", "WIN 4.1001"))
    # An empty stack gives "" (0 as a number): the sum names the variable "0u".
    a.pop().pop().pop().add().push("u").string_add().push("1").set_variable()
    cases.append(("0u", "1"))
    # If reads a number: "Yes" is 0 there, "2" is true.
    for var, cond in (("yes", "Yes"), ("two", "2")):
        a.set_var(var, "no").push(cond).if_(var + "taken").jump(var + "after")
        a.label(var + "taken").set_var(var, "taken").label(var + "after")
    cases += [("yes", "no"), ("two", "taken")]
    m.add(w.do_action(a), w.show_frame())
    for var, want in cases:
        expect("arithmetic", 0, var, want)


# ---- Targets and paths --------------------------------------------------------------------------

def paths():
    m = movie("paths")
    m.add(square(1, RED))
    inner = Actions().push("../:fromb", "hi").set_variable().push("/:top", "t").set_variable()
    m.add(w.define_sprite(2, 1, [w.place_object2(1, 1), w.do_action(inner), w.show_frame()]))
    m.add(w.define_sprite(3, 1, [w.place_object2(1, 2, name="b", matrix=w.Matrix.translate(400, 0)),
                                 w.show_frame()]))
    m.add(w.place_object2(1, 3, name="a"))
    a = Actions()
    a.set_target("a/b").set_var("x", "deep").set_target("")
    a.push("/a:y", "1").set_variable()
    a.push("r1", "a/b:x").get_variable().set_variable()
    a.push("r2", "/a/b", 11).get_property().set_variable()           # _target
    a.push("r3", "a", 13).get_property().set_variable()              # _name
    a.push("r4", "_level0/a/b:x").get_variable().set_variable()
    a.push("r5", "A/B:X").get_variable().set_variable()              # names without case
    a.push("r6", "a:fromb").get_variable().set_variable()            # set by b's own frame
    a.push("r7", "nope", 0).get_property().set_variable()            # missing target: ""
    a.set_target("nope").set_var("lost", "1").stop().set_target("")   # variables fall to level 0
    a.push("r8", "lost").get_variable().set_variable()
    a.push("r9", "/", 11).get_property().set_variable()              # level 0's root
    a.push("r10", "a/b").set_target2().push("/:viaTarget2", "ok").set_variable().push("").set_target2()
    a.push("/:up", "above").set_variable().push("r11", "..:up").get_variable().set_variable()  # above a level
    a.push("r12", "_level65536:x").get_variable().set_variable()     # no such level
    a.push("r13", "a/b/../../a:y").get_variable().set_variable()
    m.add(w.do_action(a), w.show_frame())
    for key, want in [("r1", "deep"), ("r2", "/a/b"), ("r3", "a"), ("r4", "deep"), ("r5", "deep"),
                      ("r6", "hi"), ("r7", ""), ("r8", "1"), ("top", "t"), ("r9", "/"),
                      ("viaTarget2", "ok"), ("r11", ""), ("r12", ""), ("r13", "1"), ("/a/b:x", "deep")]:
        expect("paths", 0, key, want)


# ---- Frames of sprites --------------------------------------------------------------------------

def sprite_frames():
    m = movie("sprites")
    m.add(square(1, RED), square(2, GREEN), square(3, BLUE))

    def log(k):
        return w.do_action(Actions().push("/:log", "/:log").get_variable().push(str(k)).string_add()
                           .set_variable())

    m.add(w.define_sprite(10, 3, [
        w.place_object2(1, 1), log(1), w.show_frame(),
        w.place_object2(1, 2, move=True), log(2), w.show_frame(),
        w.place_object2(1, 3, move=True), log(3), w.show_frame()]))
    m.add(w.place_object2(1, 10, name="s", matrix=w.Matrix.translate(40 * PX, 40 * PX)))
    m.add(w.do_action(Actions().set_target("s").stop().set_target("")), w.show_frame())
    m.add(w.do_action(Actions().set_target("s").goto_frame(2).set_target("")), w.show_frame())
    m.add(w.do_action(Actions().push("/:cf", "s", 4).get_property().set_variable()
                      .push("s:1").goto_frame2(play=True).stop()), w.show_frame())
    m.add(w.do_action(Actions().set_var("never", "1")), w.show_frame())  # main stopped before
    expect("sprites", 0, "log", "1")
    expect("sprites", 0, "@pixel:50,50", "e61e1e")
    expect("sprites", 1, "log", "13")                    # stopped, then gotoAndStop frame 3
    expect("sprites", 1, "@pixel:50,50", "283cdc")
    expect("sprites", 2, "log", "131")                   # gotoAndPlay frame 1
    expect("sprites", 2, "cf", "3")
    expect("sprites", 4, "log", "13123")                 # the sprite plays on, the main movie stopped
    expect("sprites", 4, "never", "")
    expect("sprites", 4, "@pixel:50,50", "283cdc")


# ---- Properties ---------------------------------------------------------------------------------

def properties():
    m = movie("properties")
    m.add(square(1, GREEN))
    m.add(w.define_sprite(2, 2, [w.place_object2(1, 1), w.show_frame(), w.show_frame()]))
    m.add(w.place_object2(1, 2, name="s"))
    m.add(w.place_object2(2, 2, name="h", matrix=w.Matrix.translate(100 * PX, 100 * PX)))
    a = Actions()
    a.push("s", 0, 60).set_property().push("x", "s", 0).get_property().set_variable()
    a.push("s", 1, "30").set_property()
    a.push("s", 2, 200).set_property().push("xs", "s", 2).get_property().set_variable()
    a.push("w", "s", 8).get_property().set_variable()
    a.push("s", 6, 50).set_property().push("al", "s", 6).get_property().set_variable()
    a.push("tf", "s", 5).get_property().set_variable()
    a.push("h", 7, 0).set_property().push("vis", "h", 7).get_property().set_variable()
    a.push("hq", "", 16).get_property().set_variable()
    a.push("s", 0, "abc").set_property()                              # not a number: no change
    a.push("s", 11, "/elsewhere").set_property()                      # _target is not settable
    a.push("s", 13, "renamed").set_property().push("tg", "renamed", 11).get_property().set_variable()
    a.push("renamed", "c1", 16384).clone_sprite()
    a.push("c1", 1, 100).set_property()
    a.push("ct", "c1", 11).get_property().set_variable()
    a.push("renamed", "c2", 16385).clone_sprite().push("c2").remove_sprite()
    a.push("c2t", "c2", 11).get_property().set_variable()
    a.push("renamed").remove_sprite()                                 # not a clone: stays
    a.push("still", "renamed", 13).get_property().set_variable()
    m.add(w.do_action(a), w.show_frame())
    r = Actions().push("h", 10, 90).set_property().push("rot", "h", 10).get_property().set_variable()
    m.add(w.do_action(r), w.show_frame())
    for key, want in [("x", "60"), ("xs", "200"), ("w", "44"), ("al", "50"), ("tf", "2"), ("vis", "0"),
                      ("hq", "1"), ("tg", "/renamed"), ("ct", "/c1"), ("c2t", ""), ("still", "renamed"),
                      ("@pixel:70,40", "8fd59e"), ("@pixel:105,105", "ffffff"), ("@pixel:80,110", "8fd59e"),
                      ("@pixel:50,40", "ffffff")]:
        expect("properties", 0, key, want)
    expect("properties", 1, "rot", "90")


# ---- Buttons ------------------------------------------------------------------------------------

def buttons():
    m = movie("buttons")
    m.add(square(1, BLUE, 40))
    rec = [w.ButtonRecord(w.BUTTON_UP | w.BUTTON_OVER | w.BUTTON_DOWN | w.BUTTON_HIT, 1, 1)]
    count = Actions().push("/:n", "/:n").get_variable().push(1).add().set_variable()
    conditions = [
        (0x0001, Actions().set_var("/:over", "1")),                      # idle to over
        (0x0002, Actions().set_var("/:out", "1")),                       # over to idle
        (0x0004, Actions().set_var("/:press", "1").raw(count.bytes())),  # press
        (0x0008, Actions().set_var("/:release", "1")),                   # release inside
    ]
    m.add(w.define_button2(2, rec, conditions))
    m.add(w.define_button(3, rec, Actions().set_var("/:old", "clicked")))
    m.add(w.place_object2(1, 2, matrix=w.Matrix.translate(10 * PX, 10 * PX)))
    m.add(w.place_object2(2, 3, matrix=w.Matrix.translate(100 * PX, 10 * PX)))
    m.add(w.do_action(Actions().stop()), w.show_frame())


# ---- Hostile lists ------------------------------------------------------------------------------

def hostile():
    m = movie("loop")
    a = Actions().set_var("before", "1").get_url("FSCommand:quit", "now")
    a.label("spin").jump("spin").set_var("after", "1")
    m.add(w.do_action(a), w.show_frame())
    m.add(w.do_action(Actions().set_var("next", "1")), w.show_frame())
    expect("loop", 0, "before", "1")
    expect("loop", 0, "after", "")
    expect("loop", 0, "@abort", "1")
    expect("loop", 0, "@commands", "quit|now")
    expect("loop", 2, "next", "")                        # no action runs again in that player

    m = movie("damaged")
    lists = [
        Actions().set_var("j1", "1").jump(10000).set_var("j1", "2"),          # past the end
        Actions().set_var("j2", "1").push(1).if_(-30000).set_var("j2", "2"),   # before the start
        Actions().set_var("j3", "1").raw(b"\x96\xff\x00\x00"),                 # operands past the end
        Actions().set_var("j4", "1").raw(b"\x96\x02\x00\x00"),                 # string without NUL
        Actions().set_var("j5", "1").raw(b"\x83\x0c\x00FSCommand:ab").set_var("j5", "2"),  # no NULs
        Actions().raw(b"\x96\x01\x00\x01\x81\x01\x00\x07").set_var("j6", "ok"),  # short float, short goto
        Actions().raw(bytes([0x7F, 0x55, 0xC3, 0x00, 0x00])).set_var("j7", "ok"),  # unknown codes
        Actions().push("-2147483649").goto_frame2().set_var("j8", "ok"),     # a frame below INT32_MIN
    ]
    for a in lists:
        m.add(w.do_action(a))
    # Calls nest until the level limit: frame 2 counts and calls itself.
    m.add(w.do_action(Actions().set_var("n", 0).push("2").call().set_var("called", "back")))
    m.add(w.do_action(Actions().stop()), w.show_frame())
    m.add(w.do_action(Actions().push("/:n", "/:n").get_variable().push(1).add().set_variable()
                      .push("2").call()), w.show_frame())
    for key, want in [("j1", "1"), ("j2", "1"), ("j3", "1"), ("j4", "1"), ("j5", "2"), ("j6", "ok"),
                      ("j7", "ok"), ("j8", "ok"), ("n", "255"), ("called", "back"), ("@abort", "0"), ("@commands", "ab|")]:
        expect("damaged", 0, key, want)


# ---- Requests -----------------------------------------------------------------------------------

def requests():
    m = movie("requests")
    m.add(square(1, RED))
    m.add(w.define_sprite(2, 1, [w.place_object2(1, 1), w.show_frame()]))
    m.add(w.place_object2(1, 2, name="s"))
    a = Actions().push("s:x", "1").set_variable()
    a.set_target("s").push("page", "").get_url2(0x41).set_target("")    # GET into s with its variables
    a.push("http://host.invalid", "_level3").get_url2(2)                # POST into a level
    a.push("vars.txt", "_level0").get_url2(0x80)                        # variables into level 0
    a.push("child.swf", "_level1").get_url2(0)                          # a movie into level 1
    a.get_url("FSCommand:fullscreen", "true")
    for i in range(40):
        a.get_url("FSCommand:n%d" % i, "")                               # beyond 32: dropped
    m.add(w.do_action(a), w.show_frame())
    m.add(w.show_frame())
    SERVE["vars.txt"] = b"v1=a+b%26c&v2=%41%4g&v3=50%25&&=skip&v4&v5=x%"
    SERVE["child.swf"] = (w.Movie(W, H).add(w.do_action(Actions().set_var("_level0/:fromchild", "yes")))
                          .add(w.show_frame()).bytes())
    commands = ["fullscreen|true"] + ["n%d|" % i for i in range(27)]
    expect("requests", 0, "@commands", ";".join(commands))
    expect("requests", 0, "@requests", "requests.swf;page?x=1;vars.txt;child.swf")
    for key, want in [("v1", "a b&c"), ("v2", "A"), ("v3", "50%"), ("v4", ""), ("v5", "x")]:
        expect("requests", 0, key, want)
    expect("requests", 1, "fromchild", "yes")


def window_requests():
    m = movie("window")
    m.add(square(1, RED))
    m.add(w.define_sprite(2, 1, [w.place_object2(1, 1), w.show_frame()]))
    m.add(w.place_object2(1, 2, name="s"))
    a = Actions().push("s:x", "1").set_variable().set_target("s")
    a.push("page", "_blank").get_url2(1).push("http://host.invalid", "_blank").get_url2(1)
    m.add(w.do_action(a), w.show_frame())
    expect("window", 0, "@requests", "window.swf;page?x=1;http://host.invalid/?x=1")


def command():
    m = movie("command")
    m.add(w.do_action(Actions().get_url("FSCommand:quit", "x").set_var("after", "1")), w.show_frame())
    expect("command", 0, "@commands", "quit|x")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for f in (arithmetic, paths, sprite_frames, properties, buttons, hostile, requests, window_requests, command):
        f()
    for name, m in MOVIES.items():
        m.save(os.path.join(out, name + ".swf"))
    for url, data in SERVE.items():
        with open(os.path.join(out, "serve-" + url), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "expect.tsv"), "w", encoding="latin-1") as f:
        for movie_name, ticks, key, want in EXPECT:
            f.write("%s\t%d\t%s\t%s\n" % (movie_name, ticks, key, want))


if __name__ == "__main__":
    main()
