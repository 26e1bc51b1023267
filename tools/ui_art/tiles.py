"""Picture-menu category icons and games-hub icons: one subject on a tile.

A tile is a rounded square on a darker lip. Its navy outline is drawn last, so
a subject may run to the tile's edge (waves, a road) and still end cleanly.
"""

from contextlib import contextmanager

from .props import crayon, paintbrush
from .svg import (NAVY, WHITE, Path, Svg, darker, heart_d, lighter, num, polar, rounded_poly_d, rrect_d,
                  smooth_closed_d, smooth_open_d, sparkle_d, star_d)

SIZE = 360
OUT = 11
TX, TY, TW, TR = 16.0, 12.0, 328.0, 64.0   # the tile face

RED = "#f25c54"
ORANGE = "#ff9f1c"
YELLOW = "#ffd23f"
GREEN = "#38c172"
BLUE = "#3a86ff"
PURPLE = "#9b5de5"
PINK = "#ff7eb6"


def _down_to_floor(p):
    """Closes a path whose top runs left to right across the tile along the
    face's rounded bottom, so the shape ends exactly at the tile's edge."""
    x0, x1, y1 = TX, TX + TW, TY + TW
    p.L((x1, y1 - TR)).arc(x1 - TR, y1 - TR, TR, 0, 90).L((x0 + TR, y1)).arc(x0 + TR, y1 - TR, TR, 90, 180)
    return p.Z().d()


def _wave_top(y, amp, waves=4):
    p = Path().M((TX, y))
    step = TW / waves
    for i in range(waves):
        x0 = TX + i * step
        p.Q((x0 + step / 4, y - amp), (x0 + step / 2, y)).Q((x0 + step * 3 / 4, y + amp), (x0 + step, y))
    return p


@contextmanager
def tile(out, name, color, dots=True):
    s = Svg(SIZE, SIZE)
    face = rrect_d(TX, TY, TW, TW, TR)
    s.rect(TX, TY + 8, TW, TW, TR, fill=darker(color, 0.25), stroke=NAVY, sw=OUT)
    s.path(face, fill=color)
    if dots:
        for x, y, r in ((62, 70, 14), (300, 64, 10), (306, 300, 14), (56, 290, 9), (290, 180, 7), (70, 186, 7)):
            s.circle(x, y, r, fill=WHITE, opacity=0.22)
    s.path(Path().M((TX + 56, TY + 22)).L((TX + 150, TY + 22)).d(), stroke=WHITE, sw=10, cap="round",
           opacity=0.5)
    yield s
    s.path(face, stroke=NAVY, sw=OUT, join="round")
    out[name] = s


def _shine(s, d, sw=9, opacity=0.6):
    s.path(d, stroke=WHITE, sw=sw, cap="round", join="round", opacity=opacity)


def _ground_shadow(s, cx, cy, rx, ry=14):
    s.ellipse(cx, cy, rx, ry, fill=NAVY, opacity=0.14)


# ---------------------------------------------------------------- categories

def _lion(s):
    cx, cy = 180.0, 182.0
    mane = [polar(cx, cy, 122 if i % 2 == 0 else 104, -90 + i * 20) for i in range(18)]
    s.path(smooth_closed_d(mane), fill=ORANGE, stroke=NAVY, sw=OUT, join="round")
    inner = [polar(cx, cy, 100 if i % 2 == 0 else 90, -80 + i * 20) for i in range(18)]
    s.path(smooth_closed_d(inner), fill=darker(ORANGE, 0.12))
    for side in (-1, 1):
        ex, ey = cx + side * 58, cy - 58
        s.circle(ex, ey, 25, fill="#ffd166", stroke=NAVY, sw=OUT - 2)
        s.circle(ex, ey, 12, fill="#ff9fb2")
    s.circle(cx, cy + 4, 76, fill="#ffd166", stroke=NAVY, sw=OUT)
    _shine(s, Path().arc(cx, cy + 4, 60, 200, 245, move=True).d(), sw=10, opacity=0.55)
    # eyes, cheeks, muzzle
    for side in (-1, 1):
        s.ellipse(cx + side * 28, cy - 12, 10, 13, fill=NAVY)
        s.circle(cx + side * 28 - 3, cy - 17, 4, fill=WHITE)
        s.ellipse(cx + side * 50, cy + 22, 13, 9, fill="#ff7f9a", opacity=0.6)
    s.ellipse(cx - 17, cy + 32, 22, 18, fill="#fff1c9")
    s.ellipse(cx + 17, cy + 32, 22, 18, fill="#fff1c9")
    s.path(rounded_poly_d([(cx - 15, cy + 12), (cx + 15, cy + 12), (cx, cy + 28)], 5), fill="#c2456b",
           stroke=NAVY, sw=5, join="round")
    mouth = Path().M((cx - 24, cy + 40)).Q((cx - 12, cy + 54), (cx, cy + 40)).Q((cx + 12, cy + 54),
                                                                                   (cx + 24, cy + 40))
    s.path(Path().M((cx, cy + 28)).L((cx, cy + 40)).d(), stroke=NAVY, sw=6, cap="round")
    s.path(mouth.d(), stroke=NAVY, sw=6, cap="round", join="round")
    for side in (-1, 1):
        for dy in (28, 40):
            s.circle(cx + side * 30, cy + dy, 2.6, fill=NAVY)


