"""Toy pages: ball, blocks, kite, drum, robot, doll, spinning top, yo-yo, xylophone."""

from .geom import DETAIL, Pen, circle, ellipse, heart, line, poly, polar, polyline, rect, star
from .glyphs import glyph_shape, placed
from .parts import cheeks, eye, eyes, smile, tube

CX = 676


def ball(c):
    b = c.add(circle(CX, 576, 440))
    for rx in (150, 330):
        c.add(ellipse(CX, 576, rx, 440), clip=b, opaque=False)
    c.add(circle(CX, 576, 440), opaque=False)
    c.add(ellipse(CX, 170, 70, 30))                                            # top cap


def _cube(c, x, y, s, d, symbol):
    c.add(poly([(x, y), (x + d, y - d), (x + s + d, y - d), (x + s, y)]))
    c.add(poly([(x + s, y), (x + s + d, y - d), (x + s + d, y + s - d), (x + s, y + s)]))
    c.add(rect(x, y, s, s))
    c.add(rect(x + 30, y + 30, s - 60, s - 60, 24))
    c.add(placed(glyph_shape(symbol), x + s / 2, y + s / 2, s * 0.5, s * 0.5))


def blocks(c):
    s, d = 360, 110
    _cube(c, 200, 640, s, d, "A")
    _cube(c, 200 + s + 40, 640, s, d, "B")
    _cube(c, 200 + s / 2 + 20, 640 - s - 10, s, d, "C")


def kite(c):
    top, left, right, bottom = (CX, 120), (CX - 300, 420), (CX + 300, 420), (CX, 900)
    k = poly([top, right, bottom, left], 30)
    tail = [(CX, 900), (CX - 120, 960), (CX - 40, 1030), (CX - 200, 1080)]
    c.add(Pen().M(*tail[0]).C(CX - 120, 940, CX - 20, 1010, CX - 110, 1040)
          .C(CX - 170, 1060, CX - 210, 1040, CX - 280, 1060).shape(), opaque=False)
    for (x, y) in ((CX - 60, 960), (CX - 200, 1048)):
        c.add(poly([(x, y), (x - 80, y - 55), (x - 80, y + 55)], 16))
        c.add(poly([(x, y), (x + 80, y - 55), (x + 80, y + 55)], 16))
        c.add(circle(x, y, 22))
    c.add(k)
    c.add(line(top, bottom), clip=k, opaque=False)
    c.add(line(left, right), clip=k, opaque=False)
    c.add(heart(CX - 130, 330, 90))
    c.add(star(CX + 130, 335, 55, 28, round_=8))
    c.add(circle(CX - 130, 560, 34))
    c.add(circle(CX + 130, 560, 34))


def drum(c):
    x0, x1, top, bot, ry = CX - 340, CX + 340, 440, 900, 110
    c.add(tube([(CX - 420, 140), (CX - 60, 400)], 40, 40))                     # sticks
    c.add(tube([(CX + 420, 140), (CX + 60, 400)], 40, 40))
    c.add(circle(CX - 420, 140, 44))
    c.add(circle(CX + 420, 140, 44))
    body = Pen().M(x0, top).L(x0, bot).arc(CX, bot, 340, ry, 180, 0).L(x1, top).Z().shape()
    c.add(body)
    c.add(Pen().arc(CX, top + 70, 340, ry, 0, 180).shape(), clip=body, opaque=False)
    c.add(Pen().arc(CX, bot - 70, 340, ry, 0, 180).shape(), clip=body, opaque=False)
    zig = [(x0 + 20 + i * 75, top + 160 if i % 2 == 0 else bot - 80) for i in range(10)]
    c.add(polyline(zig, 8), clip=body, opaque=False)
    c.add(ellipse(CX, top, 340, ry))
    c.add(ellipse(CX, top, 280, 80))


def robot(c):
    c.add(line((CX, 250), (CX, 120)), opaque=False)
    c.add(circle(CX, 105, 40))
    c.add(rect(CX - 270, 330, 40, 110, 16))                                    # ears
    c.add(rect(CX + 230, 330, 40, 110, 16))
    c.add(rect(CX - 230, 230, 460, 330, 70))                                   # head
    for x in (CX - 100, CX + 100):
        c.add(circle(x, 360, 60))
        eye(c, x, 360, 28)
    c.add(rect(CX - 110, 460, 220, 60, 26))
    for x in (CX - 37, CX + 37):
        c.add(line((x, 460), (x, 520)), DETAIL, opaque=False)
    c.add(tube([(CX - 260, 680), (CX - 380, 800), (CX - 400, 900)], 70, 70))     # arms
    c.add(tube([(CX + 260, 680), (CX + 380, 800), (CX + 400, 900)], 70, 70))
    c.add(circle(CX - 400, 940, 60))
    c.add(circle(CX + 400, 940, 60))
    c.add(rect(CX - 190, 880, 120, 170, 30))                                   # legs
    c.add(rect(CX + 70, 880, 120, 170, 30))
    c.add(rect(CX - 230, 1000, 190, 80, 36))
    c.add(rect(CX + 40, 1000, 190, 80, 36))
    c.add(rect(CX - 100, 545, 200, 50, 16))                                    # neck
    c.add(rect(CX - 280, 590, 560, 330, 60))                                   # body
    c.add(rect(CX - 200, 650, 400, 200, 40))
    c.add(heart(CX - 80, 750, 110))
    for y in (700, 800):
        c.add(circle(CX + 100, y, 34))


