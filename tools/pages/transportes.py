"""Vehicle pages, all side views with big round wheels."""

from .geom import DETAIL, Pen, circle, ellipse, line, poly, rect, star
from .parts import cloud, tube, wheel

CX = 676


def car(c):
    c.add(poly([(400, 520), (500, 300), (820, 300), (960, 520)], 50))          # cabin
    c.add(poly([(450, 510), (530, 350), (650, 350), (650, 510)], 24))         # windows
    c.add(poly([(700, 510), (700, 350), (800, 350), (890, 510)], 24))
    c.add(rect(180, 500, 1000, 260, 110))                                     # body
    c.add(line((675, 520), (675, 740)), opaque=False)
    c.add(rect(720, 560, 70, 24, 12))
    c.add(ellipse(1130, 590, 34, 44))                                         # headlight
    c.add(rect(160, 580, 60, 40, 18))
    wheel(c, 400, 770, 130)
    wheel(c, 960, 770, 130)


def bus(c):
    c.add(rect(120, 260, 1110, 560, 90))
    for i in range(4):
        c.add(rect(190 + i * 200, 330, 160, 170, 34))
    c.add(rect(990, 330, 170, 420, 30))                                       # door
    c.add(line((1075, 340), (1075, 740)), opaque=False)
    c.add(Pen().M(120, 580).L(990, 580).shape(), clip=rect(120, 260, 1110, 560, 90), opaque=False)
    c.add(Pen().M(120, 640).L(990, 640).shape(), clip=rect(120, 260, 1110, 560, 90), opaque=False)
    c.add(ellipse(1195, 720, 30, 40))
    wheel(c, 340, 830, 120)
    wheel(c, 880, 830, 120)


def plane(c):
    c.add(poly([(260, 500), (170, 200), (300, 200), (470, 480)], 40))          # tail fin
    c.add(poly([(560, 430), (760, 190), (880, 190), (820, 440)], 40))          # far wing
    c.add(Pen().M(180, 470).C(300, 400, 900, 380, 1050, 420).C(1200, 460, 1230, 600, 1100, 650)
          .C(900, 700, 300, 700, 200, 600).C(160, 560, 150, 500, 180, 470).Z().shape())
    c.add(Pen().M(1040, 430).C(1120, 440, 1160, 480, 1180, 520).L(1060, 520).Q(1030, 520, 1030, 490)
          .Z().shape())                                                        # cockpit
    for x in (420, 540, 660, 780, 900):
        c.add(circle(x, 520, 36))
    c.add(poly([(560, 600), (830, 600), (700, 900), (560, 900)], 50))          # near wing
    c.add(poly([(190, 560), (80, 620), (300, 620)], 24))                      # stabiliser
    cloud(c, 1000, 900, 300)
    cloud(c, 200, 880, 220)


def train(c):
    for x, y, r in ((520, 170, 60), (430, 110, 46), (340, 80, 34)):
        c.add(circle(x, y, r))
    c.add(poly([(540, 400), (560, 250), (680, 250), (700, 400)], 16))         # chimney
    c.add(rect(520, 230, 200, 50, 20))
    c.add(rect(850, 240, 380, 90, 40))                                        # roof
    c.add(rect(880, 300, 320, 520, 30))                                       # cab
    c.add(rect(950, 370, 180, 170, 30))
    c.add(rect(380, 390, 520, 300, 120))                                      # boiler
    c.add(circle(450, 540, 50))
    c.add(rect(300, 660, 930, 140, 40))                                       # chassis
    c.add(poly([(300, 700), (190, 880), (330, 880)], 18))                     # cowcatcher
    for x, r in ((470, 100), (720, 100), (1030, 130)):
        wheel(c, x, 860, r, 0.35)
    c.add(rect(440, 830, 620, 40, 20))                                        # rod


def bicycle(c):
    for x in (320, 1030):
        c.add(circle(x, 780, 230))
        c.add(circle(x, 780, 170))
        c.add(circle(x, 780, 40))
    frame = [tube([(320, 780), (600, 780)], 40, 40), tube([(600, 780), (900, 470)], 40, 40),
             tube([(430, 470), (900, 470)], 40, 40), tube([(320, 780), (430, 470)], 40, 40),
             tube([(600, 780), (430, 470)], 40, 40), tube([(410, 400), (430, 470)], 40, 40),
             tube([(900, 470), (1030, 780)], 40, 40), tube([(900, 470), (870, 330)], 40, 40)]
    c.union(frame)
    c.add(ellipse(410, 390, 100, 36))                                         # seat
    c.add(tube([(870, 330), (960, 300)], 44, 44))                             # handlebar
    c.add(circle(600, 780, 60))


