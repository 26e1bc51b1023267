"""Drawing-screen tools: each is a body picture plus a white tip picture.

Tools are drawn upright around (0, 0) and turned to point up-right. The tip is
left empty in the body; the body only strokes the tip's outline, and the tip
file fills the same outline inset by a little less than half the stroke, so
the tinted tip tucks under the line whether it is drawn under or over the body.
Shine and shade over the tip live in the body at low opacity: seen when the tip
is drawn under, harmless when it is drawn over.
"""

import math

from .svg import (NAVY, WHITE, Path, Svg, darker, inset_convex, lerp, num, polar, rounded_poly_d,
                  rrect_d, sparkle_d)

SIZE = 220
OUT = 10                 # outline width
TIP_INSET = OUT / 2 - 2  # tip hides 2 px under the outline
SHINE = 0.55

CREAM = "#fff6df"
PAPER_SHADE = "#efdcb4"
STEEL = "#c9d3e6"
WOOD = "#f4b860"
PINK = "#ff8fab"


def _place(rotate=45.0, scale=1.0, cx=110.0, cy=110.0):
    return f"translate({num(cx)} {num(cy)}) rotate({num(rotate)}) scale({num(scale)})"


def _tip_poly(points, radii):
    """(outline d, tip d) for a convex rounded tip polygon."""
    inner = inset_convex(points, TIP_INSET)
    inner_r = [max(0.0, r - TIP_INSET) for r in radii]
    return rounded_poly_d(points, radii), rounded_poly_d(inner, inner_r)


def _pair(name, transform, draw_body, tip_d, tip_is_circle=None):
    body = Svg(SIZE, SIZE)
    with body.group(transform):
        draw_body(body)
    tip = Svg(SIZE, SIZE)
    with tip.group(transform):
        if tip_is_circle:
            cx, cy, r = tip_is_circle
            tip.circle(cx, cy, r, fill=WHITE)
        else:
            tip.path(tip_d, fill=WHITE)
    return {name: body, name + "_tip": tip}


def _tip_outline(s, d):
    s.path(d, stroke=NAVY, sw=OUT, join="round", cap="round")


# ---------------------------------------------------------------- crayon

def crayon():
    pts = [(-30, -46), (-30, -60), (-10, -98), (10, -98), (30, -60), (30, -46)]
    outline_d, tip_d = _tip_poly(pts, [0, 6, 9, 9, 6, 0])

    def body(s):
        _tip_outline(s, outline_d)
        # shine down the left of the cone, shade on the right
        s.path(Path().M((-20, -48)).L((-20, -58), (-6, -86), (-1, -84), (-11, -58), (-11, -48)).Z().d(),
               fill=WHITE, opacity=SHINE)
        s.path(Path().M((22, -44)).L((22, -58), (8, -88), (12, -90), (27, -58), (27, -44)).Z().d(),
               fill=NAVY, opacity=0.12)
        wrap = rounded_poly_d([(-34, -46), (34, -46), (34, 98), (-34, 98)], [4, 4, 16, 16])
        s.path(wrap, fill=CREAM)
        s.path(rounded_poly_d([(16, -46), (34, -46), (34, 98), (16, 98)], [0, 4, 16, 0]), fill=PAPER_SHADE)
        s.rect(-24, -40, 9, 128, 4.5, fill=WHITE, opacity=0.9)
        # wrapper bands and a friendly wave
        for y in (-28, 84):
            s.line((-34, y), (34, y), stroke=NAVY, sw=6)
        wave = Path().M((-22, 28))
        for i in range(4):
            x0 = -22 + i * 11
            wave.Q((x0 + 5.5, 28 + (-12 if i % 2 == 0 else 12)), (x0 + 11, 28))
        s.path(wave.d(), stroke=NAVY, sw=6, cap="round", join="round")
        s.path(wrap, stroke=NAVY, sw=OUT, join="round")

    return _pair("crayon", _place(scale=1.08, cx=116.5, cy=103.5), body, tip_d)


# ---------------------------------------------------------------- marker

