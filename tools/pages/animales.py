"""Animal pages: big round heads and bodies, smiling faces."""

from .geom import DETAIL, Pen, blob, circle, ellipse, line, poly, rect
from .parts import cheeks, eye, eyes, nose, smile, tube

CX = 676


def cat(c):
    c.add(tube([(900, 900), (1040, 860), (1080, 700), (1010, 600)], 72, 64))
    c.add(ellipse(CX, 840, 250, 200))
    for m in (False, True):
        e = poly([(470, 380), (495, 140), (650, 250)], 34)
        ie = poly([(512, 330), (525, 205), (612, 265)], 22)
        if m:
            e, ie = e.mirrored(CX), ie.mirrored(CX)
        c.add(e)
        c.add(ie)
    head = c.add(circle(CX, 450, 240))
    c.add(ellipse(CX - 130, 1010, 88, 60))
    c.add(ellipse(CX + 130, 1010, 88, 60))
    eyes(c, CX, 420, 170, 32)
    cheeks(c, CX, 520, 300, 26)
    nose(c, CX, 495, 46)
    c.detail(Pen().M(CX, 515).Q(CX - 6, 570, CX - 52, 556).shape())
    c.detail(Pen().M(CX, 515).Q(CX + 6, 570, CX + 52, 556).shape())
    for dy, a in ((-28, -30), (8, 10)):
        # whiskers stay inside the head so they never cut its outline
        c.detail(line((CX - 120, 470 + dy), (CX - 200, 470 + dy + a)), clip=head)
        c.detail(line((CX + 120, 470 + dy), (CX + 200, 470 + dy + a)), clip=head)


def dog(c):
    c.add(tube([(880, 880), (990, 840), (1060, 720)], 60, 50))
    c.add(ellipse(CX, 850, 240, 190))
    c.add(ellipse(CX - 125, 1010, 85, 58))
    c.add(ellipse(CX + 125, 1010, 85, 58))
    head = c.add(ellipse(CX, 440, 250, 225))
    c.add(ellipse(CX + 95, 385, 78, 70), clip=head)          # eye patch
    for m in (False, True):
        ear = ellipse(CX - 250, 470, 72, 160, 18)
        c.add(ear.mirrored(CX) if m else ear)
    c.add(ellipse(CX, 540, 120, 88))                          # muzzle
    eyes(c, CX, 390, 190, 30)
    c.fill(ellipse(CX, 500, 44, 30) + circle(CX + 14, 490, 9))
    c.detail(line((CX, 530), (CX, 562)))
    c.detail(Pen().M(CX - 55, 555).Q(CX - 25, 590, CX, 562).Q(CX + 25, 590, CX + 55, 555).shape())
    c.add(Pen().M(CX - 22, 575).L(CX - 22, 620).arc(CX, 620, 22, 22, 180, 0).L(CX + 22, 575)
          .Q(CX, 585, CX - 22, 575).Z().shape())              # tongue


def fish(c):
    c.add(poly([(880, 560), (1140, 380), (1100, 560), (1140, 740)], 40))       # tail
    c.add(Pen().M(470, 380).C(520, 160, 770, 160, 850, 400).Z().shape())     # top fin
    c.add(Pen().M(560, 740).C(560, 880, 730, 880, 740, 740).Z().shape())     # bottom fin
    body = c.add(ellipse(660, 560, 330, 230))
    for x in (700, 800):
        c.add(Pen().arc(x - 260, 560, 300, 300, -40, 40).shape(), clip=body)
    c.add(ellipse(690, 600, 90, 50, -20))                                      # side fin
    eye(c, 470, 510, 40)
    c.detail(Pen().M(380, 610).Q(420, 650, 470, 625).shape())
    for x, y, r in ((240, 360, 36), (200, 250, 26), (260, 170, 18)):
        c.add(circle(x, y, r))


