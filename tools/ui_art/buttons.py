"""Round push buttons with a white symbol, plus the tool-row halos.

A button is a coloured disc sitting on a darker lip, so it looks pressable;
the symbol is white with a soft shadow in the lip colour.
"""

from .svg import NAVY, WHITE, Path, Svg, darker, polar, poly_d, rounded_poly_d, rrect_d

SIZE = 200
OUT = 10
C = (100.0, 96.0)   # centre of the button face
R = 86.0

ORANGE = "#ff9f1c"
RED = "#f25c54"
GREEN = "#38c172"
BLUE = "#3a86ff"
PURPLE = "#9b5de5"
GREY_BLUE = "#7d8fb3"


def _button(color, symbol):
    s = Svg(SIZE, SIZE)
    lip = darker(color, 0.25)
    s.circle(C[0], C[1] + 8, R, fill=lip, stroke=NAVY, sw=OUT)
    s.circle(C[0], C[1], R, fill=color, stroke=NAVY, sw=OUT)
    s.path(Path().arc(C[0], C[1], R - 16, 200, 255, move=True).d(), stroke=WHITE, sw=10, cap="round",
           opacity=0.45)
    s.circle(*polar(C[0], C[1], R - 16, 187), 5, fill=WHITE, opacity=0.45)
    with s.group("translate(0 5)"):
        symbol(s, lip, color)
    symbol(s, WHITE, color)
    return s


def _undo(s, ink, bg):
    arrow = Path().M((76, 130)).L((104, 130)).arc(104, 100, 30, 90, -90).L((82, 70)).d()
    s.path(arrow, stroke=ink, sw=22, cap="round", join="round")
    s.path(poly_d([(52, 70), (86, 42), (86, 98)]), fill=ink, stroke=ink, sw=10, join="round")


def _trash(s, ink, bg):
    s.path(Path().M((86, 56)).L((86, 46), (114, 46), (114, 56)).d(), stroke=ink, sw=10, cap="round",
           join="round")
    s.path(rrect_d(54, 54, 92, 16, 8), fill=ink)
    s.path(rounded_poly_d([(64, 78), (136, 78), (128, 146), (72, 146)], [4, 4, 10, 10]), fill=ink)
    for x in (86, 100, 114):
        s.line((x, 92), (x, 132), stroke=bg, sw=7, cap="round")


def _save(s, ink, bg):
    s.path(Path().M((58, 98)).L((88, 128), (144, 66)).d(), stroke=ink, sw=26, cap="round", join="round")


def _back(s, ink, bg):
    s.path(Path().M((142, 96)).L((62, 96)).d(), stroke=ink, sw=24, cap="round")
    s.path(Path().M((96, 62)).L((60, 96), (96, 130)).d(), stroke=ink, sw=24, cap="round", join="round")


def _next(s, ink, bg):
    s.path(Path().M((58, 96)).L((138, 96)).d(), stroke=ink, sw=24, cap="round")
    s.path(Path().M((104, 62)).L((140, 96), (104, 130)).d(), stroke=ink, sw=24, cap="round", join="round")


def _home(s, ink, bg):
    s.path(Path().M((128, 68)).L((128, 48)).d(), stroke=ink, sw=16, cap="round")
    s.path(rounded_poly_d([(100, 44), (150, 90), (138, 90), (138, 146), (62, 146), (62, 90), (50, 90)],
                          [8, 6, 0, 6, 6, 0, 6]), fill=ink, stroke=ink, sw=6, join="round")
    s.path(rounded_poly_d([(88, 146), (88, 114), (112, 114), (112, 146)], [0, 10, 10, 0]), fill=bg)


def _settings(s, ink, bg):
    cx, cy = 100.0, 96.0
    pts = []
    teeth = 8
    for i in range(teeth):
        a = i * 360.0 / teeth
        for da, r in ((-17, 38), (-9, 52), (9, 52), (17, 38)):
            pts.append(polar(cx, cy, r, a + da))
    s.path(rounded_poly_d(pts, 3), fill=ink, stroke=ink, sw=6, join="round")
    s.circle(cx, cy, 17, fill=bg)


def _unsaved(s, ink, bg):
    # The gallery's mark on a drawing the disk has not taken yet.
    s.path(Path().M((100, 52)).L((100, 106)).d(), stroke=ink, sw=26, cap="round")
    s.circle(100, 140, 15, fill=ink)


def _play(s, ink, bg):
    s.path(rounded_poly_d([(78, 54), (148, 96), (78, 138)], 10), fill=ink, stroke=ink, sw=6, join="round")


BUTTONS = [
    ("undo", ORANGE, _undo),
    ("trash", RED, _trash),
    ("save", GREEN, _save),
    ("back", BLUE, _back),
    ("home", PURPLE, _home),
    ("settings", GREY_BLUE, _settings),
    ("play", GREEN, _play),
    ("next", GREEN, _next),
    ("unsaved", ORANGE, _unsaved),
]


# ---------------------------------------------------------------- tool halos

HALO = 260


def _halo(base, rim, glow, glow_steps):
    s = Svg(HALO, HALO)
    # soft outer glow: many faint widening rims
    for i in range(glow_steps, 0, -1):
        grow = i * 3.0
        s.rect(22 - grow, 22 - grow, 216 + 2 * grow, 216 + 2 * grow, 52 + grow, fill=glow, opacity=0.09)
    s.rect(22, 22, 216, 216, 52, fill=base, stroke=rim, sw=8)
    # white inner glow, brightest in the middle
    for i in range(1, 11):
        inset = 8 + i * 6.0
        s.rect(22 + inset, 22 + inset, 216 - 2 * inset, 216 - 2 * inset, max(10, 52 - inset), fill=WHITE,
               opacity=0.075)
    s.path(Path().M((56, 40)).L((108, 40)).d(), stroke=WHITE, sw=8, cap="round", opacity=0.75)
    return s


def pictures():
    out = {name: _button(color, fn) for name, color, fn in BUTTONS}
    out["tool_selected"] = _halo("#ffd23f", "#f4a300", "#ffc21a", 6)
    out["tool_unselected"] = _halo("#dce4f0", "#b7c3d7", "#dce4f0", 0)
    return out