def _bottle(s):
    with s.group("translate(180 186) rotate(-14)"):
        # teat, collar, glass and milk
        teat = Path().M((-30, -84)).C((-30, -108), (-18, -112), (-14, -128)).C((-10, -146), (10, -146),
                                                                               (14, -128))
        teat.C((18, -112), (30, -108), (30, -84)).Z()
        s.path(teat.d(), fill="#ffc971", stroke=NAVY, sw=OUT, join="round")
        _shine(s, Path().M((-4, -134)).Q((-10, -124), (-16, -110)).d(), sw=6)
        s.path(rrect_d(-58, -90, 116, 40, 14), fill="#4cc9f0", stroke=NAVY, sw=OUT, join="round")
        _shine(s, Path().M((-42, -78)).L((30, -78)).d(), sw=6, opacity=0.55)
        glass = rrect_d(-54, -52, 108, 186, 34)
        s.path(glass, fill="#d9f1ff")
        s.path(Path().M((-54, 0)).Q((-27, -10), (0, 0)).Q((27, 10), (54, 0)).L((54, 100))
               .arc(20, 100, 34, 0, 90).L((-20, 134)).arc(-20, 100, 34, 90, 180).Z().d(), fill=WHITE)
        s.path(glass, stroke=NAVY, sw=OUT, join="round")
        for y in (-24, 12, 48, 84):
            s.line((20, y), (38, y), stroke=NAVY, sw=6, cap="round")
        s.path(heart_d(-12, 62, 22), fill=PINK, stroke=NAVY, sw=6, join="round")
        _shine(s, Path().M((-38, -30)).L((-38, 40)).d(), sw=9, opacity=0.8)


def _toys(s):
    # two stacked blocks
    blocks = [((196, 196, 104), RED, "star"), ((214, 92, 104), YELLOW, "heart")]
    _ground_shadow(s, 200, 304, 120, 12)
    for (x, y, w), col, mark in blocks:
        s.path(rrect_d(x, y, w, w, 18), fill=col, stroke=NAVY, sw=OUT, join="round")
        s.path(rrect_d(x + 14, y + 14, w - 28, w - 28, 10), fill=lighter(col, 0.3), stroke=darker(col, 0.15),
               sw=5)
        if mark == "star":
            s.path(star_d(x + w / 2, y + w / 2 + 2, 30, 14, round_r=3), fill=WHITE, stroke=NAVY, sw=5,
                   join="round")
        else:
            s.path(heart_d(x + w / 2, y + w / 2, 24), fill=WHITE, stroke=NAVY, sw=5, join="round")
        _shine(s, Path().M((x + 16, y + 10)).L((x + 50, y + 10)).d(), sw=6, opacity=0.7)
    # beach ball in front
    cx, cy, r = 120.0, 232.0, 72.0
    s.circle(cx, cy, r, fill=WHITE)
    for a0, col in ((-150, RED), (-30, BLUE), (90, GREEN)):
        seg = (Path().M((cx, cy)).L(polar(cx, cy, r, a0))
               .arc(cx, cy, r, a0, a0 + 60).Z().d())
        s.path(seg, fill=col)
    s.circle(cx, cy, 14, fill=YELLOW, stroke=NAVY, sw=5)
    s.circle(cx, cy, r, stroke=NAVY, sw=OUT)
    _shine(s, Path().arc(cx, cy, r - 16, 200, 250, move=True).d(), sw=10, opacity=0.7)