def doll(c):
    hair = Pen().M(CX - 250, 560).C(CX - 300, 160, CX + 300, 160, CX + 250, 560) \
        .C(CX + 200, 620, CX - 200, 620, CX - 250, 560).Z().shape()
    c.add(hair)
    c.add(ellipse(CX - 60, 950, 50, 130))                                      # legs
    c.add(ellipse(CX + 60, 950, 50, 130))
    c.add(ellipse(CX - 75, 1060, 70, 40))
    c.add(ellipse(CX + 75, 1060, 70, 40))
    c.add(tube([(CX - 130, 640), (CX - 230, 760), (CX - 250, 840)], 60, 56))
    c.add(tube([(CX + 130, 640), (CX + 230, 760), (CX + 250, 840)], 60, 56))
    c.add(circle(CX - 255, 860, 42))
    c.add(circle(CX + 255, 860, 42))
    dress = poly([(CX - 120, 600), (CX + 120, 600), (CX + 250, 940), (CX - 250, 940)], 50)
    c.add(dress)
    c.add(Pen().M(CX - 260, 880).Q(CX, 920, CX + 260, 880).shape(), clip=dress, opaque=False)
    c.add(heart(CX, 740, 100))
    c.add(circle(CX, 420, 190))                                               # face
    c.add(Pen().M(CX - 190, 400).C(CX - 160, 220, CX + 160, 220, CX + 190, 400)
          .C(CX + 100, 330, CX - 40, 380, CX - 190, 400).Z().shape())          # fringe
    eyes(c, CX, 440, 140, 26)
    cheeks(c, CX, 500, 230, 22)
    smile(c, CX, 520, 80, 20)
    c.add(poly([(CX + 170, 250), (CX + 290, 180), (CX + 300, 300)], 20))       # bow
    c.add(poly([(CX + 170, 250), (CX + 110, 140), (CX + 50, 230)], 20))
    c.add(circle(CX + 170, 250, 30))


def top(c):
    c.add(rect(CX - 40, 130, 80, 200, 30))                                     # handle
    c.add(circle(CX, 120, 50))
    body = Pen().M(CX, 280).C(CX + 250, 280, CX + 460, 420, CX + 440, 580) \
        .C(CX + 420, 740, CX + 120, 900, CX, 1040).C(CX - 120, 900, CX - 420, 740, CX - 440, 580) \
        .C(CX - 460, 420, CX - 250, 280, CX, 280).Z().shape()
    c.add(body)
    for y, ry in ((470, 50), (640, 60)):
        c.add(Pen().arc(CX, y - ry, 460, ry * 2, 20, 160).shape(), clip=body, opaque=False)
    for x in (CX - 240, CX, CX + 240):
        c.add(star(x, 585 - (0 if x == CX else 10), 50, 26, round_=8))


def yoyo(c):
    """Three-quarter view: the back half peeks out, the string winds up to a finger loop."""
    y0, r = 760, 330
    c.add(circle(CX + 70, y0 - 40, r))                                         # back half
    c.add(circle(CX, y0, r))
    c.add(circle(CX, y0, r * 0.7))
    c.add(circle(CX, y0, 70))                                                  # axle
    for a in range(0, 360, 60):
        x, y = polar(CX, y0, r * 0.85, a - 90)
        c.add(circle(x, y, 26))
    for a in range(30, 360, 120):
        x, y = polar(CX, y0, r * 0.42, a - 90)
        c.add(star(x, y, 50, 26, round_=8))
    c.add(tube([(CX, y0), (CX + 40, 520), (CX - 30, 330), (CX + 20, 200)], 24, 24))   # string
    c.add(circle(CX + 20, 150, 70) + circle(CX + 20, 150, 36))                # finger loop


def xylophone(c):
    c.add(poly([(170, 470), (1180, 560), (1180, 860), (170, 950)], 30))       # frame
    xs = [230 + i * 135 for i in range(7)]
    for i, x in enumerate(xs):
        h = 520 - i * 42
        cy = 710
        c.add(rect(x, cy - h / 2, 110, h, 30))
        c.fill(circle(x + 55, cy - h / 2 + 45, 13))
        c.fill(circle(x + 55, cy + h / 2 - 45, 13))
    c.add(tube([(860, 120), (1020, 400)], 36, 36))
    c.add(circle(850, 110, 56))
    c.add(tube([(1180, 140), (1140, 420)], 36, 36))
    c.add(circle(1190, 120, 56))


PAGES = [
    ("ball", "Ball", ball), ("blocks", "Blocks", blocks), ("kite", "Kite", kite), ("drum", "Drum", drum),
    ("robot", "Robot", robot), ("doll", "Doll", doll), ("top", "SpinningTop", top),
    ("yoyo", "YoYo", yoyo), ("xylophone", "Xylophone", xylophone),
]
