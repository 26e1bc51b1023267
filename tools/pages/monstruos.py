"""Friendly monsters: round, tall, fuzzy... always smiling, never scary."""

from .geom import Pen, circle, ellipse, line, poly, polar, rect, star
from .parts import cheeks, eye, eyes, open_smile, smile, tube

CX = 676


def _big_eye(c, x, y, r):
    """Cyclops eye: white ball outline with a big pupil."""
    c.add(circle(x, y, r))
    eye(c, x, y + r * 0.1, r * 0.45)


def _fang_smile(c, x, y, w):
    c.add(Pen().M(x - w / 2, y).C(x - w / 2, y + w * 0.6, x + w / 2, y + w * 0.6, x + w / 2, y)
          .Q(x, y + w * 0.1, x - w / 2, y).Z().shape())
    for fx in (x - w * 0.22, x + w * 0.22):
        c.add(poly([(fx - 22, y + w * 0.04), (fx + 22, y + w * 0.04), (fx, y + w * 0.2)], 6))


def one_eye(c):
    for m in (-1, 1):
        c.add(poly([(CX + m * 120, 300), (CX + m * 200, 110), (CX + m * 250, 320)], 30))   # horns
        c.add(ellipse(CX + m * 180, 1010, 120, 60))                                   # feet
        c.add(tube([(CX + m * 330, 620), (CX + m * 460, 560), (CX + m * 500, 460)], 70, 60))
    c.add(circle(CX, 620, 380))
    _big_eye(c, CX, 520, 140)
    _fang_smile(c, CX, 760, 260)


def tall(c):
    for m in (-1, 1):
        c.add(tube([(CX + m * 140, 260), (CX + m * 230, 160), (CX + m * 240, 70)], 70, 40))
        c.add(rect(CX + m * 150 - 70, 960, 140, 110, 50))
        c.add(tube([(CX + m * 260, 600), (CX + m * 400, 700), (CX + m * 420, 820)], 70, 64))
    body = rect(CX - 270, 220, 540, 800, 200)
    c.add(body)
    eyes(c, CX, 450, 230, 46)
    c.add(circle(CX - 115, 450, 90))
    c.add(circle(CX + 115, 450, 90))
    eyes(c, CX, 460, 230, 40)
    open_smile(c, CX, 620, 260, 90)
    c.add(Pen().M(CX - 270, 800).L(CX + 270, 800).shape(), clip=body, opaque=False)
    for x in (CX - 140, CX, CX + 140):
        c.add(circle(x, 900, 40))


def ghosty(c):
    for m in (-1, 1):
        c.add(ellipse(CX + m * 370, 600, 100, 60, m * -30))                     # arms
    pen = Pen().M(CX - 330, 900).L(CX - 330, 520).C(CX - 330, 60, CX + 330, 60, CX + 330, 520) \
        .L(CX + 330, 900)
    n = 4
    w = 660 / n
    for i in range(n):
        x = CX + 330 - i * w
        pen.arc(x - w / 2, 900, w / 2, w * 0.4, 0, 180)
    c.add(pen.Z().shape())
    eyes(c, CX, 460, 220, 48)
    cheeks(c, CX, 580, 360, 30)
    c.add(ellipse(CX, 640, 80, 90))                                           # "oh" mouth
    c.add(ellipse(CX, 670, 46, 40))


def three_eyes(c):
    c.add(line((CX, 240), (CX, 110)), opaque=False)
    c.add(star(CX, 90, 60, 30, round_=8))
    for m in (-1, 1):
        c.add(ellipse(CX + m * 170, 1020, 110, 55))
        c.add(ellipse(CX + m * 380, 700, 70, 120, m * 30))
    body = Pen().M(CX, 230).C(CX + 200, 230, CX + 250, 420, CX + 280, 560) \
        .C(CX + 420, 800, CX + 340, 1030, CX, 1030).C(CX - 340, 1030, CX - 420, 800, CX - 280, 560) \
        .C(CX - 250, 420, CX - 200, 230, CX, 230).Z().shape()
    c.add(body)
    for x, y, r in ((CX - 110, 430, 60), (CX + 110, 430, 60), (CX, 330, 55)):
        c.add(circle(x, y, r))
        eye(c, x, y + 8, r * 0.5)
    smile(c, CX, 600, 220, 70, 16)
    c.add(ellipse(CX, 840, 170, 130), clip=body)


