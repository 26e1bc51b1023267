"""Food pages, most with a small happy face."""

from .geom import DETAIL, Pen, circle, ellipse, heart, line, poly, polar, rect
from .parts import cheeks, eyes, smile, tube

CX = 676


def _face(c, x, y, gap=150, r=28):
    eyes(c, x, y, gap, r)
    cheeks(c, x, y + r * 2.8, gap * 1.65, r * 0.8)
    smile(c, x, y + r * 2.6, gap * 0.5, gap * 0.12)


def _leaf(x0, y0, x1, y1, bulge=0.35):
    dx, dy = x1 - x0, y1 - y0
    nx, ny = -dy * bulge, dx * bulge
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    return Pen().M(x0, y0).Q(mx + nx, my + ny, x1, y1).Q(mx - nx, my - ny, x0, y0).Z().shape()


def apple(c):
    c.add(tube([(CX, 320), (CX + 20, 200), (CX + 60, 140)], 40, 34))          # stem
    c.add(_leaf(CX + 40, 260, CX + 290, 150))
    c.add(Pen().M(CX, 290).C(CX + 120, 200, CX + 420, 210, CX + 420, 560)
          .C(CX + 420, 880, CX + 200, 1030, CX, 960).C(CX - 200, 1030, CX - 420, 880, CX - 420, 560)
          .C(CX - 420, 210, CX - 120, 200, CX, 290).Z().shape())
    _face(c, CX, 560, 190, 34)
    c.add(ellipse(CX - 240, 420, 40, 80, 30))                                 # shine


def banana(c):
    c.add(rect(960, 150, 70, 110, 20))                                        # stem
    c.add(Pen().M(960, 240).C(1040, 500, 980, 860, 600, 940).C(420, 975, 260, 930, 180, 860)
          .C(170, 830, 190, 800, 230, 810).C(560, 860, 880, 640, 900, 250).Z().shape())
    eyes(c, 855, 630, 110, 26)
    smile(c, 850, 705, 60, 14)


def pear(c):
    c.add(tube([(CX, 260), (CX - 10, 170), (CX + 30, 110)], 38, 32))
    c.add(_leaf(CX + 10, 210, CX + 240, 150))
    c.add(Pen().M(CX, 230).C(CX + 150, 230, CX + 170, 400, CX + 200, 500)
          .C(CX + 380, 600, CX + 400, 1030, CX, 1030).C(CX - 400, 1030, CX - 380, 600, CX - 200, 500)
          .C(CX - 170, 400, CX - 150, 230, CX, 230).Z().shape())
    _face(c, CX, 700, 170, 32)


def icecream(c):
    cone = poly([(CX - 230, 560), (CX + 230, 560), (CX, 1080)], 40)
    c.add(cone)
    for i in range(-2, 3):
        c.add(line((CX + i * 130 - 250, 560), (CX + i * 130 + 250, 1060)), DETAIL, clip=cone, opaque=False)
        c.add(line((CX + i * 130 + 250, 560), (CX + i * 130 - 250, 1060)), DETAIL, clip=cone, opaque=False)
    drip = Pen().M(CX - 280, 560).C(CX - 300, 420, CX - 200, 300, CX, 300) \
        .C(CX + 200, 300, CX + 300, 420, CX + 280, 560)
    for i in range(4):
        x = CX + 280 - i * 140
        drip.Q(x - 35, 680, x - 70, 600).Q(x - 105, 540, x - 140, 600) if i % 2 == 0 else \
            drip.Q(x - 70, 620, x - 140, 560)
    c.add(drip.Z().shape())
    c.add(circle(CX, 280, 200))
    c.add(circle(CX + 40, 90, 55))                                            # cherry
    c.add(Pen().M(CX + 50, 40).Q(CX + 70, -20, CX + 130, -30).shape(), opaque=False)
    _face(c, CX, 250, 150, 28)


def cake(c):
    for x in (CX - 140, CX, CX + 140):
        c.add(Pen().M(x, 150).C(x - 40, 210, x - 30, 250, x, 260).C(x + 30, 250, x + 40, 210, x, 150)
              .Z().shape())
        c.add(rect(x - 22, 270, 44, 130, 14))
    c.add(rect(CX - 470, 700, 940, 340, 40))
    c.add(rect(CX - 300, 390, 600, 330, 40))
    for x0, x1, y in ((CX - 300, CX + 300, 390), (CX - 470, CX + 470, 700)):
        pen = Pen().M(x0, y + 20)
        n = 5 if x1 - x0 < 700 else 7
        w = (x1 - x0) / n
        for i in range(n):
            x = x0 + i * w
            pen.Q(x + w / 2, y + 170, x + w, y + 20)
        c.add(pen.shape(), clip=rect(x0, y, x1 - x0, 300, 40), opaque=False)
    c.add(rect(CX - 520, 1020, 1040, 50, 25))                                 # plate
    for x in (CX - 300, CX, CX + 300):
        c.add(heart(x, 910, 90))