def bird(c):
    c.add(poly([(450, 520), (215, 400), (190, 560), (230, 690), (450, 640)], 50))   # tail fan
    c.add(ellipse(CX - 40, 250, 34, 80, -25))                                       # crest
    c.add(ellipse(CX + 25, 240, 34, 85, 15))
    c.add(circle(CX, 540, 280))
    c.add(Pen().M(CX + 40, 520).C(CX - 40, 430, CX - 230, 480, CX - 250, 600)
          .C(CX - 150, 700, CX + 20, 680, CX + 40, 520).Z().shape())               # wing
    c.add(poly([(CX + 255, 420), (CX + 410, 480), (CX + 250, 545)], 26))             # beak
    c.detail(line((CX + 268, 482), (CX + 350, 482)))
    eye(c, CX + 150, 420, 36)
    c.add(ellipse(CX + 130, 530, 40, 26))
    for x in (CX - 90, CX + 70):
        c.add(poly([(x, 812), (x, 900), (x - 55, 945), (x, 900), (x + 55, 945), (x, 900), (x + 5, 945)],
                   6, closed=False), opaque=False)


def elephant(c):
    """Side view facing left: a long curling trunk and one big floppy ear."""
    for x in (520, 650, 860, 990):
        c.add(rect(x - 70, 700, 140, 280, 50))                                 # legs
        for dx in (-36, 0, 36):
            c.detail(Pen().arc(x + dx, 962, 15, 15, 180, 360).shape())         # toes
    c.union([tube([(1080, 600), (1140, 700), (1150, 780)], 28, 24), ellipse(1150, 800, 26, 42)])  # tail
    c.add(ellipse(760, 620, 350, 250))                                         # body
    head = circle(420, 470, 220)
    trunk = tube([(300, 560), (230, 680), (200, 820), (230, 930), (320, 960), (370, 900)], 130, 64)
    c.union([head, trunk])
    for y in (720, 790, 860):
        c.detail(line((150, y - 10), (300, y + 10)), clip=trunk)              # wrinkles
    c.add(ellipse(620, 480, 160, 220, 10))                                     # ear
    c.add(Pen().arc(620, 480, 105, 160, 130, 320, 10).shape(), opaque=False)   # inside of the ear
    eye(c, 340, 410, 32)
    smile(c, 370, 560, 90, 24)
    c.add(ellipse(420, 500, 34, 22))                                           # cheek


def lion(c):
    mane = [circle(CX, 560, 360)]
    for i in range(14):
        from .geom import polar
        x, y = polar(CX, 560, 380, i * 360 / 14)
        mane.append(circle(x, y, 110))
    c.union(mane)
    c.add(circle(CX - 210, 340, 70))
    c.add(circle(CX + 210, 340, 70))
    c.add(circle(CX - 210, 340, 36))
    c.add(circle(CX + 210, 340, 36))
    c.add(circle(CX, 560, 280))
    eyes(c, CX, 500, 200, 32)
    c.add(circle(CX - 58, 650, 66))
    c.add(circle(CX + 58, 650, 66))
    nose(c, CX, 595, 80)
    c.detail(Pen().M(CX - 40, 720).Q(CX, 760, CX + 40, 720).shape())
    for x, y in ((-80, 640), (-50, 670), (50, 670), (80, 640)):
        c.fill(circle(CX + x, y, 8))


def turtle(c):
    c.add(ellipse(430, 800, 80, 60))
    c.add(ellipse(880, 800, 80, 60))
    c.add(tube([(420, 690), (300, 620), (230, 560)], 120, 110))                # neck
    c.add(circle(210, 520, 130))                                              # head
    eye(c, 190, 480, 30)
    smile(c, 175, 565, 90, 22)
    c.add(ellipse(135, 535, 22, 14))
    shell = c.add(Pen().M(320, 730).C(320, 300, 1040, 300, 1040, 730).Z().shape())
    c.add(poly([(680, 420), (780, 470), (780, 590), (680, 640), (580, 590), (580, 470)], 18))
    for a, b in (((680, 420), (680, 300)), ((780, 470), (900, 410)), ((780, 590), (960, 650)),
                 ((580, 590), (400, 650)), ((580, 470), (460, 410))):
        c.add(line(a, b), clip=shell, opaque=False)
    c.add(rect(290, 700, 780, 70, 35))


