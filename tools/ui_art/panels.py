"""Big pieces of chrome: the scene-change curtain, palette panel and marker,
the colour swatch pair, the gallery page card and the "more coloring" card.
"""

import math

from .props import paintbrush
from .svg import (NAVY, WHITE, Path, Svg, circle_d, darker, num, polar, rrect_d,
                  smooth_closed_d, sparkle_d)

YELLOW = "#ffd23f"
PAINTS = ["#f25c54", "#ff9f1c", "#ffd23f", "#38c172", "#3a86ff", "#9b5de5"]


# ---------------------------------------------------------------- curtain

CURTAIN_W, CURTAIN_H = 2400, 1400
FOLD_W = 200.0
HEM_Y = 1318.0   # where the folds meet; each fold bulges below it
BULGE = 58.0


def _fold_band(x0, a, b, top):
    """The part of fold x0 between x=a and x=b, from top down to the hem curve."""
    xc = x0 + FOLD_W / 2
    rx = FOLD_W / 2
    ta = math.degrees(math.acos(max(-1.0, min(1.0, (a - xc) / rx))))
    tb = math.degrees(math.acos(max(-1.0, min(1.0, (b - xc) / rx))))
    p = Path().M((a, top)).L((b, top))
    p.arc(xc, HEM_Y, rx, tb, ta, ry=BULGE)
    return p.Z().d()


def _hem_d(shift=0.0):
    """The wavy bottom edge, left to right, as an open path."""
    p = Path().M((0, HEM_Y - shift))
    folds = int(CURTAIN_W / FOLD_W)
    for i in range(folds):
        xc = i * FOLD_W + FOLD_W / 2
        p.arc(xc, HEM_Y - shift, FOLD_W / 2, 180, 0, ry=BULGE)
    return p


def curtain():
    s = Svg(CURTAIN_W, CURTAIN_H)
    red = "#ef3b55"
    light = "#ff6b7f"
    shine = "#ff96a4"
    deep = "#c21f42"
    folds = int(CURTAIN_W / FOLD_W)
    # the cloth down to the wavy hem
    cloth = _hem_d().L((CURTAIN_W, 0), (0, 0)).Z().d()
    s.path(cloth, fill=red)
    for i in range(folds):
        x0 = i * FOLD_W
        s.path(_fold_band(x0, x0 + 34, x0 + 96, 0), fill=light)
        s.path(_fold_band(x0, x0 + 50, x0 + 72, 0), fill=shine)
        s.path(_fold_band(x0, x0 + 150, x0 + FOLD_W, 0), fill=deep)
        s.path(_fold_band(x0, x0 + 184, x0 + FOLD_W, 0), fill=darker(deep, 0.18))
    # golden hem band following the waves
    for i in range(folds):
        x0 = i * FOLD_W
        xc = x0 + FOLD_W / 2
        band = (Path().M((x0, HEM_Y)).arc(xc, HEM_Y, FOLD_W / 2, 180, 0, ry=BULGE)
                .L((x0 + FOLD_W, HEM_Y - 44)).arc(xc, HEM_Y - 44, FOLD_W / 2, 0, 180, ry=BULGE).Z().d())
        s.path(band, fill=YELLOW)
        s.path(Path().arc(xc, HEM_Y - 30, FOLD_W / 2 - 24, 150, 110, ry=BULGE - 14, move=True).d(),
               stroke=WHITE, sw=8, cap="round", opacity=0.6)
    s.path(_hem_d(44).d(), stroke=NAVY, sw=8, join="round", cap="round", opacity=0.35)
    s.path(_hem_d().d(), stroke=NAVY, sw=12, join="round", cap="round")
    # valance: golden swags along the top with pompoms between them
    swag_w = 400.0
    swags = int(CURTAIN_W / swag_w)
    top = Path().M((0, 0)).L((CURTAIN_W, 0)).L((CURTAIN_W, 150))
    for i in range(swags - 1, -1, -1):
        xc = i * swag_w + swag_w / 2
        top.arc(xc, 150, swag_w / 2, 0, 180, ry=90)
    s.path(top.Z().d(), fill="#ffb703")
    for i in range(swags):
        xc = i * swag_w + swag_w / 2
        inner = (Path().M((xc - swag_w / 2, 150)).arc(xc, 150, swag_w / 2, 180, 0, ry=90)
                 .L((xc + swag_w / 2, 110)).arc(xc, 110, swag_w / 2 - 20, 0, 180, ry=70).Z().d())
        s.path(inner, fill=YELLOW)
        s.path(Path().arc(xc, 118, swag_w / 2 - 60, 150, 100, ry=60, move=True).d(), stroke=WHITE, sw=10,
               cap="round", opacity=0.7)
        s.path(Path().arc(xc, 150, swag_w / 2, 180, 0, ry=90, move=True).d(), stroke=NAVY, sw=12,
               cap="round")
    s.rect(-10, -10, CURTAIN_W + 20, 70, 0, fill="#ff9f1c", stroke=NAVY, sw=12)
    s.rect(0, 18, CURTAIN_W, 12, 0, fill=WHITE, opacity=0.35)
    for i in range(swags + 1):
        x = i * swag_w
        s.path(Path().M((x, 140)).L((x, 186)).d(), stroke=NAVY, sw=20, cap="round")
        s.path(Path().M((x, 140)).L((x, 186)).d(), stroke="#ff9f1c", sw=8, cap="round")
        s.circle(x, 206, 28, fill="#ff9f1c", stroke=NAVY, sw=10)
        s.circle(x - 9, 196, 8, fill=WHITE, opacity=0.6)
    return s