def _stroke_letters(s, strokes, palette, sw=26, ring=8):
    """Thick round letters: a navy rim, the colour, then a thin shine."""
    for (d, _), col in zip(strokes, palette):
        s.path(d, stroke=NAVY, sw=sw + 2 * ring, cap="round", join="round")
    for (d, shine_d), col in zip(strokes, palette):
        s.path(d, stroke=col, sw=sw, cap="round", join="round")
        if shine_d:
            _shine(s, shine_d, sw=6, opacity=0.7)


def _abc(s):
    h = 56.0
    ax, ay = 82.0, 170.0
    bx, by = 172.0, 196.0
    qx, qy = 272.0, 166.0
    a = (Path().M((ax - 34, ay + h)).L((ax, ay - h), (ax + 34, ay + h)).M((ax - 18, ay + 18))
         .L((ax + 18, ay + 18)).d(), Path().M((ax - 14, ay - 10)).L((ax - 4, ay - 38)).d())
    b = (Path().M((bx - 24, by + 2)).L((bx - 24, by - h), (bx + 2, by - h))
         .arc(bx + 2, by - h / 2 + 1, h / 2 - 1, -90, 90)
         .L((bx - 24, by + 2)).L((bx + 6, by + 2)).arc(bx + 6, by + h / 2 + 1, h / 2 - 1, -90, 90)
         .L((bx - 24, by + h)).Z().d(), Path().M((bx - 24, by - 30)).L((bx - 24, by - 14)).d())
    c = (Path().arc(qx, qy, 42, -40, -320, ry=h, move=True).d(),
         Path().arc(qx, qy, 42, -150, -190, ry=h, move=True).d())
    _stroke_letters(s, [a, b, c], [RED, GREEN, BLUE])


def _one_two_three(s):
    h = 56.0
    ox, oy = 84.0, 196.0
    tx, ty = 178.0, 166.0
    hx, hy = 276.0, 196.0
    one = (Path().M((ox - 24, oy - h + 24)).L((ox + 2, oy - h), (ox + 2, oy + h)).M((ox - 22, oy + h))
           .L((ox + 26, oy + h)).d(), Path().M((ox + 2, oy - 24)).L((ox + 2, oy + 10)).d())
    two = (Path().arc(tx, ty - 22, 32, 200, 355, move=True)
           .C((tx + 32, ty + 6), (tx - 10, ty + 26), (tx - 32, ty + h)).L((tx + 36, ty + h)).d(),
           Path().arc(tx, ty - 22, 32, 215, 250, move=True).d())
    three = (Path().arc(hx, hy - 28, 27, 200, 450, move=True).L((hx - 4, hy - 1))
             .M((hx, hy - 1)).arc(hx, hy + 26, 29, 270, 520).d(),
             Path().arc(hx, hy - 28, 27, 215, 250, move=True).d())
    _stroke_letters(s, [one, two, three], [ORANGE, PURPLE, PINK])