def duck(c):
    c.add(poly([(560, 870), (530, 960), (470, 990), (620, 990), (590, 960), (610, 870)], 14))
    c.add(poly([(760, 870), (730, 960), (670, 990), (820, 990), (790, 960), (810, 870)], 14))
    body = Pen().M(300, 600).C(300, 900, 1000, 960, 1080, 640).C(1100, 560, 1150, 470, 1120, 420) \
        .C(1030, 500, 960, 510, 800, 520).C(600, 520, 300, 480, 300, 600).Z().shape()
    head = circle(450, 380, 190)
    c.union([body, head])
    c.add(Pen().M(560, 640).C(640, 560, 860, 560, 900, 620).C(860, 760, 660, 780, 560, 640).Z().shape())
    c.add(Pen().M(290, 380).C(200, 360, 130, 400, 150, 450).C(180, 490, 270, 470, 310, 450).Z().shape())
    c.detail(Pen().M(160, 440).Q(230, 430, 300, 415).shape())
    eye(c, 460, 330, 32)
    c.add(ellipse(520, 430, 34, 22))


def rabbit(c):
    for m in (False, True):
        ear = ellipse(CX - 100, 250, 70, 190, -8)
        inner = ellipse(CX - 100, 270, 34, 130, -8)
        c.add(ear.mirrored(CX) if m else ear)
        c.add(inner.mirrored(CX) if m else inner)
    c.add(ellipse(CX, 880, 230, 180))
    c.add(ellipse(CX, 900, 120, 110))                                         # tummy
    c.add(ellipse(CX - 150, 1030, 95, 55))
    c.add(ellipse(CX + 150, 1030, 95, 55))
    head = c.add(circle(CX, 530, 220))
    eyes(c, CX, 500, 160, 30)
    cheeks(c, CX, 590, 280, 24)
    nose(c, CX, 570, 40)
    c.add(Pen().M(CX - 36, 615).L(CX - 36, 660).Q(CX - 36, 675, CX - 20, 675).L(CX + 20, 675)
          .Q(CX + 36, 675, CX + 36, 660).L(CX + 36, 615).Z().shape(), DETAIL)
    c.detail(line((CX, 615), (CX, 675)))
    c.detail(Pen().M(CX - 60, 605).Q(CX, 640, CX + 60, 605).shape())
    for dy, a in ((-12, -26), (18, 12)):
        c.detail(line((CX - 110, 590 + dy), (CX - 200, 590 + dy + a)), clip=head)
        c.detail(line((CX + 110, 590 + dy), (CX + 200, 590 + dy + a)), clip=head)


def cow(c):
    for m in (False, True):
        horn = tube([(CX - 130, 260), (CX - 190, 200), (CX - 200, 120)], 60, 34)
        ear = ellipse(CX - 290, 340, 110, 55, 20)
        c.add(horn.mirrored(CX) if m else horn)
        c.add(ear.mirrored(CX) if m else ear)
    c.add(Pen().M(CX - 230, 300).C(CX - 230, 160, CX + 230, 160, CX + 230, 300)
          .C(CX + 230, 500, CX + 200, 600, CX, 640).C(CX - 200, 600, CX - 230, 500, CX - 230, 300)
          .Z().shape())
    c.add(blob([(CX + 40, 290), (CX + 150, 270), (CX + 175, 380), (CX + 120, 450), (CX + 40, 400)]))
    c.add(blob([(CX - 150, 250), (CX - 50, 240), (CX - 40, 310), (CX - 140, 320)]))
    c.add(ellipse(CX, 650, 230, 150))                                        # muzzle
    c.fill(ellipse(CX - 80, 630, 24, 36, 15))
    c.fill(ellipse(CX + 80, 630, 24, 36, -15))
    c.detail(Pen().M(CX - 70, 715).Q(CX, 760, CX + 70, 715).shape())
    eyes(c, CX, 370, 200, 32)


PAGES = [
    ("cat", "Cat", cat), ("dog", "Dog", dog), ("fish", "Fish", fish), ("bird", "Bird", bird),
    ("elephant", "Elephant", elephant), ("lion", "Lion", lion), ("turtle", "Turtle", turtle),
    ("duck", "Duck", duck), ("rabbit", "Rabbit", rabbit), ("cow", "Cow", cow),
]