# The curtain is drawn from three bands of the drape: the valance, one row band of the folds
# (the same down to the hem, stretched over it) and the hem. A third of the drape's pixels.
CURTAIN_BANDS = {"curtain_top": (0, 264), "curtain_body": (600, 8), "curtain_hem": (1256, 144)}


def curtain_band(top, height):
    whole = curtain()
    s = Svg(CURTAIN_W, height)
    s.lines.append(f'<g transform="translate(0 {num(-top)})">')
    s.lines += ["  " + line for line in whole.lines]
    s.lines.append("</g>")
    return s


# ---------------------------------------------------------------- palette column

def palette_frame():
    s = Svg(260, 1100)
    with s.group("translate(0 6)"):
        s.rect(12, 12, 236, 1070, 64, stroke=NAVY, sw=10, opacity=0.1)
    s.rect(12, 12, 236, 1070, 64, fill=WHITE, fill_opacity=0.85, stroke="#b7c8e6", sw=8)
    s.rect(24, 24, 212, 1046, 54, stroke=WHITE, sw=4, opacity=0.9)
    return s


def palette_center():
    s = Svg(240, 240)
    ring = rrect_d(18, 18, 204, 204, 54)
    s.path(ring, stroke=NAVY, sw=30, join="round")
    s.path(ring, stroke="#ffc43d", sw=18, join="round")
    s.path(Path().M((60, 18)).L((130, 18)).d(), stroke=WHITE, sw=6, cap="round", opacity=0.75)
    s.path(Path().M((18, 64)).L((18, 92)).d(), stroke=WHITE, sw=6, cap="round", opacity=0.75)
    return s


# ---------------------------------------------------------------- swatch

def _blob_d():
    # a soft, slightly wobbly dab of paint
    pts = []
    for i in range(24):
        a = math.radians(i * 15)
        r = 62 + 3.2 * math.sin(3 * a + 0.6) + 1.8 * math.sin(5 * a + 2.0)
        pts.append(polar(80, 80, r, i * 15))
    return smooth_closed_d(pts)


def color_swatch():
    s = Svg(160, 160)
    s.path(_blob_d(), fill=WHITE)
    return s


def color_swatch_outline():
    s = Svg(160, 160)
    s.path(_blob_d(), stroke=NAVY, sw=6, join="round")
    return s