def marker():
    pts = [(-16, -68), (-16, -82), (-7, -100), (7, -100), (16, -82), (16, -68)]
    outline_d, tip_d = _tip_poly(pts, [0, 7, 6, 6, 7, 0])

    def body(s):
        _tip_outline(s, outline_d)
        s.path(Path().M((-9, -66)).L((-9, -80), (-3, -93), (0, -92), (-3, -80), (-3, -66)).Z().d(),
               fill=WHITE, opacity=SHINE)
        collar = rounded_poly_d([(-32, -36), (-20, -68), (20, -68), (32, -36)], [0, 5, 5, 0])
        s.path(collar, fill=STEEL, stroke=NAVY, sw=OUT, join="round")
        s.path(Path().M((-20, -42)).L((-13, -62)).d(), stroke=WHITE, sw=6, cap="round", opacity=0.8)
        barrel = rounded_poly_d([(-34, -38), (34, -38), (34, 98), (-34, 98)], [6, 6, 22, 22])
        s.path(barrel, fill=WHITE)
        s.path(rounded_poly_d([(14, -38), (34, -38), (34, 98), (14, 98)], [0, 6, 22, 0]), fill="#dde4f0")
        s.rect(-24, -26, 9, 100, 4.5, fill="#eef3fb")
        # grip rings
        for y in (-18, -4):
            s.line((-34, y), (34, y), stroke=NAVY, sw=6)
        # clip
        s.path(rrect_d(-10, 16, 20, 62, 10), fill=STEEL, stroke=NAVY, sw=6, join="round")
        s.path(barrel, stroke=NAVY, sw=OUT, join="round")

    return _pair("marker", _place(scale=1.08, cx=115.5, cy=104.5), body, tip_d)


# ---------------------------------------------------------------- chalk

def chalk():
    pts = [(-28, -16), (-28, -70), (-16, -94), (6, -102), (22, -96), (28, -84), (28, -16)]
    outline_d, tip_d = _tip_poly(pts, [0, 10, 16, 14, 10, 8, 0])

    def body(s):
        _tip_outline(s, outline_d)
        s.path(Path().M((-18, -16)).L((-18, -70)).Q((-16, -82), (-8, -88)).L((-8, -16)).Z().d(),
               fill=WHITE, opacity=SHINE)
        s.path(Path().M((18, -16)).L((18, -84)).L((23, -82)).L((23, -16)).Z().d(), fill=NAVY, opacity=0.1)
        # chalky specks
        for x, y, r in ((-4, -60, 3.5), (10, -44, 3), (6, -76, 2.5), (-10, -36, 2.5)):
            s.circle(x, y, r, fill=NAVY, opacity=0.12)
        holder = rounded_poly_d([(-34, -16), (34, -16), (34, 98), (-34, 98)], [8, 8, 18, 18])
        s.path(holder, fill="#9bd5ff")
        s.path(rounded_poly_d([(14, -16), (34, -16), (34, 98), (14, 98)], [0, 8, 18, 0]), fill="#73bdf0")
        s.rect(-25, -6, 9, 90, 4.5, fill=WHITE, opacity=0.7)
        for x, y in ((-2, 18), (10, 48), (-6, 72), (18, 78), (6, 0)):
            s.circle(x, y, 5, fill=WHITE)
        s.path(holder, stroke=NAVY, sw=OUT, join="round")
        # dust puffs by the tip
        for x, y, r in ((-46, -90, 7), (-50, -68, 5), (-36, -108, 4.5)):
            s.circle(x, y, r, fill="#e8edf5", stroke=NAVY, sw=4)

    return _pair("chalk", _place(scale=0.96, cx=114, cy=106), body, tip_d)


# ---------------------------------------------------------------- eraser

def eraser():
    pts = [(-44, 46), (44, 46), (44, 80), (-44, 80)]
    outline_d, tip_d = _tip_poly(pts, [0, 0, 16, 16])

    def body(s):
        _tip_outline(s, outline_d)
        s.rect(-32, 52, 10, 16, 5, fill=WHITE, opacity=SHINE)
        block = rounded_poly_d([(-44, -80), (44, -80), (44, 46), (-44, 46)], [16, 16, 0, 0])
        s.path(block, fill=PINK)
        s.path(rounded_poly_d([(24, -80), (44, -80), (44, 46), (24, 46)], [0, 16, 0, 0]), fill=darker(PINK, 0.14))
        s.rect(-32, -68, 11, 96, 5.5, fill=WHITE, opacity=0.45)
        s.path(block, stroke=NAVY, sw=OUT, join="round")
        # paper sleeve
        sleeve = rrect_d(-49, -38, 98, 58, 8)
        s.path(sleeve, fill="#4cc9f0", stroke=NAVY, sw=OUT, join="round")
        s.rect(-49 + OUT / 2, -14, 98 - OUT, 10, 0, fill=WHITE)
        s.path(sleeve, stroke=NAVY, sw=OUT, join="round")

    return _pair("eraser", _place(scale=1.0, cx=110, cy=110), body, tip_d)


