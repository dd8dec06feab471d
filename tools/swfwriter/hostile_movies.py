"""Small movies that ask an unbounded amount of work or memory of the player:

    hostile_movies.py OUT_DIR [NAME...]    (all of them without names)
    hostile_movies.py --seeds OUT_DIR [NAME...]    the action families' lists as fuzz seeds (NAME.bin)
    hostile_movies.py --sound-seeds OUT_DIR    small whole movies of the sound families (NAME.swf),
                                               under the fuzzers' 64 KiB

huge-stage.swf   a header declaring an 8192 x 8192 pixel stage
deep-fanout.swf  sprites that each place the previous one twice, 28 levels deep (2^28 instances)
wide-fanout.swf  the same nine wide, ten deep
many-objects.swf 65,535 placed objects in one frame
many-edges.swf   one shape of a million edges
Each has 30 frames (the placements come in the first).

Action families (each a few hundred bytes to a few hundred KiB; their actions run every frame):
string-loop      doubles a string in an endless loop
string-frames    doubles a string four times a frame
stack-growth     10,000 pushes of a 1,000-byte string a frame, never popped
many-names       5,000 new variable names a frame
long-names       100 new 60,000-byte variable names a frame
bound-doubling   doubles a variable shown in a text field, four times a frame
bound-append     appends 10,000 bytes to a variable shown in a text field, 200 times a frame
bound-fields     10,000 text fields bound to one variable, set 1,000 times a frame
field-copies     100 text fields placed bound to one variable of the longest string
seek-pingpong    1,000 seeks a frame between the ends of a 5,000-frame sprite
tables-pingpong  200 seeks a frame back to the start of a movie of 4,000 broken JPEG tables tags, within the seek work
call-far         1,000 Calls a frame of the last frame of a sprite of 200,000 tags
target-paths     300 SetTargets a frame on a path of 30,000 slashes
long-url         GetURL2 of a URL of 200 KiB, 20 a frame
post-variables   a POST of 6 variables of the longest string
clones           a clone a frame of a sprite holding 1,000 instances of a sprite of 16 KiB of tags
event-sounds     10,000 starts a frame of a 1 MiB sound
adpcm-sounds     10,000 starts a frame of an ADPCM sound
mp3-sounds       2,000 starts a frame of an MP3 sound

Sound seeds (whole movies): event-sounds, adpcm-sounds and mp3-sounds, 5,000 starts in each of two
frames of a short sound.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swfwriter import (Actions, Matrix, Movie, Shape, Solid, define_edit_text, define_shape,  # noqa: E402
                       define_sprite, do_action, place_object2, set_background, show_frame, tag, u16, u32)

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


def counted(a, name, count, body):
    """A loop of count rounds of body, counted in the variable name."""
    a.set_var(name, 0).label(name)
    body(a)
    a.push(name, name).get_variable().push(1).add().set_variable()
    return a.push(name).get_variable().push(count).less().if_(name)


def doubling(a, name, times=1):
    for _ in range(times):
        a.push(name, name).get_variable().push(name).get_variable().string_add().set_variable()
    return a


def script_movie(every_frame, first=None, extra=()):
    m = Movie(200, 150)
    m.add(set_background((255, 255, 255)), dot(), place_object2(1, 1), *extra)
    if first is not None:
        m.add(do_action(first))
    for _ in range(FRAMES):
        m.add(do_action(every_frame))
        m.show_frame()
    return m


def string_loop():
    a = Actions().set_var("s", "x").label("again")
    return script_movie(doubling(a, "s").jump("again"))


def stack_growth():
    def push_many(a):
        for _ in range(100):
            a.push("big").get_variable()
    return script_movie(counted(Actions(), "i", 100, push_many), first=Actions().set_var("big", "b" * 1000))


def many_names():
    def new_name(a):
        a.push("name_of_a_variable_", "/:n").get_variable().string_add().push(1).set_variable()
        a.push("/:n", "/:n").get_variable().push(1).add().set_variable()
    return script_movie(counted(Actions(), "i", 5000, new_name), first=Actions().set_var("/:n", 0))


def long_names():
    def new_name(a):
        a.push("big").get_variable().push("/:n").get_variable().string_add().push(1).set_variable()
        a.push("/:n", "/:n").get_variable().push(1).add().set_variable()
    return script_movie(counted(Actions(), "i", 100, new_name),
                        first=Actions().set_var("/:n", 0).set_var("big", "n" * 60000))


def bound_field(char_id, variable):
    return define_edit_text(char_id, (0, 3800, 0, 2800), variable, text="", multiline=True, word_wrap=True)


def bound_movie(every_frame):
    return script_movie(every_frame, first=Actions().set_var("t", "text "),
                        extra=(bound_field(2, "t"), place_object2(2, 2)))


def bound_append():
    def append(a):
        a.push("t", "t").get_variable().push("w" * 10000).string_add().set_variable()
    return bound_movie(counted(Actions(), "i", 200, append))


def bound_fields():
    extra = [bound_field(2, "v")] + [place_object2(2 + k, 2) for k in range(10000)]
    return script_movie(counted(Actions(), "i", 1000, lambda a: a.push("v", "i").get_variable().set_variable()),
                        extra=extra)


def field_copies():
    # The variable is made in the first frame, the fields placed in the second take it.
    m = Movie(200, 150)
    m.add(set_background((255, 255, 255)), dot(), place_object2(1, 1), bound_field(2, "t"),
          do_action(doubling(Actions().set_var("t", "text "), "t", 18)))
    m.show_frame()
    m.add(*[place_object2(2 + k, 2) for k in range(100)])
    return frames(m)


def seek_pingpong():
    frames = 5000
    tags = [place_object2(1, 1)]
    for f in range(frames):
        tags += [place_object2(1, matrix=Matrix.translate(f % 200 * 20, 0)), show_frame()]
    sprite = define_sprite(2, frames, tags)
    return script_movie(counted(Actions(), "i", 1000, lambda a: a.set_target("s").goto_frame(frames - 1)
                                .goto_frame(0).set_target("")),
                        extra=(sprite, place_object2(2, 2, name="s")))


def tables_pingpong():
    # The seeks land on the frames without actions (the first and the last), so that no seek
    # queues the loop again; every frame between runs it and plays on from the last.
    m = Movie(200, 150)
    m.add(set_background((255, 255, 255)), *[tag(8, b"\x00\x01\x02") for _ in range(4000)])
    m.show_frame()
    loop = counted(Actions(), "i", 200, lambda a: a.goto_frame(0).goto_frame(FRAMES - 1)).play()
    for _ in range(FRAMES - 2):
        m.add(do_action(loop))
        m.show_frame()
    m.show_frame()
    return m


def call_far():
    frames = 65000
    filler = tag(255, b"")
    tags = [do_action(Actions().stop())]
    for _ in range(frames - 1):
        tags += [filler, filler, show_frame()]
    tags += [do_action(Actions().push("/:calls", "/:calls").get_variable().push(1).add().set_variable()),
             show_frame()]
    sprite = define_sprite(2, frames, tags)
    return script_movie(counted(Actions(), "i", 1000, lambda a: a.push("c:%d" % frames).call()),
                        extra=(sprite, place_object2(2, 2, name="c")))


def target_paths():
    path = "/" * 30000
    return script_movie(counted(Actions(), "i", 300, lambda a: a.set_target(path).set_target("")))


def long_url():
    grow = doubling(Actions().set_var("u", "http://host.invalid/page?"), "u", 13)
    return script_movie(counted(Actions(), "i", 20, lambda a: a.push("u").get_variable().push("").get_url2(0)),
                        first=grow)


def post_variables():
    first = doubling(Actions().set_var("v", "p"), "v", 20)
    for k in range(6):
        first.push("v%d" % k, "v").get_variable().set_variable()
    return script_movie(Actions().push("http://host.invalid/form", "").get_url2(2), first=first)


def clones():
    # A sprite of 1,000 instances of a sprite of 16 KiB of tags, cloned once a frame.
    inner = define_sprite(2, 1, [tag(255, b"f" * 16384), show_frame()])
    outer = define_sprite(3, 1, [place_object2(k, 2) for k in range(1, 1001)] + [show_frame()])
    clone = (Actions().push("c", "k", "/:d").get_variable().string_add()
             .push(16384, "/:d").get_variable().add().clone_sprite()
             .push("/:d", "/:d").get_variable().push(1).add().set_variable())
    return script_movie(clone, first=Actions().set_var("/:d", 0),
                        extra=(inner, outer, place_object2(2, 3, name="c")))


def define_sound(char_id, fmt, samples, data):
    return tag(14, u16(char_id) + bytes((fmt,)) + u32(samples) + data)


def sound_starts(sound, count):
    return sound_seed(sound, count, FRAMES)


def mp3_sound(frames=200):
    # Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono: all side information zero).
    frame = bytes((0xFF, 0xFB, 0x90, 0xC4)) + bytes(413)
    return define_sound(2, 0x2E, frames * 1152, u16(0) + frame * frames)


def sound_seed(sound, count, frame_count=2):
    m = Movie(200, 150)
    m.add(set_background((255, 255, 255)), dot(), place_object2(1, 1), sound)
    start = tag(15, u16(2) + b"\0")
    for _ in range(frame_count):
        m.add(*([start] * count))
        m.show_frame()
    return m


SOUND_SEEDS = (
    ("event-sounds", lambda: sound_seed(define_sound(2, 0x02, 2048, bytes(range(256)) * 16), 5000)),
    ("adpcm-sounds", lambda: sound_seed(define_sound(2, 0x1E, 4096, bytes(range(256)) * 4), 5000)),
    ("mp3-sounds", lambda: sound_seed(mp3_sound(8), 5000)),
)


ACTION_FAMILIES = (
    ("string-loop", string_loop),
    ("string-frames", lambda: script_movie(doubling(Actions(), "s", 4), first=Actions().set_var("s", "x"))),
    ("stack-growth", stack_growth),
    ("many-names", many_names),
    ("long-names", long_names),
    ("bound-doubling", lambda: bound_movie(doubling(Actions(), "t", 4))),
    ("bound-append", bound_append),
    ("bound-fields", bound_fields),
    ("field-copies", field_copies),
    ("seek-pingpong", seek_pingpong),
    ("tables-pingpong", tables_pingpong),
    ("call-far", call_far),
    ("target-paths", target_paths),
    ("long-url", long_url),
    ("post-variables", post_variables),
    ("clones", clones),
    ("event-sounds", lambda: sound_starts(define_sound(2, 0x02, 1 << 19, bytes(1 << 20)), 10000)),
    ("adpcm-sounds", lambda: sound_starts(define_sound(2, 0x1E, 1 << 18, bytes(range(256)) * 1024), 10000)),
    ("mp3-sounds", lambda: sound_starts(mp3_sound(), 2000)),
)


def action_seed(m):
    """The movie's action lists without their end codes: the first frame's, then the one every frame runs."""
    lists = []
    for t in m.tags:
        code, length = t[0] | t[1] << 8, 2
        if code & 0x3F == 0x3F:
            length = 6
        body = t[length:]
        if code >> 6 == 12 and body[:-1] not in lists:
            lists.append(body[:-1])
    return b"".join(lists)


def main():
    if sys.argv[1] == "--sound-seeds":
        out = sys.argv[2]
        os.makedirs(out, exist_ok=True)
        for name, make in SOUND_SEEDS:
            make().save(os.path.join(out, name + ".swf"))
        return
    if sys.argv[1] == "--seeds":
        out, names = sys.argv[2], sys.argv[3:]
        os.makedirs(out, exist_ok=True)
        for name, make in ACTION_FAMILIES:
            if names and name not in names:
                continue
            m = make()
            if any(t[0] | t[1] << 8 == 15 << 6 | 3 for t in m.tags):
                continue  # the sound families start their sounds with tags, not actions
            with open(os.path.join(out, name + ".bin"), "wb") as f:
                f.write(action_seed(m))
        return
    out, names = sys.argv[1], sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    drawing = (("huge-stage", huge_stage), ("deep-fanout", lambda: fanout(2, 28)),
               ("wide-fanout", lambda: fanout(9, 10)), ("many-objects", many_objects), ("many-edges", many_edges))
    for name, make in drawing + ACTION_FAMILIES:
        if not names or name in names:
            make().save(os.path.join(out, name + ".swf"))


if __name__ == "__main__":
    main()