def pizza(c):
    slice_ = poly([(CX - 400, 260), (CX + 400, 260), (CX, 1060)], 40)
    c.add(slice_)
    c.add(Pen().M(CX - 330, 420).C(CX - 260, 480, CX - 200, 400, CX - 120, 470)
          .C(CX - 40, 540, CX + 40, 430, CX + 120, 480).C(CX + 200, 530, CX + 260, 430, CX + 340, 420)
          .shape(), clip=slice_, opaque=False)
    c.add(rect(CX - 440, 170, 880, 150, 75))                                  # crust
    for x, y, r in ((CX - 170, 570, 64), (CX + 160, 590, 64), (CX - 10, 790, 60)):
        c.add(circle(x, y, r))


def carrot(c):
    for a, l in ((-120, 260), (-90, 300), (-60, 260)):
        tip = polar(CX, 330, l, a)
        c.add(_leaf(CX, 330, tip[0], tip[1], 0.22))
    body = Pen().M(CX - 230, 330).C(CX - 230, 250, CX + 230, 250, CX + 230, 330) \
        .C(CX + 200, 600, CX + 80, 900, CX, 1080).C(CX - 80, 900, CX - 200, 600, CX - 230, 330).Z().shape()
    c.add(body)
    for (x, y, w) in ((CX - 210, 480, 90), (CX + 200, 600, 90), (CX - 150, 750, 70), (CX + 120, 880, 60)):
        side = 1 if x > CX else -1
        c.add(line((x, y), (x - side * w, y + 15)), DETAIL, clip=body, opaque=False)
    _face(c, CX, 470, 150, 28)


def cupcake(c):
    c.add(circle(CX, 160, 60))                                                 # cherry
    c.add(Pen().M(CX + 10, 105).Q(CX + 30, 40, CX + 100, 30).shape(), opaque=False)
    frosting = [ellipse(CX, 560, 400, 120), ellipse(CX, 440, 320, 110), ellipse(CX, 330, 220, 100),
                ellipse(CX, 240, 110, 70)]
    wrap = poly([(CX - 360, 600), (CX + 360, 600), (CX + 270, 1060), (CX - 270, 1060)], 36)
    c.add(wrap)
    for i in range(-3, 4):
        c.add(line((CX + i * 100, 600), (CX + i * 78, 1060)), clip=wrap, opaque=False)
    c.union(frosting)
    for i, (x, y) in enumerate(((CX - 200, 520), (CX + 180, 540), (CX - 60, 420), (CX + 100, 400),
                                (CX - 20, 300), (CX + 220, 470), (CX - 250, 430))):
        c.fill(ellipse(x, y, 22, 9, (i * 47) % 180))


def strawberry(c):
    body = Pen().M(CX, 330).C(CX + 200, 240, CX + 460, 300, CX + 420, 520) \
        .C(CX + 380, 760, CX + 160, 1000, CX, 1060).C(CX - 160, 1000, CX - 380, 760, CX - 420, 520) \
        .C(CX - 460, 300, CX - 200, 240, CX, 330).Z().shape()
    c.add(body)
    for a in (160, 125, 90, 55, 20):
        tip = polar(CX, 300, 250, a)
        c.add(_leaf(CX, 300, tip[0], tip[1], 0.3))
    c.add(rect(CX - 24, 130, 48, 150, 20))                                    # stem
    _face(c, CX, 620, 190, 34)
    for x, y in ((CX - 260, 480), (CX + 260, 480), (CX - 220, 700), (CX + 220, 700), (CX - 90, 880),
                 (CX + 90, 880), (CX, 800)):
        c.fill(ellipse(x, y, 11, 17))


def watermelon(c):
    R = 560
    cy = 320
    whole = Pen().M(CX - R, cy).arc(CX, cy, R, R * 1.0, 180, 0).Z().shape()
    c.add(whole)
    c.add(Pen().arc(CX, cy, R - 90, R - 90, 180, 0).shape(), opaque=False)
    for x, y in ((CX - 300, 450), (CX - 130, 560), (CX + 130, 560), (CX + 300, 450), (CX, 700),
                 (CX - 200, 680), (CX + 200, 680)):
        c.fill(Pen().M(x, y - 22).C(x + 18, y - 10, x + 14, y + 16, x, y + 20)
               .C(x - 14, y + 16, x - 18, y - 10, x, y - 22).Z().shape())
    eyes(c, CX, 420, 190, 36)
    smile(c, CX, 500, 90, 20)


PAGES = [
    ("apple", "Apple", apple), ("banana", "Banana", banana), ("pear", "Pear", pear),
    ("icecream", "IceCream", icecream), ("cake", "Cake", cake), ("pizza", "Pizza", pizza),
    ("carrot", "Carrot", carrot), ("cupcake", "Cupcake", cupcake), ("strawberry", "Strawberry", strawberry),
    ("watermelon", "Watermelon", watermelon),
]