def _fish_in_waves(s):
    # back wave
    s.path(_down_to_floor(_wave_top(226, 24)), fill="#2f7fe0")
    # the fish, jumping
    with s.group("translate(176 156) rotate(-12)"):
        tail = rounded_poly_d([(-62, 0), (-118, -42), (-108, 0), (-118, 42)], [6, 10, 6, 10])
        s.path(tail, fill="#ff7a3d", stroke=NAVY, sw=OUT, join="round")
        s.path(Path().M((-30, -52)).Q((0, -96), (34, -50)).Z().d(), fill="#ff7a3d", stroke=NAVY, sw=OUT,
               join="round")
        body = Path().M((-76, 0)).C((-50, -62), (40, -74), (92, -10)).C((98, -2), (98, 4), (92, 12))
        body.C((40, 74), (-50, 62), (-76, 0)).Z()
        s.path(body.d(), fill=ORANGE, stroke=NAVY, sw=OUT, join="round")
        for x in (-34, -6):
            s.path(Path().arc(x, 0, 22, -60, 60, move=True).d(), stroke=darker(ORANGE, 0.2), sw=6, cap="round")
        s.path(Path().M((-2, 30)).Q((14, 48), (30, 28)).d(), fill="#ff7a3d", stroke=NAVY, sw=6, join="round")
        s.circle(50, -14, 15, fill=WHITE, stroke=NAVY, sw=6)
        s.circle(54, -14, 8, fill=NAVY)
        s.circle(51, -18, 3, fill=WHITE)
        s.path(Path().M((66, 18)).Q((76, 26), (86, 16)).d(), stroke=NAVY, sw=6, cap="round")
        _shine(s, Path().M((-40, -34)).Q((-6, -50), (30, -44)).d(), sw=8, opacity=0.6)
    for x, y, r in ((290, 80, 14), (268, 50, 9), (304, 40, 6)):
        s.circle(x, y, r, fill=lighter("#6ec3f4", 0.5), stroke=NAVY, sw=5)
        s.circle(x - r * 0.35, y - r * 0.35, r * 0.25, fill=WHITE)
    # front wave with foam
    s.path(_down_to_floor(_wave_top(266, 22)), fill="#4ba3f5")
    s.path(_wave_top(266, 22).d(), stroke=NAVY, sw=OUT - 2, join="round")
    s.path(Path().M((70, 300)).Q((100, 290), (130, 300)).d(), stroke=WHITE, sw=8, cap="round", opacity=0.7)
    s.path(Path().M((220, 310)).Q((250, 300), (280, 310)).d(), stroke=WHITE, sw=8, cap="round", opacity=0.7)


def _car(s):
    # road
    s.path(_down_to_floor(Path().M((TX, 268)).L((TX + TW, 268))), fill="#8e9ab5")
    s.path(Path().M((TX, 268)).L((TX + TW, 268)).d(), stroke=NAVY, sw=8)
    for x in (72, 148, 224, 300):
        s.line((x - 20, 306), (x + 20, 306), stroke=WHITE, sw=10, cap="round")
    # motion puffs
    for x, y, r in ((44, 206, 12), (30, 180, 8)):
        s.circle(x, y, r, fill=WHITE, stroke=NAVY, sw=5)
    # body and cabin
    cabin = rounded_poly_d([(106, 166), (132, 100), (236, 100), (272, 166)], [4, 20, 20, 4])
    s.path(cabin, fill=RED, stroke=NAVY, sw=OUT, join="round")
    s.path(rounded_poly_d([(132, 160), (148, 116), (180, 116), (180, 160)], [2, 10, 6, 2]), fill="#bfe9ff",
           stroke=NAVY, sw=6, join="round")
    s.path(rounded_poly_d([(196, 160), (196, 116), (226, 116), (250, 160)], [2, 6, 10, 2]), fill="#bfe9ff",
           stroke=NAVY, sw=6, join="round")
    _shine(s, Path().M((150, 150)).L((160, 126)).d(), sw=6, opacity=0.8)
    body = rrect_d(58, 160, 262, 86, 34)
    s.path(body, fill=RED, stroke=NAVY, sw=OUT, join="round")
    _shine(s, Path().M((86, 178)).L((210, 178)).d(), sw=9, opacity=0.55)
    s.line((190, 190), (208, 190), stroke=NAVY, sw=6, cap="round")
    s.path(rrect_d(296, 186, 22, 22, 8), fill=YELLOW, stroke=NAVY, sw=6)
    s.path(rrect_d(56, 190, 18, 18, 6), fill="#ffb3a8", stroke=NAVY, sw=6)
    for x in (116, 262):
        s.circle(x, 250, 34, fill=NAVY)
        s.circle(x, 250, 15, fill="#dfe6f0")


