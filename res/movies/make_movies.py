"""Builds the installer's two movies: make_movies.py OUTDIR writes start.swf (resource 224, the start
page) and install.swf (resource 225, the install page and the replayed intro).  Their sounds come
from sounds.py."""

import math
import os
import sys

import sounds
from art import PX, W, H, PLAY, STOP, Lettering, backdrop_jpeg, goto_frame, ridge, ridge_points, star_shape, w

GOLD = (236, 196, 98, 255)
GOLD_DARK = (96, 58, 18, 255)
PALE = (236, 226, 255, 255)


def cx_fade(k):
    """Colour transform that fades from black (k = 0) to the colours themselves (k = 1)."""
    m = int(round(256 * max(0.0, min(1.0, k))))
    return ((m, m, m, 256), None)


def cx_alpha(k):
    a = int(round(256 * max(0.0, min(1.0, k))))
    return ((256, 256, 256, a), None)


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def backdrop(m, bitmap_id, shape_id):
    m.add(w.define_bits_jpeg2(bitmap_id, backdrop_jpeg()))
    s = w.Shape(fills=[w.BitmapFill(bitmap_id, w.Matrix(PX, PX), clipped=True)])
    s.rect(0, 0, W * PX, H * PX, fill1=1)
    m.add(w.define_shape(shape_id, s, bounds=(0, W * PX, 0, H * PX)))


def ridges(m, first_id):
    far = ridge(ridge_points(3, 262, 6), (40, 26, 62, 255), (22, 14, 38, 255), 230 * PX, H * PX)
    near = ridge(ridge_points(11, 300, 8, step=60), (18, 10, 28, 255), (6, 4, 10, 255), 270 * PX, H * PX)
    m.add(w.define_shape(first_id, far, version=3, bounds=(0, W * PX, 200 * PX, H * PX)))
    m.add(w.define_shape(first_id + 1, near, version=3, bounds=(0, W * PX, 240 * PX, H * PX)))


def moon(char_id):
    g = w.Gradient([(0, (255, 248, 226, 255)), (150, (250, 222, 170, 255)), (190, (250, 200, 140, 90)),
                    (255, (250, 180, 120, 0))], radial=True, matrix=w.Matrix(60 * PX / 16384.0, 60 * PX / 16384.0))
    s = w.Shape(fills=[g])
    s.circle(0, 0, 60 * PX, fill1=1, segments=12)
    return w.define_shape(char_id, s, version=3, bounds=(-60 * PX, 60 * PX, -60 * PX, 60 * PX))


def twinkle_sprite(sprite_id, star_id, frames=12, phase=0):
    tags = [w.place_object2(1, star_id, matrix=w.Matrix(), cx=cx_alpha(0.3))]
    for f in range(frames):
        k = 0.5 + 0.5 * math.sin(2 * math.pi * (f + phase) / frames)
        s = 0.6 + 0.5 * k
        if f:
            tags.append(w.place_object2(1, matrix=w.Matrix(s, s), cx=cx_alpha(0.25 + 0.75 * k), move=True))
        tags.append(w.show_frame())
    return w.define_sprite(sprite_id, frames, tags)


