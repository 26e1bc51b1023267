"""Baby things: bottle, rattle, teddy bear and friends."""

from .geom import DETAIL, Pen, circle, ellipse, heart, line, poly, polar, rect, star
from .parts import cloud, eye, eyes, happy_eye, nose, smile, tube, wheel

CX = 676


def bottle(c):
    c.add(Pen().M(CX - 55, 330).C(CX - 60, 250, CX - 40, 170, CX, 160)
          .C(CX + 40, 170, CX + 60, 250, CX + 55, 330).Z().shape())          # teat
    body = c.add(rect(CX - 190, 420, 380, 620, 110))
    c.add(rect(CX - 215, 320, 430, 120, 40))                                 # collar
    for i, y in enumerate((560, 660, 760, 860)):
        w = 90 if i % 2 == 0 else 55
        c.add(line((CX + 190 - w, y), (CX + 200, y)), clip=body, opaque=False)
    c.add(heart(CX - 40, 760, 180))


def rattle(c):
    c.add(rect(CX - 50, 620, 100, 300, 40))                                  # handle
    ring = circle(CX, 980, 110)
    c.add(ring)
    c.add(circle(CX, 980, 55))
    c.add(circle(CX, 400, 270))
    c.add(ellipse(CX, 400, 270, 70), clip=circle(CX, 400, 270), opaque=False)
    c.add(star(CX, 390, 110, 56, round_=12))
    for a in (-150, -30):
        x, y = polar(CX, 400, 200, a)
        c.add(circle(x, y, 28))
    c.add(rect(CX - 90, 640, 180, 50, 25))                                   # cuff


def pacifier(c):
    """Three-quarter view, tilted: teat behind the shield, ring in front."""
    def t(shape):
        return shape.rotated(-30, CX, 560)
    c.union([t(ellipse(CX, 270, 120, 150)), t(tube([(CX, 380), (CX, 520)], 120, 140))])     # teat
    shield = t(Pen().M(CX - 360, 540).C(CX - 360, 420, CX - 150, 430, CX, 470)
               .C(CX + 150, 430, CX + 360, 420, CX + 360, 540).C(CX + 360, 680, CX + 150, 680, CX, 640)
               .C(CX - 150, 680, CX - 360, 680, CX - 360, 540).Z().shape())
    c.add(shield)
    c.add(t(ellipse(CX - 230, 555, 44, 30)))                                  # air holes
    c.add(t(ellipse(CX + 230, 555, 44, 30)))
    c.add(t(ellipse(CX, 580, 110, 75)))                                       # button
    c.add(t(circle(CX, 860, 200) + circle(CX, 860, 128)))                     # ring, see-through
    c.add(t(heart(CX, 580, 80)))


def teddy(c):
    for m in (False, True):
        for sh in (circle(CX - 190, 220, 85), circle(CX - 190, 220, 45)):
            c.add(sh.mirrored(CX) if m else sh)
    c.add(ellipse(CX - 150, 1020, 110, 80))
    c.add(ellipse(CX + 150, 1020, 110, 80))
    c.add(ellipse(CX - 150, 1030, 55, 42))
    c.add(ellipse(CX + 150, 1030, 55, 42))
    c.add(ellipse(CX - 250, 690, 75, 150, 35))
    c.add(ellipse(CX + 250, 690, 75, 150, -35))
    c.add(ellipse(CX, 790, 230, 230))
    c.add(ellipse(CX, 830, 140, 130))
    c.add(circle(CX, 390, 240))
    c.add(ellipse(CX, 470, 110, 80))
    eyes(c, CX, 350, 180, 30)
    nose(c, CX, 445, 56)
    smile(c, CX, 490, 90, 18)
    c.add(poly([(CX, 615), (CX - 110, 560), (CX - 110, 670)], 22))            # bow
    c.add(poly([(CX, 615), (CX + 110, 560), (CX + 110, 670)], 22))
    c.add(circle(CX, 615, 32))


