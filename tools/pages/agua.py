"""Water pages: sea animals and things that float or dive."""

import math

from .geom import DETAIL, Pen, circle, ellipse, line, poly, polar, rect, star
from .parts import cheeks, eye, eyes, open_smile, smile, tube

CX = 676


def waves(c, x0, x1, y, n, amp=40, bottom=None):
    """Water band with a wavy top; a closed shape so it can be colored."""
    w = (x1 - x0) / n
    pen = Pen().M(x0, y)
    for i in range(n):
        x = x0 + i * w
        pen.Q(x + w / 4, y - amp, x + w / 2, y).Q(x + 3 * w / 4, y + amp, x + w, y)
    bottom = y + 140 if bottom is None else bottom
    pen.C(x1 + 10, bottom, x0 - 10, bottom, x0, y).Z()
    return c.add(pen.shape())


def whale(c):
    """Side view facing left: big round head, tail flukes up, a spout on top."""
    c.union([tube([(470, 380), (470, 200)], 50, 40), tube([(470, 230), (400, 140), (320, 150)], 42, 34),
             tube([(470, 230), (540, 140), (620, 150)], 42, 34)])                  # spout
    for x, y, r in ((300, 230, 22), (640, 240, 20), (250, 320, 16)):
        c.add(circle(x, y, r))                                                     # drops
    body = Pen().M(170, 600).C(170, 400, 330, 340, 540, 340).C(760, 340, 900, 450, 1010, 560) \
        .C(1040, 590, 1080, 600, 1110, 590).L(1130, 650).C(1040, 700, 960, 780, 820, 820) \
        .C(620, 880, 380, 880, 270, 820).C(200, 780, 170, 700, 170, 600).Z().shape()
    fluke_up = Pen().M(1080, 600).C(1080, 450, 1170, 330, 1290, 300).C(1280, 430, 1230, 550, 1130, 640) \
        .Z().shape()
    fluke_down = Pen().M(1100, 620).C(1190, 540, 1310, 540, 1380, 590).C(1300, 660, 1210, 690, 1120, 665) \
        .Z().shape()
    c.union([body, fluke_up, fluke_down])
    belly = Pen().M(170, 640).C(300, 720, 520, 760, 760, 730).C(860, 715, 950, 680, 1000, 640).shape()
    c.add(belly, clip=body, opaque=False)
    for x0 in (330, 450, 570, 690):                                                # belly grooves
        c.detail(Pen().M(x0, 740).C(x0 + 10, 780, x0 + 20, 820, x0 + 25, 850).shape(), clip=body)
    c.add(ellipse(660, 600, 120, 44, 28))                                          # flipper
    eye(c, 330, 500, 34)
    smile(c, 250, 600, 150, 30)
    c.add(ellipse(390, 590, 32, 20))                                               # cheek


def sailboat(c):
    c.add(rect(CX - 20, 120, 40, 720, 16))                                    # mast
    c.add(poly([(CX + 20, 130), (CX + 160, 170), (CX + 20, 220)], 12))        # flag
    c.add(poly([(CX - 40, 200), (CX - 40, 740), (CX - 420, 740)], 30))
    c.add(poly([(CX + 40, 260), (CX + 400, 740), (CX + 40, 740)], 30))
    hull = poly([(CX - 480, 780), (CX + 480, 780), (CX + 340, 960), (CX - 340, 960)], 40)
    c.add(hull)
    for x in (CX - 200, CX, CX + 200):
        c.add(circle(x, 860, 38))
    waves(c, 120, 1232, 960, 6, 34, 1090)


def octopus(c):
    half = [
        [(CX - 220, 600), (CX - 360, 760), (CX - 470, 840), (CX - 450, 930)],
        [(CX - 130, 660), (CX - 220, 850), (CX - 300, 980), (CX - 250, 1040)],
        [(CX - 45, 690), (CX - 60, 900), (CX - 110, 1060)],
    ]
    legs = half + [[(2 * CX - x, y) for x, y in pts] for pts in half]
    for pts in legs:
        c.add(tube(pts, 100, 46))
    head = Pen().M(CX - 310, 520).C(CX - 330, 80, CX + 330, 80, CX + 310, 520) \
        .C(CX + 290, 700, CX - 290, 700, CX - 310, 520).Z().shape()
    c.add(head)
    eyes(c, CX, 440, 200, 38)
    cheeks(c, CX, 540, 330, 28)
    open_smile(c, CX, 545, 120, 45)
    c.add(circle(CX - 160, 250, 30))
    c.add(circle(CX + 110, 210, 22))


def _claw(cx, cy, r, a):
    return Pen().arc(cx, cy, r, r, a + 28, a + 332).L(cx + (r * 0.2) * math.cos(math.radians(a)),
                                                    cy + (r * 0.2) * math.sin(math.radians(a))).Z().shape()