def _apple(s):
    cx, cy = 180.0, 196.0
    apple = Path().M((cx, cy - 80)).C((cx + 36, cy - 112), (cx + 118, cy - 96), (cx + 112, cy - 10))
    apple.C((cx + 108, cy + 66), (cx + 56, cy + 118), (cx + 20, cy + 102))
    apple.C((cx + 8, cy + 96), (cx - 8, cy + 96), (cx - 20, cy + 102))
    apple.C((cx - 56, cy + 118), (cx - 108, cy + 66), (cx - 112, cy - 10))
    apple.C((cx - 118, cy - 96), (cx - 36, cy - 112), (cx, cy - 80)).Z()
    _ground_shadow(s, cx, cy + 118, 96, 12)
    s.path(Path().M((cx - 2, cy - 78)).Q((cx - 4, cy - 110), (cx + 14, cy - 134)).d(), stroke=NAVY, sw=22,
           cap="round")
    s.path(Path().M((cx - 2, cy - 78)).Q((cx - 4, cy - 110), (cx + 14, cy - 134)).d(), stroke="#9c6644",
           sw=10, cap="round")
    leaf = Path().M((cx + 10, cy - 104)).C((cx + 30, cy - 150), (cx + 80, cy - 150), (cx + 96, cy - 132))
    leaf.C((cx + 80, cy - 96), (cx + 36, cy - 92), (cx + 10, cy - 104)).Z()
    s.path(leaf.d(), fill=GREEN, stroke=NAVY, sw=OUT - 1, join="round")
    s.path(Path().M((cx + 24, cy - 108)).Q((cx + 56, cy - 126), (cx + 84, cy - 130)).d(),
           stroke=darker(GREEN, 0.25), sw=5, cap="round")
    s.path(apple.d(), fill=RED, stroke=NAVY, sw=OUT, join="round")
    s.path(smooth_closed_d([(cx + 92, cy - 30), (cx + 88, cy + 40), (cx + 40, cy + 96), (cx + 64, cy + 40)]),
           fill=darker(RED, 0.15))
    _shine(s, Path().M((cx - 72, cy - 24)).Q((cx - 70, cy - 62), (cx - 40, cy - 74)).d(), sw=14, opacity=0.7)
    s.circle(cx - 78, cy + 6, 7, fill=WHITE, opacity=0.7)


def _monster(s):
    cx = 180.0
    green = "#7bd66b"
    _ground_shadow(s, cx, 318, 110, 12)
    # horns
    for side in (-1, 1):
        horn = rounded_poly_d([(cx + side * 46, 108), (cx + side * 70, 40), (cx + side * 86, 112)], [4, 10, 4])
        s.path(horn, fill=YELLOW, stroke=NAVY, sw=OUT - 1, join="round")
    # feet and arms
    for side in (-1, 1):
        s.ellipse(cx + side * 52, 304, 32, 18, fill=darker(green, 0.15), stroke=NAVY, sw=OUT - 1)
        arm = Path().M((cx + side * 100, 196)).Q((cx + side * 140, 178), (cx + side * 140, 140)).d()
        s.path(arm, stroke=NAVY, sw=34, cap="round")
        s.path(arm, stroke=green, sw=16, cap="round")
    body = smooth_closed_d([(cx, 84), (cx + 80, 104), (cx + 114, 190), (cx + 104, 270), (cx + 50, 302),
                            (cx - 50, 302), (cx - 104, 270), (cx - 114, 190), (cx - 80, 104)])
    s.path(body, fill=green, stroke=NAVY, sw=OUT, join="round")
    for x, y, r in ((cx - 70, 240, 11), (cx + 76, 220, 8), (cx + 60, 262, 6), (cx - 56, 140, 7)):
        s.circle(x, y, r, fill=darker(green, 0.18))
    _shine(s, Path().M((cx - 86, 170)).Q((cx - 80, 128), (cx - 50, 110)).d(), sw=12, opacity=0.55)
    # one big eye
    s.circle(cx, 166, 44, fill=WHITE, stroke=NAVY, sw=OUT - 1)
    s.circle(cx + 6, 172, 22, fill="#6a4c93")
    s.circle(cx + 8, 174, 11, fill=NAVY)
    s.circle(cx - 2, 162, 7, fill=WHITE)
    # grin with two teeth
    mouth = Path().M((cx - 56, 228)).Q((cx, 300), (cx + 56, 228)).Q((cx, 248), (cx - 56, 228)).Z().d()
    s.path(mouth, fill="#8a2a4a", stroke=NAVY, sw=OUT - 2, join="round")
    for x in (cx - 22, cx + 10):
        s.path(rounded_poly_d([(x, 238), (x + 14, 239), (x + 7, 256)], 2), fill=WHITE, stroke=NAVY, sw=4,
               join="round")
    s.ellipse(cx, 262, 16, 8, fill="#ff7f9a")