def crib(c):
    c.add(ellipse(430, 520, 160, 70))                                         # pillow
    c.add(Pen().M(540, 620).C(560, 470, 700, 450, 800, 460).C(920, 470, 1050, 460, 1060, 620)
          .Z().shape())                                                        # blanket
    c.add(circle(460, 470, 125))
    c.add(Pen().M(430, 350).C(420, 300, 480, 290, 490, 330).C(495, 350, 470, 360, 460, 345).shape(),
          DETAIL, opaque=False)
    happy_eye(c, 415, 460, 46)
    happy_eye(c, 510, 460, 46)
    smile(c, 462, 525, 50, 12)
    c.add(ellipse(395, 515, 22, 14))
    c.add(ellipse(530, 515, 22, 14))
    c.add(heart(800, 545, 90))
    c.add(rect(200, 260, 60, 760, 30))
    c.add(rect(1090, 260, 60, 760, 30))
    c.add(circle(230, 240, 45))
    c.add(circle(1120, 240, 45))
    c.add(rect(230, 600, 890, 60, 30))
    c.add(rect(230, 880, 890, 60, 30))
    for i in range(1, 9):
        x = 260 + i * (830 / 9)
        c.add(line((x, 650), (x, 890)), opaque=False)
    for x, y in ((700, 230), (840, 170), (980, 250)):
        c.add(star(x, y, 50, 26, round_=8))


def stroller(c):
    for x in (460, 850):
        c.add(line((x, 780), (x + (40 if x < 600 else -40), 900)), opaque=False)
    wheel(c, 460, 930, 110)
    wheel(c, 850, 930, 110)
    c.add(tube([(930, 560), (1020, 420), (1080, 300)], 40, 40))             # handle
    c.add(tube([(1040, 300), (1130, 300)], 56, 56))
    body = Pen().M(270, 520).L(1010, 520).C(1010, 720, 860, 830, 640, 830).C(420, 830, 270, 720, 270, 520) \
        .Z().shape()
    c.add(body)
    c.add(Pen().M(270, 520).C(270, 300, 430, 200, 640, 200).L(640, 520).Z().shape())   # hood
    for a in (-150, -120):
        p = polar(640, 520, 370, a)
        c.add(line((640, 520), p), clip=Pen().M(270, 520).C(270, 300, 430, 200, 640, 200)
              .L(640, 520).Z().shape(), opaque=False)
    c.add(rect(270, 540, 740, 60, 30), clip=body)
    c.add(heart(760, 700, 100))


def rubber_duck(c):
    body = Pen().M(330, 640).C(330, 880, 1000, 900, 1060, 660).C(1080, 590, 1110, 520, 1090, 470) \
        .C(1010, 530, 940, 540, 800, 540).C(620, 540, 330, 520, 330, 640).Z().shape()
    c.union([body, circle(480, 400, 200)])
    c.add(Pen().M(600, 660).C(680, 570, 880, 580, 920, 640).C(880, 760, 690, 780, 600, 660).Z().shape())
    c.add(Pen().M(305, 410).C(220, 380, 130, 420, 150, 470).C(180, 510, 280, 500, 320, 480).Z().shape())
    c.detail(Pen().M(160, 462).Q(235, 450, 310, 440).shape())
    eye(c, 480, 350, 36)
    c.add(ellipse(560, 440, 36, 24))
    wave = Pen().M(180, 820)
    for i in range(5):
        x = 180 + i * 208
        wave.Q(x + 52, 760, x + 104, 820).Q(x + 156, 880, x + 208, 820)
    wave.C(1230, 1000, 170, 1000, 180, 820).Z()
    c.add(wave.shape())
    for x, y, r in ((1000, 300, 40), (1100, 220, 28), (1160, 320, 22)):
        c.add(circle(x, y, r))