def fuzzy(c):
    parts = [circle(CX, 590, 350)]
    for i in range(16):
        x, y = polar(CX, 590, 370, i * 22.5)
        parts.append(circle(x, y, 80))
    for m in (-1, 1):
        c.add(ellipse(CX + m * 180, 1030, 110, 55))
    c.union(parts)
    for m in (-1, 1):
        c.add(circle(CX + m * 130, 480, 85))
        eye(c, CX + m * 120, 495, 42)
    c.add(Pen().M(CX - 150, 670).C(CX - 100, 780, CX + 100, 780, CX + 150, 670).Z().shape())
    c.add(rect(CX - 50, 670, 45, 45, 8))
    c.add(rect(CX + 5, 670, 45, 45, 8))


def triangle(c):
    for m in (-1, 1):
        c.add(tube([(CX + m * 120, 880), (CX + m * 140, 990)], 60, 60))
        c.add(ellipse(CX + m * 170, 1020, 100, 45))
        c.add(tube([(CX + m * 250, 680), (CX + m * 420, 620), (CX + m * 470, 520)], 60, 50))
    body = poly([(CX, 140), (CX + 440, 920), (CX - 440, 920)], 150)
    c.add(body)
    _big_eye(c, CX, 560, 120)
    smile(c, CX, 750, 170, 50, 16)
    for x, y, r in ((CX - 230, 800, 40), (CX + 240, 810, 34), (CX - 10, 330, 30)):
        c.add(circle(x, y, r))


def winged(c):
    for m in (-1, 1):
        wing = Pen().M(CX + m * 250, 450).C(CX + m * 400, 250, CX + m * 600, 300, CX + m * 620, 420) \
            .Q(CX + m * 560, 430, CX + m * 560, 520).Q(CX + m * 490, 500, CX + m * 470, 590) \
            .Q(CX + m * 400, 560, CX + m * 300, 650).Z().shape()
        c.add(wing)
        c.add(poly([(CX + m * 90, 300), (CX + m * 150, 170), (CX + m * 200, 310)], 24))
        c.add(ellipse(CX + m * 120, 900, 90, 50))
    c.add(circle(CX, 560, 300))
    eyes(c, CX, 500, 200, 46)
    cheeks(c, CX, 620, 330, 30)
    smile(c, CX, 640, 130, 35, 16)
    c.add(poly([(CX - 40, 662), (CX - 10, 662), (CX - 25, 700)], 4))


def slime(c):
    pen = Pen().M(CX - 420, 1000).C(CX - 420, 720, CX - 340, 220, CX, 220) \
        .C(CX + 340, 220, CX + 420, 720, CX + 420, 1000).Z()
    c.add(pen.shape())
    for x, y, r in ((CX - 250, 640, 40), (CX + 250, 700, 30), (CX + 170, 880, 44), (CX - 190, 900, 30)):
        c.add(circle(x, y, r))
    for m in (-1, 1):
        c.add(line((CX + m * 90, 250), (CX + m * 140, 120)), opaque=False)
        c.add(circle(CX + m * 140, 100, 40))
        eye(c, CX + m * 140, 100, 20)
    eyes(c, CX, 470, 220, 44)
    open_smile(c, CX, 610, 240, 70)


PAGES = [
    ("one_eye", "OneEyedMonster", one_eye), ("tall", "TallMonster", tall), ("ghosty", "GhostMonster", ghosty),
    ("three_eyes", "ThreeEyedMonster", three_eyes), ("fuzzy", "FuzzyMonster", fuzzy),
    ("triangle", "TriangleMonster", triangle), ("winged", "WingedMonster", winged),
    ("slime", "SlimeMonster", slime),
]