def _blank_page_and_crayon(s):
    with s.group("translate(170 170) rotate(-8)"):
        page = rounded_poly_d([(-104, -122), (50, -122), (96, -76), (96, 118), (-104, 118)], [14, 4, 4, 14, 14])
        with s.group("translate(8 8)"):
            s.path(page, fill=NAVY, opacity=0.15)
        s.path(page, fill=WHITE, stroke=NAVY, sw=OUT, join="round")
        s.path(rounded_poly_d([(50, -122), (50, -76), (96, -76)], [2, 8, 2]), fill="#dfe6f0", stroke=NAVY,
               sw=7, join="round")
    crayon(s, "translate(236 232) rotate(50)", BLUE)
    s.path(sparkle_d(86, 96, 22), fill=YELLOW, stroke=NAVY, sw=6, join="round")


# ---------------------------------------------------------------- games hub

def _crayons_and_paper(s):
    with s.group("translate(150 160) rotate(-10)"):
        s.path(rrect_d(-92, -104, 190, 220, 14), fill=NAVY, opacity=0.15)
        s.path(rrect_d(-100, -112, 190, 220, 14), fill=WHITE, stroke=NAVY, sw=OUT, join="round")
        # a sun and a squiggle drawn on it
        s.circle(-36, -50, 24, fill=YELLOW, stroke=ORANGE, sw=6)
        for i in range(8):
            a = i * 45
            s.path(Path().M(polar(-36, -50, 34, a)).L(polar(-36, -50, 46, a)).d(), stroke=ORANGE, sw=6,
                   cap="round")
        s.path(smooth_open_d([(-70, 50), (-40, 20), (-10, 56), (20, 22), (50, 56), (66, 30)]), stroke=PURPLE,
               sw=10, cap="round", join="round")
        s.path(Path().M((26, -70)).Q((44, -88), (62, -70)).d(), stroke=GREEN, sw=8, cap="round")
    crayon(s, "translate(232 236) rotate(28)", RED, 0.78)
    crayon(s, "translate(272 218) rotate(12)", GREEN, 0.78)
    crayon(s, "translate(302 224) rotate(-6)", BLUE, 0.78)


def _bag(s, cx, cy, w, h, col):
    body = rounded_poly_d([(cx - w / 2, cy), (cx + w / 2, cy), (cx + w / 2 + 10, cy + h), (cx - w / 2 - 10, cy + h)],
                          [8, 8, 16, 16])
    handle = Path().M((cx - w / 4, cy + 4)).C((cx - w / 4, cy - h * 0.55), (cx + w / 4, cy - h * 0.55),
                                               (cx + w / 4, cy + 4)).d()
    s.path(handle, stroke=NAVY, sw=22, cap="round")
    s.path(handle, stroke=darker(col, 0.1), sw=9, cap="round")
    s.path(body, fill=col, stroke=NAVY, sw=OUT, join="round")
    s.path(rrect_d(cx - w / 2 + 4, cy + 4, w - 8, 14, 6), fill=darker(col, 0.15))
    _shine(s, Path().M((cx - w / 2 + 4, cy + 34)).L((cx - w / 2 + 2, cy + h - 20)).d(), sw=9, opacity=0.55)
    s.circle(cx, cy + h * 0.58, w * 0.16, fill=lighter(col, 0.45), stroke=NAVY, sw=5)


def _three_bags(s):
    _ground_shadow(s, 180, 304, 150, 12)
    _bag(s, 86, 172, 96, 124, RED)
    _bag(s, 274, 172, 96, 124, BLUE)
    _bag(s, 180, 150, 108, 148, YELLOW)


def _puzzle_edge(p, a, b, kind):
    """Edge a->b of a piece: kind +1 knob out, -1 socket in, 0 straight."""
    if kind == 0:
        p.L(b)
        return
    dx, dy = b[0] - a[0], b[1] - a[1]
    nx, ny = dy, -dx   # outward for a clockwise piece on screen

    def at(u, v):
        v *= kind
        return (a[0] + dx * u + nx * v, a[1] + dy * u + ny * v)
    p.L(at(0.36, 0))
    p.C(at(0.43, 0), at(0.45, 0.07), at(0.41, 0.13))
    p.C(at(0.35, 0.23), at(0.42, 0.31), at(0.5, 0.31))
    p.C(at(0.58, 0.31), at(0.65, 0.23), at(0.59, 0.13))
    p.C(at(0.55, 0.07), at(0.57, 0), at(0.64, 0))
    p.L(b)