def bib(c):
    """Front view: a round bib with a neck opening and two ribbon ties hanging out to the sides."""
    outer = Pen().M(CX - 250, 330).C(CX - 430, 480, CX - 420, 1010, CX, 1010) \
        .C(CX + 420, 1010, CX + 430, 480, CX + 250, 330).C(CX + 180, 250, CX - 180, 250, CX - 250, 330) \
        .Z().shape()
    hole = ellipse(CX, 300, 170, 130)
    for m in (False, True):
        tie = tube([(CX - 210, 300), (CX - 380, 290), (CX - 480, 370), (CX - 500, 500), (CX - 470, 620),
                    (CX - 500, 740)], 54, 48)
        c.add(tie.mirrored(CX) if m else tie)
    c.add(outer, hidden_by=hole)
    c.add(hole, clip=outer, opaque=False)
    trim = Pen().M(CX - 330, 900).C(CX - 200, 960, CX + 200, 960, CX + 330, 900).shape()
    c.add(trim, clip=outer, opaque=False)                                     # hem
    c.add(rect(CX - 170, 700, 340, 150, 50))                                  # pocket
    c.add(heart(CX, 540, 200))


def shoe(c):
    """Side view of a sneaker, toe to the right: thick sole, laces with a bow, tongue."""
    c.add(rect(520, 330, 150, 190, 60))                                       # tongue
    upper = Pen().M(230, 830).C(210, 650, 240, 480, 300, 400).C(380, 430, 460, 440, 540, 440) \
        .C(700, 460, 840, 560, 980, 610).C(1090, 640, 1150, 700, 1150, 830).Z().shape()
    c.add(upper)
    c.add(Pen().M(540, 560).C(700, 580, 840, 660, 930, 830).shape(), clip=upper, opaque=False)  # lace panel
    c.add(Pen().arc(1150, 830, 230, 200, 180, 270).shape(), clip=upper, opaque=False)           # toe cap
    c.add(Pen().arc(230, 830, 120, 230, 270, 360).shape(), clip=upper, opaque=False)            # heel patch
    for (x0, y0), (x1, y1) in (((600, 455), (590, 565)), ((700, 485), (680, 595)),
                               ((800, 530), (770, 645))):
        c.add(tube([(x0, y0), (x1, y1)], 30, 30), clip=upper)                 # laces
    c.add(star(470, 660, 70, 34, round_=10))
    c.union([ellipse(470, 380, 80, 40, 20), ellipse(640, 370, 80, 40, -20),
             tube([(555, 400), (500, 500)], 26, 26), tube([(565, 400), (630, 500)], 26, 26)])  # bow
    c.add(circle(560, 395, 30))
    c.add(rect(200, 800, 980, 120, 55))                                       # sole
    c.add(line((230, 860), (1150, 860)), DETAIL, clip=rect(200, 800, 980, 120, 55), opaque=False)


def mobile(c):
    c.add(circle(CX, 130, 40))
    c.add(line((CX, 170), (CX, 260)), opaque=False)
    c.add(tube([(260, 320), (CX, 255), (1090, 320)], 36, 36))
    for x, top, bottom in ((280, 330, 560), (CX, 270, 660), (1070, 330, 560)):
        c.add(line((x, top), (x, bottom + 60)), opaque=False)
    c.add(star(280, 640, 140, 72, round_=16))
    moon, bite = circle(CX, 860, 140), circle(CX + 80, 820, 120)
    c.add(moon, hidden_by=bite)
    c.add(bite, clip=moon, opaque=False)
    cloud(c, 1070, 650, 300)


PAGES = [
    ("bottle", "BabyBottle", bottle), ("rattle", "Rattle", rattle), ("pacifier", "Pacifier", pacifier),
    ("teddy", "TeddyBear", teddy), ("crib", "BabyCrib", crib), ("stroller", "Stroller", stroller),
    ("rubber_duck", "RubberDuck", rubber_duck), ("bib", "Bib", bib), ("shoe", "BabyShoe", shoe),
    ("mobile", "BabyMobile", mobile),
]