def truck(c):
    c.add(rect(120, 280, 720, 470, 40))                                       # cargo box
    c.add(poly([(840, 390), (1060, 390), (1210, 560), (1210, 760), (840, 760)], 40))   # cab
    c.add(poly([(880, 430), (1040, 430), (1150, 570), (880, 570)], 24))
    c.add(rect(1160, 640, 60, 40, 14))
    c.add(rect(100, 740, 1140, 60, 30))                                       # bumper/chassis
    for x in (300, 560, 1010):
        wheel(c, x, 810, 120)


def helicopter(c):
    c.add(rect(CX - 20, 150, 40, 140, 16))                                    # mast
    c.add(rect(CX - 470, 120, 940, 50, 25))                                   # rotor
    c.add(tube([(CX + 200, 470), (CX + 500, 420)], 110, 70))                 # tail boom
    c.add(ellipse(CX + 510, 410, 40, 110))                                    # tail rotor
    c.add(line((CX - 180, 700), (CX - 200, 830)), opaque=False)
    c.add(line((CX + 140, 700), (CX + 160, 830)), opaque=False)
    c.add(rect(CX - 380, 810, 660, 50, 25))                                   # skid
    body = c.add(ellipse(CX - 20, 500, 330, 230))
    c.add(Pen().M(CX - 330, 470).C(CX - 330, 330, CX - 200, 290, CX - 60, 290).L(CX - 60, 500)
          .Q(CX - 60, 520, CX - 80, 520).L(CX - 320, 520).Z().shape(), clip=body)   # window
    c.add(circle(CX + 110, 450, 50))
    c.add(rect(CX - 40, 270, 120, 40, 18))


def rocket(c):
    c.add(Pen().M(CX - 100, 880).C(CX - 120, 980, CX - 40, 1040, CX, 1090)
          .C(CX + 40, 1040, CX + 120, 980, CX + 100, 880).Z().shape())          # flame
    c.add(Pen().M(CX - 50, 880).C(CX - 60, 940, CX - 20, 980, CX, 1000)
          .C(CX + 20, 980, CX + 60, 940, CX + 50, 880).Z().shape())
    c.add(poly([(CX - 150, 620), (CX - 300, 820), (CX - 300, 920), (CX - 150, 860)], 30))
    c.add(poly([(CX + 150, 620), (CX + 300, 820), (CX + 300, 920), (CX + 150, 860)], 30))
    body = Pen().M(CX, 80).C(CX + 160, 180, CX + 190, 400, CX + 180, 640).L(CX + 160, 880) \
        .L(CX - 160, 880).L(CX - 180, 640).C(CX - 190, 400, CX - 160, 180, CX, 80).Z().shape()
    c.add(body)
    c.add(Pen().arc(CX, 420, 200, 120, 200, 340).shape(), clip=body, opaque=False)
    c.add(circle(CX, 500, 90))
    c.add(circle(CX, 500, 60))
    c.add(rect(CX - 40, 620, 80, 270, 30))
    for x, y, r in ((250, 250, 60), (1080, 330, 70), (1100, 760, 50), (260, 640, 45)):
        c.add(star(x, y, r, r * 0.5, round_=8))


def tractor(c):
    c.add(rect(860, 280, 40, 170, 14))                                        # exhaust
    c.add(rect(840, 260, 80, 40, 16))
    c.add(rect(340, 240, 380, 60, 24))                                        # roof
    c.add(rect(380, 280, 300, 330, 20))                                       # cab
    c.add(rect(430, 330, 200, 200, 26))
    c.add(rect(560, 440, 560, 260, 50))                                       # hood
    for y in (500, 560, 620):
        c.add(line((980, y), (1080, y)), DETAIL, opaque=False)
    c.add(Pen().arc(420, 760, 310, 310, 180, 360).Z().shape())                # fender
    wheel(c, 420, 780, 270, 0.4)
    wheel(c, 1000, 840, 160, 0.4)


PAGES = [
    ("car", "Car", car), ("bus", "Bus", bus), ("plane", "Plane", plane), ("train", "Train", train),
    ("bicycle", "Bicycle", bicycle), ("truck", "Truck", truck), ("helicopter", "Helicopter", helicopter),
    ("rocket", "Rocket", rocket), ("tractor", "Tractor", tractor),
]