# ---------------------------------------------------------------- sticker

def sticker_tool():
    c = (106.0, 106.0)
    face_r = 60.0      # the tip circle, where the picked sticker shows
    rim_r = 87.0
    fold = 73.5       # the peeled edge folds along a chord this far from the centre
    half = math.degrees(math.acos(fold / rim_r))
    u = 45.0           # the fold faces the lower right
    c2 = polar(c[0], c[1], 2 * fold, u)  # centre of the folded-over arc
    tip_r = face_r - ((OUT - 2) / 2 - 2)  # the face ring is thinner than OUT

    def cut_disc(cx, cy):
        return Path().arc(cx, cy, rim_r, u + half, u - half + 360, move=True).Z()

    def face_hole(p):
        return p.arc(c[0], c[1], face_r, 360, 0, move=True).Z().d()

    def body(s):
        s.path(face_hole(cut_disc(c[0] + 5, c[1] + 7)), fill=NAVY, opacity=0.15)
        s.path(face_hole(cut_disc(*c)), fill="#fffaf0")
        s.circle(c[0], c[1], face_r, stroke=NAVY, sw=OUT - 2)
        s.path(cut_disc(*c).d(), stroke=NAVY, sw=OUT, join="round")
        # shine on the face (under the tip when it is drawn over)
        s.path(Path().arc(c[0], c[1], face_r - 14, 195, 250, move=True).d(), stroke=WHITE, sw=10,
               cap="round", opacity=SHINE)
        # the peeled edge, its pale back facing us, with a soft shadow below it
        flap = Path().arc(c2[0], c2[1], rim_r, 180 + u - half, 180 + u + half, move=True).Z().d()
        with s.group("translate(4 5)"):
            s.path(flap, fill=NAVY, opacity=0.18)
        s.path(flap, fill="#d3e4ff", stroke=NAVY, sw=OUT - 2, join="round")
        a, b = polar(c[0], c[1], rim_r, u - half), polar(c[0], c[1], rim_r, u + half)
        s.path(Path().M(lerp(a, b, 0.2)).L(lerp(a, b, 0.8)).d(), stroke=WHITE, sw=5, cap="round", opacity=0.9)
        # little twinkle by the sticker
        s.path(sparkle_d(c[0] - 78, c[1] - 78, 20), fill="#ffd23f", stroke=NAVY, sw=5, join="round")

    return _pair("sticker_tool", "translate(0 0)", body, None, tip_is_circle=(c[0], c[1], tip_r))


# ---------------------------------------------------------------- paint roller

def texture_tool():
    pts = [(-66, -104), (56, -104), (56, -54), (-66, -54)]
    outline_d, tip_d = _tip_poly(pts, [18, 18, 18, 18])

    def body(s):
        _tip_outline(s, outline_d)
        s.rect(-52, -94, 92, 10, 5, fill=WHITE, opacity=SHINE)
        s.rect(-54, -68, 96, 7, 3.5, fill=NAVY, opacity=0.12)
        # wire frame from the drum's end down to the handle
        frame = Path().M((56, -79)).L((74, -79), (74, -32), (0, -32), (0, -10)).d()
        s.path(frame, stroke=NAVY, sw=16, cap="round", join="round")
        s.path(frame, stroke=STEEL, sw=7, cap="round", join="round")
        s.path(rrect_d(54, -90, 14, 22, 6), fill=STEEL, stroke=NAVY, sw=6, join="round")
        # ferrule and wooden handle
        handle = rounded_poly_d([(-17, 0), (17, 0), (20, 96), (-20, 96)], [6, 6, 18, 18])
        s.path(handle, fill=WOOD)
        s.path(rounded_poly_d([(6, 0), (17, 0), (20, 96), (8, 96)], [0, 6, 18, 0]), fill=darker(WOOD, 0.15))
        s.rect(-11, 18, 7, 66, 3.5, fill=WHITE, opacity=0.55)
        s.path(handle, stroke=NAVY, sw=OUT, join="round")
        s.circle(0, 84, 4.5, fill=NAVY)
        s.path(rrect_d(-15, -14, 30, 20, 6), fill=STEEL, stroke=NAVY, sw=8, join="round")

    return _pair("texture_tool", _place(rotate=35, scale=0.92, cx=92, cy=124), body, tip_d)


def pictures():
    out = {}
    for maker in (crayon, marker, chalk, eraser, sticker_tool, texture_tool):
        out.update(maker())
    return out
