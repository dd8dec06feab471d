#!/usr/bin/python3
"""Draws the installer's skin from res/skin/skin.json and res/skin/pixelart.txt.

    make_skin.py SOURCE_DIR OUTPUT_DIR

Writes plain BMP files (24 bits per pixel, the license background with an 8-bit palette), the
window region of the main dialog in the platform's region-data layout, the click sound, the
program icon and the link cursor. Needs Debian's python3 with PIL and numpy.
"""
import json
import math
import os
import struct
import sys
import wave

import numpy as np
from PIL import Image, ImageFilter

RNG = np.random.default_rng(20261209)


def load_pixel_art(path):
    arts, name, rows, size = {}, None, [], None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        head = line.split()
        if len(head) == 2 and "x" in head[1] and head[1].replace("x", "").isdigit():
            if name:
                arts[name] = rows
            name, rows = head[0], []
            size = tuple(int(v) for v in head[1].split("x"))
            continue
        rows.append(line)
    if name:
        arts[name] = rows
    for key, rows in arts.items():
        widths = {len(r) for r in rows}
        if len(widths) != 1:
            raise SystemExit(f"pixel art {key}: ragged rows")
    return arts


def art_image(rows, table, key):
    h, w = len(rows), len(rows[0])
    img = np.zeros((h, w, 3), np.uint8)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            img[y, x] = key if ch == "." else table[ch]
    return img