# ---------------------------------------------------------------- gallery card

def page_frame():
    s = Svg(820, 700)
    # the plain inside (at least 763x650, centred) must stay untouched white
    with s.group("translate(0 6)"):
        s.rect(13, 13, 794, 674, 33, fill=NAVY, opacity=0.14)
    s.rect(13, 13, 794, 674, 33, fill=WHITE, stroke="#9ec5ff", sw=10)
    s.rect(8, 8, 804, 684, 38, stroke="#7aa7ea", sw=2)
    return s


# ---------------------------------------------------------------- "more coloring" card

def coloring_app_button():
    s = Svg(820, 700)
    sky = "#bfe9ff"
    with s.group("translate(0 8)"):
        s.rect(14, 14, 792, 664, 64, fill=NAVY, opacity=0.16)
    s.rect(14, 14, 792, 664, 64, fill=sky, stroke=NAVY, sw=12)
    s.rect(40, 38, 740, 36, 18, fill=WHITE, opacity=0.35)
    # confetti
    for (x, y, r), col in zip(((96, 150, 12), (720, 130, 10), (110, 560, 10), (736, 560, 13), (560, 84, 8),
                               (180, 92, 8), (60, 360, 8), (764, 340, 9)), PAINTS + PAINTS):
        s.circle(x, y, r, fill=col, stroke=NAVY, sw=5)
    with s.group("translate(22 6)"):
        _palette_with_brushes(s, sky)
    # sparkles
    for x, y, r in ((112, 200, 34), (700, 520, 30), (380, 100, 24)):
        s.path(sparkle_d(x, y, r), fill=YELLOW, stroke=NAVY, sw=7, join="round")
    return s


def _palette_with_brushes(s, sky):
    # brushes standing behind the board
    paintbrush(s, "translate(640 128) rotate(28)", "#3a86ff", "#ff9f1c", 10)
    paintbrush(s, "translate(716 196) rotate(44)", "#f25c54", "#9b5de5", 10)
    # the palette board with its thumb hole
    board_pts = [(130, 340), (182, 246), (290, 190), (430, 182), (550, 224), (624, 310), (636, 420),
                 (588, 518), (480, 578), (350, 594), (246, 570), (222, 520), (246, 476), (210, 442),
                 (156, 450), (124, 408)]
    board = smooth_closed_d(board_pts)
    with s.group("translate(10 14)"):
        s.path(board, fill=NAVY, opacity=0.18)
    s.path(board, fill="#ffd9a0")
    s.path(smooth_closed_d([(262, 566), (380, 582), (490, 560), (586, 500), (520, 556), (380, 594)]),
           fill="#f0b871")
    s.path(Path().M((196, 280)).Q((260, 216), (360, 206)).d(), stroke=WHITE, sw=12, cap="round", opacity=0.6)
    s.path(board, stroke=NAVY, sw=12, join="round")
    s.ellipse(182, 390, 30, 24, fill=sky, stroke=NAVY, sw=10)
    # paint wells
    wells = [(262, 292), (382, 258), (502, 282), (566, 382), (494, 478), (370, 506)]
    for (x, y), col in zip(wells, PAINTS):
        s.path(circle_d(x, y, 42), fill=col, stroke=NAVY, sw=10)
        s.path(Path().arc(x, y, 28, 200, 260, move=True).d(), stroke=WHITE, sw=8, cap="round", opacity=0.7)
    s.path(sparkle_d(328, 396, 30), fill=WHITE, stroke=NAVY, sw=7, join="round")


def pictures():
    return {
        **{name: curtain_band(top, height) for name, (top, height) in CURTAIN_BANDS.items()},
        "palette_frame": palette_frame(),
        "palette_center": palette_center(),
        "color_swatch": color_swatch(),
        "color_swatch_outline": color_swatch_outline(),
        "page_frame": page_frame(),
        "coloring_app_button": coloring_app_button(),
    }