def start_movie(out):
    m = w.Movie(W, H, rate=12)
    m.add(w.set_background((10, 12, 30)))
    backdrop(m, 1, 2)
    ridges(m, 3)
    m.add(moon(5))
    letters = Lettering("MARROWLY The Ravelstone Chronicles REPLAY", 6)
    m.add(*letters.define())
    m.add(letters.text(7, "MARROWLY", 64 * PX, GOLD, spacing=6 * PX))
    m.add(letters.text(8, "MARROWLY", 64 * PX, GOLD_DARK, spacing=6 * PX))
    m.add(letters.text(9, "The Ravelstone Chronicles", 20 * PX, PALE, spacing=2 * PX))
    m.add(w.define_shape(10, star_shape(0, 0, 9 * PX, 2 * PX), version=3, bounds=(-10 * PX, 10 * PX, -10 * PX, 10 * PX)))
    for i in range(3):
        m.add(twinkle_sprite(11 + i, 10, phase=i * 4))
    # The replay button: a rune plate that glows under the mouse and darkens when pressed.
    def plate(char_id, fill_top, fill_bottom, edge):
        g = w.Gradient([(0, fill_top), (255, fill_bottom)],
                       matrix=w.Matrix(0, 0, b=30 * PX / 32768.0, c=-30 * PX / 32768.0))
        s = w.Shape(fills=[g], lines=[w.Line(2 * PX, edge)])
        r, hw, hh = 12 * PX, 58 * PX, 15 * PX
        s.style(move=(-hw + r, -hh), fill1=1, line=1)
        s.line_to(hw - r, -hh).curve_to(hw, -hh, hw, -hh + r).line_to(hw, hh - r).curve_to(hw, hh, hw - r, hh)
        s.line_to(-hw + r, hh).curve_to(-hw, hh, -hw, hh - r).line_to(-hw, -hh + r).curve_to(-hw, -hh, -hw + r, -hh)
        return w.define_shape(char_id, s, version=3, bounds=(-hw - 2 * PX, hw + 2 * PX, -hh - 2 * PX, hh + 2 * PX))
    m.add(plate(20, (70, 44, 110, 230), (30, 18, 52, 230), (200, 160, 90, 255)))
    m.add(plate(21, (140, 96, 200, 255), (70, 40, 120, 255), (255, 220, 130, 255)))
    m.add(plate(22, (30, 18, 52, 255), (70, 44, 110, 255), (255, 236, 170, 255)))
    m.add(letters.text(23, "REPLAY", 14 * PX, (240, 228, 200, 255), spacing=3 * PX))
    label = w.Matrix(tx=0, ty=5 * PX)
    m.add(w.define_button2(24, [
        w.ButtonRecord(w.BUTTON_UP | w.BUTTON_HIT, 20, 1),
        w.ButtonRecord(w.BUTTON_OVER, 21, 1),
        w.ButtonRecord(w.BUTTON_DOWN, 22, 1),
        w.ButtonRecord(w.BUTTON_UP | w.BUTTON_OVER | w.BUTTON_DOWN, 23, 2, matrix=label),
    ], conditions=[(0x0008, goto_frame(0) + PLAY)]))  # released over the button: replay
    # Ambience swelling in and looping while the page shows; the button's over and press sounds.
    adpcm = w.CODEC_ADPCM
    m.add(w.define_sound(40, w.sound_format(adpcm, sounds.AMBIENCE_RATE, True, False),
                         sounds.AMBIENCE_RATE * sounds.AMBIENCE_SECONDS, sounds.adpcm_mono(sounds.ambience())))
    for sound_id, maker in [(41, sounds.hover), (42, sounds.press)]:
        pcm = maker()
        m.add(w.define_sound(sound_id, w.sound_format(adpcm, sounds.BUTTON_RATE, True, False), len(pcm),
                             sounds.adpcm_mono(pcm)))
    m.add(w.define_button_sound(24, [None, (41, None), (42, None), None]))
    swell = [(0, 0, 0), (2 * 44100, 18000, 24000), (4 * 44100, 24000, 24000)]

    frames = 48
    stars = [(80, 40), (210, 70), (600, 30), (520, 95), (330, 22)]
    for f in range(frames):
        if f == 0:
            # Not restarted by a replay while it still plays.
            m.add(w.start_sound(40, w.sound_info(no_multiple=True, loops=65535, envelope=swell)))
            m.add(w.place_object2(1, 2, cx=cx_fade(0)))
            m.add(w.place_object2(2, 5, matrix=w.Matrix(tx=520 * PX, ty=200 * PX)))
            m.add(w.place_object2(3, 3))
            m.add(w.place_object2(4, 4))
        else:
            if f <= 12:
                m.add(w.place_object2(1, cx=cx_fade(f / 12.0), move=True))
            if f <= 30:
                y = 200 - 110 * smooth(f / 30.0)
                m.add(w.place_object2(2, matrix=w.Matrix(tx=520 * PX, ty=int(y * PX)), move=True))
        # Title: grows into place with its shadow.
        if 10 <= f <= 30:
            k = smooth((f - 10) / 20.0)
            s = 0.6 + 0.4 * k
            cx = cx_alpha(k)
            mat = w.Matrix(s, s, tx=W * PX // 2, ty=150 * PX)
            sh = w.Matrix(s, s, tx=W * PX // 2 + 3 * PX, ty=153 * PX)
            if f == 10:
                m.add(w.place_object2(10, 8, matrix=sh, cx=cx), w.place_object2(11, 7, matrix=mat, cx=cx))
            else:
                m.add(w.place_object2(10, matrix=sh, cx=cx, move=True), w.place_object2(11, matrix=mat, cx=cx, move=True))
        if 24 <= f <= 36:
            k = smooth((f - 24) / 12.0)
            mat = w.Matrix(tx=W * PX // 2, ty=int((196 - 6 * (1 - k)) * PX))
            if f == 24:
                m.add(w.place_object2(12, 9, matrix=mat, cx=cx_alpha(k)))
            else:
                m.add(w.place_object2(12, matrix=mat, cx=cx_alpha(k), move=True))
        if f == 14:
            for i, (x, y) in enumerate(stars):
                m.add(w.place_object2(20 + i, 11 + i % 3, matrix=w.Matrix(tx=x * PX, ty=y * PX)))
        if f == 36:
            m.add(w.place_object2(30, 24, matrix=w.Matrix(tx=W * PX // 2, ty=262 * PX)))
        if f == frames - 1:
            m.add(w.do_action(STOP))
        m.show_frame()
    m.save(os.path.join(out, "start.swf"))


def airship(char_id):
    hull = w.Gradient([(0, (150, 96, 54, 255)), (255, (60, 34, 18, 255))],
                      matrix=w.Matrix(0, 0, b=14 * PX / 32768.0, c=-14 * PX / 32768.0, ty=4 * PX))
    balloon = w.Gradient([(0, (230, 210, 170, 255)), (200, (150, 110, 80, 255)), (255, (90, 60, 50, 255))],
                         radial=True, matrix=w.Matrix(46 * PX / 16384.0, 20 * PX / 16384.0, tx=-8 * PX, ty=-30 * PX))
    s = w.Shape(fills=[hull, balloon], lines=[w.Line(PX, (30, 18, 12, 255))])
    # Envelope.
    s.style(move=(-44 * PX, -24 * PX), fill1=2, line=1)
    s.curve_to(-44 * PX, -44 * PX, 0, -44 * PX).curve_to(44 * PX, -44 * PX, 50 * PX, -24 * PX)
    s.curve_to(44 * PX, -6 * PX, 0, -6 * PX).curve_to(-44 * PX, -6 * PX, -44 * PX, -24 * PX)
    # Ropes.
    s.style(move=(-20 * PX, -8 * PX), fill1=0, line=1)
    s.line_to(-14 * PX, 4 * PX)
    s.move(20 * PX, -8 * PX)
    s.line_to(14 * PX, 4 * PX)
    # Gondola.
    s.style(move=(-24 * PX, 4 * PX), fill1=1, line=1)
    s.line_to(24 * PX, 4 * PX).curve_to(20 * PX, 14 * PX, 0, 14 * PX).curve_to(-20 * PX, 14 * PX, -24 * PX, 4 * PX)
    return w.define_shape(char_id, s, version=3, bounds=(-52 * PX, 52 * PX, -46 * PX, 16 * PX))


def rune_ring(char_id):
    s = w.Shape(fills=[w.Solid((236, 196, 98, 255))], lines=[w.Line(2 * PX, (236, 196, 98, 200))])
    s.circle(0, 0, 14 * PX, line=1, segments=8)
    for i in range(6):
        a = 2 * math.pi * i / 6
        x, y = 14 * PX * math.cos(a), 14 * PX * math.sin(a)
        s.circle(x, y, (1 + i % 2 * 2) * PX, fill1=1, segments=4)
    return w.define_shape(char_id, s, version=3, bounds=(-18 * PX, 18 * PX, -18 * PX, 18 * PX))


def install_movie(out):
    m = w.Movie(W, H, rate=12)
    frames = 72
    # The music is the movie's stream sound: its clock paces the frames.
    rate, fps = sounds.MUSIC_RATE, 12
    mp3 = w.sound_format(w.CODEC_MP3, rate, True, False)
    blocks = sounds.mp3_stream_blocks(sounds.music(frames / float(fps)), rate, sounds.MUSIC_BITRATE, fps, frames)
    m.add(w.sound_stream_head(mp3, rate // fps, latency_seek=sounds.MP3_DELAY))
    m.add(w.set_background((10, 12, 30)))
    backdrop(m, 1, 2)
    ridges(m, 3)
    m.add(moon(5))
    lines = ["Forging the realm of Marrowly", "Gathering the heroes", "Preparing your journey"]
    # The caption is a text field in the serif device font, filled by frame actions.
    m.add(w.define_font2(6, "Times New Roman", [], [], bold=True))
    m.add(w.define_edit_text(7, (-330 * PX, 330 * PX, -27 * PX, 9 * PX), "caption", font_id=6, height=26 * PX,
                             c=PALE, read_only=True, no_select=True, layout=(2, 0, 0, 0, 0)))
    m.add(airship(10))
    # The airship bobs on its own timeline.
    bob = [w.place_object2(1, 10, matrix=w.Matrix())]
    for f in range(24):
        if f:
            bob.append(w.place_object2(1, matrix=w.Matrix(tx=0, ty=int(3 * PX * math.sin(2 * math.pi * f / 24))),
                                       move=True))
        bob.append(w.show_frame())
    m.add(w.define_sprite(11, 24, bob))
    m.add(rune_ring(12))
    spin = [w.place_object2(1, 12, matrix=w.Matrix())]
    for f in range(12):
        if f:
            a = 2 * math.pi * f / 12 / 6  # one sixth of a turn per cycle looks continuous
            c, s = math.cos(a), math.sin(a)
            spin.append(w.place_object2(1, matrix=w.Matrix(c, c, b=s, c=-s), move=True))
        spin.append(w.show_frame())
    m.add(w.define_sprite(13, 12, spin))
    m.add(w.define_shape(14, star_shape(0, 0, 8 * PX, 2 * PX), version=3, bounds=(-9 * PX, 9 * PX, -9 * PX, 9 * PX)))
    m.add(twinkle_sprite(15, 14, phase=0), twinkle_sprite(16, 14, phase=6))
    # A bell when the airship moors.
    bell = sounds.chime()
    m.add(w.define_sound(17, w.sound_format(w.CODEC_RAW, sounds.CHIME_RATE, False, False), len(bell),
                         sounds.raw8(bell)))
    moored = 66  # its bell rings on as the movie comes round

    for f in range(frames):
        count, seek, data = blocks[f]
        m.add(w.sound_stream_block(data, samples=count, seek=seek))
        if f == 0:
            m.add(w.place_object2(1, 2))
            m.add(w.place_object2(2, 5, matrix=w.Matrix(0.8, 0.8, tx=560 * PX, ty=80 * PX)))
            m.add(w.place_object2(3, 3))
            m.add(w.place_object2(4, 4))
            m.add(w.place_object2(6, 15, matrix=w.Matrix(tx=120 * PX, ty=50 * PX)))
            m.add(w.place_object2(7, 16, matrix=w.Matrix(tx=420 * PX, ty=36 * PX)))
            m.add(w.place_object2(8, 13, matrix=w.Matrix(tx=650 * PX, ty=300 * PX)))
            m.add(w.place_object2(5, 11, matrix=w.Matrix(tx=100 * PX, ty=150 * PX)))
        elif f <= moored:
            k = 0.5 * f / moored + 0.5 * smooth(f / float(moored))  # eases into its mooring
            m.add(w.place_object2(5, matrix=w.Matrix(tx=int((100 + 480 * k) * PX), ty=int((150 - 20 * k) * PX)),
                                  move=True))
        if f == moored:
            m.add(w.start_sound(17))
        # One caption per 24 frames, fading in and out.
        i, g = divmod(f, 24)
        k = smooth(g / 5.0) * smooth((23 - g) / 5.0)
        mat = w.Matrix(tx=W * PX // 2, ty=250 * PX)
        if g == 0:
            m.add(w.do_action(w.Actions().set_var("caption", lines[i]).bytes()))
            if i == 0:
                m.add(w.place_object2(9, 7, matrix=mat, cx=cx_alpha(k)))
            else:
                m.add(w.place_object2(9, cx=cx_alpha(k), move=True))
        elif g <= 5 or g >= 18:
            m.add(w.place_object2(9, cx=cx_alpha(k), move=True))
        if f == frames - 1:
            m.add(w.do_action(goto_frame(0) + PLAY))  # loop for as long as the page shows
        m.show_frame()
    m.save(os.path.join(out, "install.swf"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    start_movie(out)
    install_movie(out)


if __name__ == "__main__":
    main()