def smooth_noise(h, w, scale, amount):
    """Low-frequency noise in -amount..amount (blurred random field)."""
    small = RNG.uniform(-1, 1, (max(2, h // scale), max(2, w // scale)))
    im = Image.fromarray(((small + 1) * 127.5).astype(np.uint8)).resize((w, h), Image.BICUBIC)
    im = im.filter(ImageFilter.GaussianBlur(scale / 3))
    return (np.asarray(im, np.float32) / 127.5 - 1) * amount


def parchment(h, w, base, dark):
    base = np.array(base, np.float32)
    dark = np.array(dark, np.float32)
    t = np.clip(0.5 + smooth_noise(h, w, 40, 0.45) + smooth_noise(h, w, 9, 0.15), 0, 1)[..., None]
    img = base * (1 - t * 0.55) + dark * (t * 0.55)
    img += RNG.normal(0, 3.0, (h, w, 1))
    # Darker towards the edges, as old paper is.
    yy, xx = np.mgrid[0:h, 0:w]
    edge = np.minimum(np.minimum(xx, w - 1 - xx), np.minimum(yy, h - 1 - yy)).astype(np.float32)
    img *= (0.86 + 0.14 * np.clip(edge / 40.0, 0, 1))[..., None]
    return img


def bevel(img, x0, y0, x1, y1, light, dark, width=2):
    for i in range(width):
        img[y0 + i, x0 + i:x1 - i] = light
        img[y0 + i:y1 - i, x0 + i] = light
        img[y1 - 1 - i, x0 + i:x1 - i] = dark
        img[y0 + i:y1 - i, x1 - 1 - i] = dark


def blend(img, mask, color, alpha):
    color = np.array(color, np.float32)
    a = (mask.astype(np.float32) * alpha)[..., None]
    img[:] = img * (1 - a) + color * a


def main_shape(cfg):
    w, h = cfg["width"], cfg["height"]
    r = cfg["corner"]
    cx0, cx1, lift = cfg["crest"]
    mask = np.zeros((h, w), bool)
    for y in range(h):
        # Rounded corners, stepped in bands of three rows (fewer region rectangles).
        def inset(yy):
            band = (yy // 1) * 1 + 0.5
            d = r - band
            return int(round(r - math.sqrt(max(0.0, r * r - d * d)))) if d > 0 else 0
        top_gap = inset(y - lift) if y >= lift else None
        bottom_gap = inset(h - 1 - y)
        left = 0 if top_gap is None else top_gap
        left = max(left, bottom_gap)
        if y < lift:
            # Only the crest reaches above the frame, with angled shoulders.
            step = (lift - y) * 4
            mask[y, cx0 + step:cx1 - step] = True
            continue
        mask[y, left:w - left] = True
    return mask


def region_data(mask):
    """The rectangle list GetRegionData writes: bands of rows with equal runs."""
    h, w = mask.shape
    rects = []
    prev_runs, band_top = None, 0

    def runs_of(row):
        runs, x = [], 0
        while x < w:
            while x < w and not row[x]:
                x += 1
            x0 = x
            while x < w and row[x]:
                x += 1
            if x > x0:
                runs.append((x0, x))
        return runs

    for y in range(h + 1):
        runs = runs_of(mask[y]) if y < h else None
        if runs != prev_runs:
            if prev_runs:
                rects += [(a, band_top, b, y) for a, b in prev_runs]
            prev_runs, band_top = runs, y
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[2] for r in rects)
    bottom = max(r[3] for r in rects)
    head = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
    return head + b"".join(struct.pack("<4i", *r) for r in rects), len(rects)


def draw_main(c, cfg, arts, table):
    w, h = cfg["width"], cfg["height"]
    mask = main_shape(cfg)
    img = parchment(h, w, c["parchment"], c["parchment_dark"])
    lift = cfg["crest"][2]
    hb = cfg["header"]
    # Header: lighter paper with a gold rule below it.
    yy = np.arange(h)[:, None]
    head = (yy < hb) & (yy >= lift)
    blend(img, np.broadcast_to(head, (h, w)), c["gold_light"], 0.35)
    img[hb - 3:hb - 1, 6:w - 6] = c["gold"]
    img[hb - 1, 6:w - 6] = c["bronze_dark"]
    # Movie window: a dark slate inset with a soft vignette.
    mx, my, mw, mh = cfg["movie"]
    sub = np.zeros((mh, mw, 3), np.float32)
    vy, vx = np.mgrid[0:mh, 0:mw]
    d = np.sqrt(((vx - mw / 2) / (mw / 2)) ** 2 + ((vy - mh / 2) / (mh / 2)) ** 2)
    t = np.clip(d / 1.3, 0, 1)[..., None]
    sub[:] = np.array(c["slate"], np.float32) * (1 - t) + np.array(c["slate_dark"], np.float32) * t
    img[my:my + mh, mx:mx + mw] = sub
    bevel(img, mx - 2, my - 2, mx + mw + 2, my + mh + 2, c["bronze_dark"], c["gold_light"], 2)
    # Lower panel: an engraved rule above the button row and a bronze sill below it.
    img[441, 30:w - 30] = c["parchment_dark"]
    img[442, 30:w - 30] = np.array(c["gold_light"]) * 0.9
    sill = grad_bar(h - 478, w, c["bronze"], c["bronze_dark"])
    img[478:h] = img[478:h] * 0.35 + sill * 0.65
    img[478, 8:w - 8] = c["gold_light"]
    # Header: thin gold rules left and right of the crest.
    for yline in (20, 24):
        img[yline, 330:w - 30] = np.array(c["gold"]) * 0.8 + img[yline, 330:w - 30] * 0.2
    img[lift:hb - 3, cfg["crest"][0] - 1:cfg["crest"][0] + 1] = np.array(c["gold"]) * 0.6 + img[lift:hb - 3, cfg["crest"][0] - 1:cfg["crest"][0] + 1] * 0.4
    # Outer frame along the shape: dark outline, gold and bronze bands inside it.
    m = Image.fromarray(mask.astype(np.uint8) * 255)
    rings = []
    for k in (1, 3, 5, 7):
        rings.append(np.asarray(m.filter(ImageFilter.MinFilter(2 * k + 1))) > 0)
    outline = mask & ~rings[0]
    gold = rings[0] & ~rings[1]
    bronze = rings[1] & ~rings[2]
    inner = rings[2] & ~rings[3]
    img[outline] = c["bronze_dark"]
    img[gold] = c["gold_light"]
    img[bronze] = c["bronze"]
    img[inner] = np.array(c["bronze_dark"]) * 0.8 + np.array(c["parchment_dark"]) * 0.2
    # Gems on the crest and in the lower corners.
    gem = art_image(arts["gem"], table, c["key"])
    gmask = np.array([[ch != "." for ch in row] for row in arts["gem"]])
    for gx, gy in ((w // 2 - 4, 1), (14, h - 24), (w - 23, h - 24), (cfg["crest"][0] + 30, 8), (cfg["crest"][1] - 39, 8)):
        region = img[gy:gy + 9, gx:gx + 9]
        region[gmask] = gem[gmask]
    img = np.clip(img, 0, 255).astype(np.uint8)
    img[~mask] = c["key"]
    return img, mask


def draw_small(c, cfg, arts, table):
    w, h = cfg["width"], cfg["height"]
    img = parchment(h, w, c["parchment"], c["parchment_dark"])
    bevel(img, 0, 0, w, h, c["gold_light"], c["bronze_dark"], 2)
    img[2:4, 2:w - 2] = c["bronze"]
    img[h - 4:h - 2, 2:w - 2] = c["bronze"]
    img[2:h - 2, 2:4] = c["bronze"]
    img[2:h - 2, w - 4:w - 2] = c["bronze"]
    bevel(img, 4, 4, w - 4, h - 4, c["bronze_dark"], c["gold_light"], 1)
    # A gold rule under the header ornament and one above the buttons.
    img[28, 40:w - 40] = c["gold"]
    img[29, 40:w - 40] = c["bronze_dark"]
    img[96, 40:w - 40] = c["parchment_dark"]
    img[97, 40:w - 40] = c["gold_light"]
    gem = art_image(arts["gem"], table, c["key"])
    gmask = np.array([[ch != "." for ch in row] for row in arts["gem"]])
    for gx in (w // 2 - 4, 30, w - 39):
        img[24:33, gx:gx + 9][gmask] = gem[gmask]
    return np.clip(img, 0, 255).astype(np.uint8)


def draw_license(c, cfg):
    w, h = cfg["width"], cfg["height"]
    base = np.array(c["license_back"], np.float32)
    img = parchment(h, w, base + 24, base - 12)
    # A faint seal behind the text.
    yy, xx = np.mgrid[0:h, 0:w]
    r = np.sqrt((xx - w / 2) ** 2 + (yy - h / 2) ** 2)
    ring = ((r > 96) & (r < 104)) | ((r > 84) & (r < 87))
    star = np.zeros_like(ring)
    ang = np.arctan2(yy - h / 2, xx - w / 2)
    star |= (r < 80) & (np.abs(np.cos(4 * ang)) > 0.985)
    blend(img, ring | star, c["bronze"], 0.16)
    bevel(img, 0, 0, w, h, c["bronze_dark"], c["gold_light"], 1)
    im = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8))
    return im.quantize(colors=64, method=Image.MEDIANCUT, dither=Image.NONE)


def draw_progress(c, piece):
    pw, ph = piece
    cyan = np.array([0, 255, 255], np.float32)
    strip = np.zeros((ph, pw * 9, 3), np.float32)
    y = np.arange(ph)[:, None].astype(np.float32)
    # Track: a recessed groove, darker at the top.
    track = np.array(c["track"], np.float32) * (0.7 + 0.5 * (y / ph))[..., None].repeat(pw, 1)
    # Bar: a glowing ember gradient, bright in the middle row band.
    g = 1 - np.abs((y - ph * 0.4) / (ph * 0.6))
    bar = (np.array(c["bar_dark"], np.float32) * (1 - g[..., None]) + np.array(c["bar"], np.float32) * g[..., None])
    bar = bar.repeat(pw, 1)
    bar[2:4] = bar[2:4] * 0.4 + np.array(c["bar_light"], np.float32) * 0.6
    border_l = track.copy()
    border_l[:, 0:2] = c["gold"]
    border_l[:, 0] = c["bronze_dark"]
    border_r = track.copy()
    border_r[:, pw - 2:] = c["gold"]
    border_r[:, pw - 1] = c["bronze_dark"]
    cap_before = np.broadcast_to(cyan, (ph, pw, 3)).copy()
    cap_before[:, pw - 2:] = np.array(c["track"]) * 0.5
    cap_after = np.broadcast_to(cyan, (ph, pw, 3)).copy()
    cap_after[:, 0:3] = np.array(c["track"]) * np.array([[0.45], [0.6], [0.8]]).repeat(1, 0)[0]
    start = bar.copy()
    start[:, 0:2] = c["gold"]
    start[:, 0] = c["bronze_dark"]
    start[0, 2], start[ph - 1, 2] = track[0, 0], track[ph - 1, 0]
    # The bar's end: a rounded gold knob.
    end = bar.copy()
    yy, xx = np.mgrid[0:ph, 0:pw]
    d = np.sqrt(((xx - (pw - 5.5)) / 5.0) ** 2 + ((yy - (ph - 1) / 2) / (ph / 2.0)) ** 2)
    knob = d <= 1.0
    shade = np.clip(1.2 - d, 0, 1)[..., None]
    knob_col = np.array(c["gold_light"], np.float32) * shade + np.array(c["bronze"], np.float32) * (1 - shade)
    end[knob] = knob_col[knob]
    end[(d > 1.0) & (xx > pw - 6)] = track[(d > 1.0) & (xx > pw - 6)]
    pieces = [border_l, cap_before, start, bar, bar, end, cap_after, track, border_r]
    for i, p in enumerate(pieces):
        strip[:, i * pw:(i + 1) * pw] = p
    return np.clip(strip, 0, 255).astype(np.uint8)


def grad_bar(h, w, top, bottom):
    t = np.linspace(0, 1, h)[:, None, None]
    return (np.array(top, np.float32) * (1 - t) + np.array(bottom, np.float32) * t).repeat(w, 1)


def arrow(w, h, direction, c, back):
    img = grad_bar(h, w, c["gold_light"], c["bronze"]) if direction in "lr" else \
        np.transpose(grad_bar(w, h, c["gold_light"], c["bronze"]), (1, 0, 2))
    bevel(img, 0, 0, w, h, c["gold_light"], c["bronze_dark"], 1)
    cx, cy = (w - 1) / 2, (h - 1) / 2
    yy, xx = np.mgrid[0:h, 0:w]
    if direction == "l":
        tri = (xx >= cx - 3) & (np.abs(yy - cy) <= (xx - (cx - 3)) * 0.8) & (xx <= cx + 2)
    elif direction == "r":
        tri = (xx <= cx + 3) & (np.abs(yy - cy) <= ((cx + 3) - xx) * 0.8) & (xx >= cx - 2)
    elif direction == "u":
        tri = (yy >= cy - 3) & (np.abs(xx - cx) <= (yy - (cy - 3)) * 0.8) & (yy <= cy + 2)
    else:
        tri = (yy <= cy + 3) & (np.abs(xx - cx) <= ((cy + 3) - yy) * 0.8) & (yy >= cy - 2)
    img[tri] = c["bronze_dark"]
    return img


def bmp24(path, arr):
    Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8), "RGB").save(path, "BMP")


def click_wav(path):
    rate = 22050
    n = int(rate * 0.045)
    t = np.arange(n) / rate
    env = np.exp(-t * 140)
    sig = (np.sin(2 * math.pi * 1800 * t) * 0.6 + np.sin(2 * math.pi * 620 * t) * 0.4) * env
    sig += RNG.normal(0, 0.08, n) * np.exp(-t * 400)
    data = (np.clip(sig, -1, 1) * 20000).astype("<i2").tobytes()
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(data)


def write_cursor(path, rows, hotspot):
    """A 32 x 32 monochrome cursor (.cur) from a 16 x 16 drawing."""
    size = 32
    xor = np.zeros((size, size), np.uint8)
    andm = np.ones((size, size), np.uint8)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "X":
                andm[y, x], xor[y, x] = 0, 0
            elif ch == "W":
                andm[y, x], xor[y, x] = 0, 1
    def pack(bits):
        out = b""
        for y in range(size - 1, -1, -1):
            out += np.packbits(bits[y]).tobytes()
        return out
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    body = header + palette + pack(xor) + pack(andm)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hotspot[0], hotspot[1], len(body), 22)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 2, 1) + entry + body)


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    cfg = json.load(open(os.path.join(src, "skin.json"), encoding="utf-8"))
    c = {k: tuple(v) for k, v in cfg["colors"].items()}
    arts = load_pixel_art(os.path.join(src, "pixelart.txt"))
    table = {
        "o": c["bronze_dark"], "D": c["bronze"], "d": tuple(int(v * 0.8) for v in c["bronze"]),
        "h": c["gold"], "p": c["parchment"], "g": (40, 96, 28), "G": c["bar"],
        "W": (255, 255, 255), "X": (0, 0, 0),
    }
    table["G"] = (200, 40, 30)

    main_img, mask = draw_main(c, cfg["main"], arts, table)
    bmp24(os.path.join(out, "back129.bmp"), main_img)
    data, count = region_data(mask)
    open(os.path.join(out, "region207.bin"), "wb").write(data)
    bmp24(os.path.join(out, "back184.bmp"), draw_small(c, cfg["small"], arts, table))
    draw_license(c, cfg["license"]).save(os.path.join(out, "license195.bmp"), "BMP")
    bmp24(os.path.join(out, "progress189.bmp"), draw_progress(c, cfg["progress_piece"]))
    # Check boxes and radio buttons: checked (hover/pressed image) and unchecked.
    for name, art in (("check144", "check_on"), ("check145", "check_off"), ("radio146", "radio_on"),
                      ("radio147", "radio_off")):
        bmp24(os.path.join(out, name + ".bmp"), art_image(arts[art], table, c["key"]))

    # Skinned list header and scroll bars.
    hb = grad_bar(12, 1, c["gold_light"], c["bronze"])
    bmp24(os.path.join(out, "hdr130.bmp"), hb)
    left = hb.repeat(2, 1).copy()
    left[:, 0] = c["bronze_dark"]
    left[:, 1] = c["gold_light"]
    right = hb.repeat(2, 1).copy()
    right[:, 0] = c["bronze"]
    right[:, 1] = c["bronze_dark"]
    bmp24(os.path.join(out, "hdr223.bmp"), left)
    bmp24(os.path.join(out, "hdr191.bmp"), right)
    chan_h = grad_bar(12, 1, tuple(v * 0.6 for v in c["scroll_back_h"]), c["scroll_back_h"])
    chan_v = np.transpose(grad_bar(12, 1, tuple(v * 0.6 for v in c["scroll_back_v"]), c["scroll_back_v"]), (1, 0, 2))
    bmp24(os.path.join(out, "hsb140.bmp"), arrow(26, 12, "l", c, c["scroll_back_h"]))
    bmp24(os.path.join(out, "hsb139.bmp"), chan_h)
    bmp24(os.path.join(out, "hsb138.bmp"), arrow(26, 12, "r", c, c["scroll_back_h"]))
    thumb_h = grad_bar(12, 26, c["gold_light"], c["gold"])
    bevel(thumb_h, 0, 0, 26, 12, (255, 245, 210), c["bronze_dark"], 1)
    thumb_h[3:9, 9:10] = c["bronze"]
    thumb_h[3:9, 12:13] = c["bronze"]
    thumb_h[3:9, 15:16] = c["bronze"]
    bmp24(os.path.join(out, "hsb193.bmp"), thumb_h)
    cap = np.zeros((11, 12, 3), np.float32) + np.array(c["bronze"], np.float32)
    bevel(cap, 0, 0, 12, 11, c["gold_light"], c["bronze_dark"], 1)
    bmp24(os.path.join(out, "vsb226.bmp"), cap)
    bmp24(os.path.join(out, "vsb142.bmp"), arrow(12, 26, "u", c, c["scroll_back_v"]))
    bmp24(os.path.join(out, "vsb143.bmp"), chan_v)
    bmp24(os.path.join(out, "vsb225.bmp"), arrow(12, 26, "d", c, c["scroll_back_v"]))
    corner = np.zeros((11, 11, 3), np.float32) + np.array(c["bronze_dark"], np.float32)
    corner[1:-1, 1:-1] = c["bronze"]
    bmp24(os.path.join(out, "vsb224.bmp"), corner)
    bmp24(os.path.join(out, "vsb192.bmp"), np.transpose(thumb_h, (1, 0, 2)))

    click_wav(os.path.join(out, "click147.wav"))
    # Program icon: the crest gem on a bronze disc, at 32 and 16 pixels.
    ic = np.zeros((64, 64, 4), np.uint8)
    yy, xx = np.mgrid[0:64, 0:64]
    r = np.sqrt((xx - 31.5) ** 2 + (yy - 31.5) ** 2)
    disc = r < 30
    t = np.clip(1 - r / 30, 0, 1)[..., None]
    ic[..., :3] = (np.array(c["gold_light"]) * t + np.array(c["bronze_dark"]) * (1 - t)).astype(np.uint8)
    ic[..., 3] = disc * 255
    gem_r = r < 13
    ic[gem_r, :3] = (200, 40, 30)
    ic[(r < 6) & (xx < 30) & (yy < 30), :3] = (255, 200, 190)
    ic[(r >= 28) & disc, :3] = c["bronze_dark"]
    Image.fromarray(ic, "RGBA").save(os.path.join(out, "icon128.ico"), sizes=[(32, 32), (16, 16)])
    write_cursor(os.path.join(out, "hand131.cur"), arts["hand"], (5, 0))
    print(f"skin written to {out}: region of {count} rectangles")


if __name__ == "__main__":
    main()