def crab(c):
    for m in (-1, 1):
        for i, (dx, dy) in enumerate(((300, 60), (330, 140), (300, 220))):
            c.add(tube([(CX + m * 200, 620 + i * 60), (CX + m * (dx + 60), 600 + dy),
                        (CX + m * (dx + 130), 700 + dy)], 50, 34))
        c.add(tube([(CX + m * 250, 560), (CX + m * 380, 460), (CX + m * 400, 340)], 60, 60))
        c.add(_claw(CX + m * 400, 270, 120, -90 + m * 30))
        c.add(line((CX + m * 90, 470), (CX + m * 110, 300)), opaque=False)
        c.add(circle(CX + m * 110, 270, 60))
        eye(c, CX + m * 110, 275, 28)
    c.add(ellipse(CX, 660, 330, 220))
    cheeks(c, CX, 680, 300, 28)
    open_smile(c, CX, 680, 150, 50)


def starfish(c):
    s = star(CX, 620, 520, 250, round_=130)
    c.add(s)
    eyes(c, CX, 580, 130, 34)
    cheeks(c, CX, 660, 240, 26)
    smile(c, CX, 670, 110, 28)
    for a in range(5):
        ang = -90 + a * 72
        for r in (330, 410):
            x, y = polar(CX, 620, r, ang)
            c.add(circle(x, y, 24 if r == 330 else 18))


def submarine(c):
    c.add(rect(CX + 40, 130, 40, 230, 16))                                    # periscope
    c.add(rect(CX + 40, 120, 150, 50, 22))
    c.add(rect(CX - 160, 270, 320, 200, 50))                                  # tower
    c.add(ellipse(1115, 640, 40, 130))                                         # propeller
    c.add(rect(1000, 610, 110, 60, 20))
    c.add(rect(170, 400, 880, 460, 230))
    for x in (390, 620, 850):
        c.add(circle(x, 620, 80))
        c.add(circle(x, 620, 52))
    for x, y, r in ((150, 330, 40), (110, 230, 28), (170, 150, 20)):
        c.add(circle(x, y, r))


def jellyfish(c):
    for i, x in enumerate((CX - 210, CX - 75, CX + 75, CX + 210)):
        sway = 45
        c.add(tube([(x, 560), (x + sway, 720), (x - sway, 880), (x + sway * 0.6, 1030)], 62, 36))
    bell = Pen().M(CX - 340, 560).C(CX - 340, 120, CX + 340, 120, CX + 340, 560)
    n = 6
    w = 680 / n
    for i in range(n):
        x = CX + 340 - i * w
        bell.Q(x - w / 2, 640, x - w, 560)
    c.add(bell.Z().shape())
    eyes(c, CX, 410, 200, 36)
    cheeks(c, CX, 490, 320, 26)
    open_smile(c, CX, 480, 110, 40)


def pufferfish(c):
    for i in range(16):
        a = i * 360 / 16
        if 150 < a < 210:
            continue                     # the tail sits there
        p = polar(620, 580, 470, a)
        l_, r_ = polar(620, 580, 360, a - 9), polar(620, 580, 360, a + 9)
        c.add(poly([l_, p, r_], 14))
    c.add(poly([(250, 580), (90, 440), (60, 580), (90, 720)], 40))             # tail
    c.add(circle(620, 580, 390))
    c.add(Pen().M(560, 640).Q(470, 560, 380, 640).Q(470, 730, 560, 640).Z().shape())   # side fin
    eyes(c, 770, 500, 170, 42)
    cheeks(c, 770, 600, 310, 24)
    smile(c, 770, 610, 100, 26)


def shell(c):
    hinge = (CX, 980)
    R = 620
    n = 7
    a0, a1 = -165.0, -15.0
    pen = Pen().M(*hinge)
    pts = []
    for i in range(n):
        s = a0 + (a1 - a0) * i / n
        e = a0 + (a1 - a0) * (i + 1) / n
        p, q = polar(CX, 980, R, s), polar(CX, 980, R, e)
        mid = polar(CX, 980, R + 70, (s + e) / 2)
        pts.append(p)
        pen.L(*p).Q(mid[0], mid[1], *q)
    pts.append(polar(CX, 980, R, a1))
    fan = pen.Z().shape()
    c.add(poly([(CX - 170, 1060), (CX - 140, 930), (CX + 140, 930), (CX + 170, 1060)], 30))
    c.add(fan)
    for p in pts[1:-1]:
        c.add(line(hinge, p), clip=fan, opaque=False)
    c.add(rect(CX - 180, 960, 360, 90, 40))


PAGES = [
    ("whale", "Whale", whale), ("sailboat", "Sailboat", sailboat), ("octopus", "Octopus", octopus),
    ("crab", "Crab", crab), ("starfish", "Starfish", starfish), ("submarine", "Submarine", submarine),
    ("jellyfish", "Jellyfish", jellyfish), ("pufferfish", "Pufferfish", pufferfish),
    ("shell", "Shell", shell),
]