def _piece(s, transform, col, kinds, size=116):
    h = size / 2
    corners = [(-h, -h), (h, -h), (h, h), (-h, h)]
    p = Path().M(corners[0])
    for i in range(4):
        _puzzle_edge(p, corners[i], corners[(i + 1) % 4], kinds[i])
    d = p.Z().d()
    with s.group(transform):
        with s.group("translate(6 8)"):
            s.path(d, fill=NAVY, opacity=0.15)
        s.path(d, fill=col, stroke=NAVY, sw=OUT, join="round")
        _shine(s, Path().M((-h + 16, -h + 18)).L((-h + 16, -h + 48)).d(), sw=9, opacity=0.6)


def _puzzle(s):
    # kinds: top, right, bottom, left; the orange knob sits in the blue socket,
    # and the green piece is about to click in below the blue one
    _piece(s, "translate(114 128)", ORANGE, [1, 1, 0, 0], 112)
    _piece(s, "translate(226 128)", BLUE, [0, 1, -1, -1], 112)
    _piece(s, "translate(216 270) rotate(-10)", GREEN, [1, 1, 0, -1], 112)
    for x, y, r in ((86, 262, 22), (60, 312, 12)):
        s.path(sparkle_d(x, y, r), fill=YELLOW, stroke=NAVY, sw=6, join="round")


def _rainbow_brush(s):
    cx, cy = 164.0, 254.0
    colors = [RED, ORANGE, YELLOW, GREEN, BLUE]
    band = 18.0
    outer = 128.0
    end = -34.0
    mid = outer - 2 * band
    s.path(Path().arc(cx, cy, mid, 180, 360 + end, move=True).d(), stroke=NAVY, sw=band * 5 + 12)
    for i, col in enumerate(colors):
        s.path(Path().arc(cx, cy, outer - i * band, 180, 360 + end, move=True).d(), stroke=col, sw=band)
    _shine(s, Path().arc(cx, cy, outer, 200, 240, move=True).d(), sw=5, opacity=0.55)
    # a cloud where the rainbow starts
    cloud = smooth_closed_d([(34, 286), (46, 254), (78, 246), (104, 260), (128, 254), (148, 282),
                             (130, 304), (56, 306)])
    s.path(cloud, fill=WHITE, stroke=NAVY, sw=OUT - 1, join="round")
    # the brush still painting the end of the arc
    tip = polar(cx, cy, mid, 360 + end)
    paintbrush(s, f"translate({num(tip[0])} {num(tip[1])}) rotate(-50) scale(0.62) translate(0 36)", BLUE,
                PURPLE, 17, length=140)
    for x, y, r in ((290, 70, 24), (64, 100, 18)):
        s.path(sparkle_d(x, y, r), fill=YELLOW, stroke=NAVY, sw=6, join="round")


TILES = [
    ("cat_animales", "#8fd694", _lion),
    ("cat_bebes", "#ffb3c8", _bottle),
    ("cat_juguetes", "#8ecdf7", _toys),
    ("cat_letras", "#ffe17a", _abc),
    ("cat_numeros", "#9fe0c8", _one_two_three),
    ("cat_agua", "#8fd3ff", _fish_in_waves),
    ("cat_transportes", "#ffd37a", _car),
    ("cat_comidas", "#b7e58c", _apple),
    ("cat_monstruos", "#c8b6ff", _monster),
    ("cat_freemode", "#ffc08a", _blank_page_and_crayon),
    ("game_draw", "#ff9f8a", _crayons_and_paper),
    ("game_colors", "#d4e2ff", _three_bags),
    ("game_puzzle", "#b3f0e0", _puzzle),
    ("game_freecanvas", "#a8dcff", _rainbow_brush),
]


def pictures():
    out = {}
    for name, color, draw in TILES:
        with tile(out, name, color) as s:
            draw(s)
    return out
