#!/usr/bin/python3
"""Regenerates the colors game's pictures under assets/colorsGame/.

  objetos/{object}_{color}.svg   every object kind in every color (256 x 256)
  bolso/bolso_{color}.svg        a bag's front panel, drawn over what lies in it (480 x 280)
  bolso/interior_{color}.svg     the bag's back wall and handles, drawn behind it (480 x 230)
                                 (both cut from a 480 x 520 frame centred on the bag)
  piso.svg, estante.svg          the room in pieces: the floor, a shelf

The house style of the UI art: flat bright colours, thick navy outlines, a little
white shine, no words. Every color also has its own emblem (heart, circle, star,
...): big on its bag, small on a badge of every object of that color, so a child
who cannot tell red from green can still match them by shape.

Output is deterministic; stale SVGs in the two folders are removed.
Usage: tools/make_colors_art.py
Needs: Debian's python3 only.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ui_art.svg import (NAVY, WHITE, Path, Svg, circle_d, darker, heart_d, lighter,  # noqa: E402
                        rrect_d, smooth_closed_d, star_d, poly_d, polar)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "assets", "colorsGame")
SW = 10  # outline width of the objects

# Suffix, fill and emblem; kept far apart in hue and lightness for a small child's eye.
COLORS = [
    ("rojo", "#e63946", "heart"),
    ("azul", "#2f7fe0", "circle"),
    ("amarillo", "#ffd23f", "star"),
    ("verde", "#43b649", "triangle"),
    ("naranja", "#ff8c1a", "square"),
    ("morado", "#8e4fd1", "diamond"),
    ("rosa", "#ff8fc8", "flower"),
]


# ---------------------------------------------------------------- emblems

def emblem(svg, kind, cx, cy, s, fill, sw):
    """One color's shape, about 2s across."""
    if kind == "heart":
        svg.outlined(heart_d(cx, cy + s * 0.05, s * 0.95), fill, sw)
    elif kind == "circle":
        svg.outlined(circle_d(cx, cy, s * 0.85), fill, sw)
    elif kind == "star":
        svg.outlined(star_d(cx, cy + s * 0.08, s * 1.05, s * 0.45, round_r=s * 0.06), fill, sw)
    elif kind == "triangle":
        pts = [(cx, cy - s * 0.9), (cx + s * 1.0, cy + s * 0.8), (cx - s * 1.0, cy + s * 0.8)]
        svg.outlined(poly_d(pts), fill, sw)
    elif kind == "square":
        svg.outlined(rrect_d(cx - s * 0.78, cy - s * 0.78, s * 1.56, s * 1.56, s * 0.12), fill, sw)
    elif kind == "diamond":
        pts = [(cx, cy - s), (cx + s * 0.75, cy), (cx, cy + s), (cx - s * 0.75, cy)]
        svg.outlined(poly_d(pts), fill, sw)
    elif kind == "flower":
        for a in range(0, 360, 72):
            px, py = polar(cx, cy, s * 0.5, a - 90)
            svg.outlined(circle_d(px, py, s * 0.42), fill, sw)
        svg.outlined(circle_d(cx, cy, s * 0.34), WHITE, sw)
    else:
        raise ValueError(kind)


def badge(svg, kind, fill):
    """The color's emblem on a white disc, top right of an object."""
    svg.outlined(circle_d(214, 42, 34), WHITE, 7)
    emblem(svg, kind, 214, 42, 20, fill, 5)


def shine(svg, cx, cy, rx, ry):
    svg.ellipse(cx, cy, rx, ry, fill=WHITE, opacity=0.55)


# ---------------------------------------------------------------- objects (256 x 256)

def pelota(svg, c):
    svg.outlined(circle_d(128, 136, 104), c, SW)
    band = Path().M((36, 96)).C((90, 130), (166, 130), (220, 96)).L((228, 132)) \
        .C((170, 168), (86, 168), (28, 132)).Z().d()
    svg.outlined(band, WHITE, 7)
    svg.outlined(circle_d(128, 136, 104), "none", SW)
    shine(svg, 88, 84, 22, 13)


def coche(svg, c):
    cabin = rrect_d(64, 58, 124, 86, 26)
    svg.outlined(cabin, c, SW)
    svg.outlined(rrect_d(80, 72, 42, 52, 10), "#d8f1ff", 7)
    svg.outlined(rrect_d(132, 72, 42, 52, 10), "#d8f1ff", 7)
    svg.outlined(rrect_d(20, 124, 216, 78, 30), c, SW)
    svg.outlined(circle_d(34, 152, 9), "#fff3a8", 6)
    for x in (72, 184):
        svg.outlined(circle_d(x, 202, 30), NAVY, SW)
        svg.circle(x, 202, 12, fill="#c9ced8")
    shine(svg, 70, 140, 24, 8)


def taza(svg, c):
    svg.path(circle_d(196, 132, 40), stroke=NAVY, sw=36, cap="round", join="round")
    svg.path(circle_d(196, 132, 40), stroke=c, sw=18, cap="round", join="round")
    body = Path().M((40, 62)).L((192, 62)).C((192, 140), (180, 214), (116, 214)) \
        .C((52, 214), (40, 140), (40, 62)).Z().d()
    svg.outlined(body, c, SW)
    svg.outlined(circle_d(116, 62, 76, ry=18), lighter(c, 0.45), SW)
    svg.ellipse(116, 66, 62, 10, fill=darker(c, 0.35))
    shine(svg, 70, 120, 10, 30)


def calcetin(svg, c):
    sock = Path().M((76, 30)).L((150, 30)).L((150, 150)).C((150, 170), (166, 178), (190, 182)) \
        .C((236, 190), (238, 236), (200, 236)).L((110, 236)).C((70, 236), (58, 206), (70, 178)) \
        .C((76, 160), (76, 150), (76, 140)).Z().d()
    svg.outlined(sock, c, SW)
    svg.outlined(rrect_d(68, 22, 90, 40, 12), WHITE, SW)
    for y in (96, 124):
        svg.path(Path().M((80, y)).L((146, y)).d(), stroke=lighter(c, 0.5), sw=10, cap="round")
    heel = Path().M((70, 186)).C((76, 214), (96, 234), (118, 236)).d()
    svg.path(heel, stroke=darker(c, 0.3), sw=12, cap="round")


def manzana(svg, c):
    svg.path(Path().M((128, 70)).C((126, 52), (132, 36), (144, 24)).d(), stroke=NAVY, sw=14, cap="round")
    leaf = Path().M((140, 52)).C((160, 20), (196, 20), (210, 30)).C((196, 60), (166, 66), (140, 52)).Z().d()
    svg.outlined(leaf, "#3a9d3a" if c != "#43b649" else "#2a7a2e", 7)
    apple = Path().M((128, 76)).C((168, 48), (236, 66), (230, 140)).C((226, 200), (180, 236), (150, 232)) \
        .C((138, 230), (134, 226), (128, 226)).C((122, 226), (118, 230), (106, 232)) \
        .C((76, 236), (30, 200), (26, 140)).C((20, 66), (88, 48), (128, 76)).Z().d()
    svg.outlined(apple, c, SW)
    shine(svg, 76, 116, 14, 26)


def pato(svg, c):
    body = Path().M((30, 150)).C((30, 110), (70, 120), (110, 132)).C((150, 142), (200, 120), (224, 138)) \
        .C((236, 190), (190, 226), (128, 226)).C((66, 226), (30, 196), (30, 150)).Z().d()
    svg.outlined(body, c, SW)
    beak_c = "#ff8c1a" if c != "#ff8c1a" else "#ffd23f"
    beak = Path().M((176, 84)).C((206, 78), (236, 86), (238, 98)).C((228, 112), (200, 112), (176, 106)).Z().d()
    svg.outlined(beak, beak_c, 8)
    svg.outlined(circle_d(150, 88, 44), c, SW)
    svg.circle(162, 78, 9, fill=NAVY)
    svg.circle(165, 75, 3, fill=WHITE)
    wing = Path().M((80, 160)).C((110, 150), (150, 156), (166, 176)).C((140, 196), (100, 192), (80, 160)).Z().d()
    svg.outlined(wing, darker(c, 0.15), 7)
    shine(svg, 134, 66, 12, 7)


def sombrero(svg, c):
    svg.outlined(circle_d(128, 186, 116, ry=34), c, SW)
    crown = Path().M((62, 186)).C((56, 120), (70, 60), (128, 58)).C((186, 60), (200, 120), (194, 186)) \
        .C((160, 200), (96, 200), (62, 186)).Z().d()
    svg.outlined(crown, c, SW)
    band = Path().M((64, 150)).C((100, 164), (156, 164), (192, 150)).L((194, 182)) \
        .C((156, 196), (100, 196), (62, 182)).Z().d()
    svg.outlined(band, darker(c, 0.35), 7)
    shine(svg, 98, 96, 10, 22)


def bota(svg, c):
    boot = Path().M((70, 24)).L((150, 24)).L((150, 140)).C((190, 150), (232, 164), (232, 200)) \
        .L((232, 214)).L((52, 214)).L((52, 150)).C((62, 120), (70, 90), (70, 24)).Z().d()
    svg.outlined(boot, c, SW)
    svg.outlined(rrect_d(44, 204, 196, 32, 12), darker(c, 0.45), SW)
    svg.outlined(rrect_d(62, 20, 96, 30, 10), lighter(c, 0.4), 8)
    shine(svg, 92, 100, 8, 28)


def globo(svg, c):
    svg.path(Path().M((128, 196)).C((110, 214), (146, 226), (124, 250)).d(), stroke=NAVY, sw=6, cap="round")
    svg.outlined(poly_d([(128, 184), (144, 204), (112, 204)]), c, 7)
    svg.outlined(circle_d(128, 100, 78, ry=92), c, SW)
    shine(svg, 96, 62, 14, 22)


def pez(svg, c):
    tail = Path().M((64, 128)).L((18, 82)).C((10, 110), (10, 146), (18, 174)).Z().d()
    svg.outlined(tail, darker(c, 0.15), SW)
    fin = Path().M((110, 70)).C((130, 40), (170, 44), (176, 74)).Z().d()
    svg.outlined(fin, darker(c, 0.15), 8)
    svg.outlined(circle_d(140, 128, 92, ry=62), c, SW)
    svg.circle(190, 114, 12, fill=NAVY)
    svg.circle(194, 110, 4, fill=WHITE)
    svg.path(Path().M((214, 146)).C((206, 154), (196, 154), (190, 148)).d(), stroke=NAVY, sw=6, cap="round")
    for x in (110, 138):
        svg.path(Path().M((x, 100)).C((x + 14, 120), (x + 14, 138), (x, 158)).d(),
                 stroke=lighter(c, 0.4), sw=7, cap="round")
    shine(svg, 150, 86, 18, 7)


def osito(svg, c):
    for x in (70, 186):
        svg.outlined(circle_d(x, 48, 28), c, SW)
        svg.circle(x, 48, 13, fill=lighter(c, 0.45))
    svg.outlined(circle_d(128, 190, 76, ry=56), c, SW)
    svg.outlined(circle_d(128, 190, 40, ry=30), lighter(c, 0.45), 7)
    svg.outlined(circle_d(128, 96, 72, ry=64), c, SW)
    svg.outlined(circle_d(128, 118, 30, ry=22), lighter(c, 0.45), 7)
    svg.circle(128, 108, 9, fill=NAVY)
    svg.path(Path().M((128, 116)).C((124, 128), (116, 130), (110, 126)).d(), stroke=NAVY, sw=5, cap="round")
    svg.path(Path().M((128, 116)).C((132, 128), (140, 130), (146, 126)).d(), stroke=NAVY, sw=5, cap="round")
    svg.circle(102, 86, 8, fill=NAVY)
    svg.circle(154, 86, 8, fill=NAVY)


def cubo(svg, c):
    top = poly_d([(40, 78), (110, 40), (226, 62), (156, 100)])
    side = poly_d([(156, 100), (226, 62), (226, 182), (156, 226)])
    front = poly_d([(40, 78), (156, 100), (156, 226), (40, 200)])
    svg.path(top, fill=lighter(c, 0.35), stroke=NAVY, sw=SW, join="round")
    svg.path(side, fill=darker(c, 0.25), stroke=NAVY, sw=SW, join="round")
    svg.path(front, fill=c, stroke=NAVY, sw=SW, join="round")
    svg.outlined(star_d(98, 150, 36, 16, round_r=3), WHITE, 6)


OBJECTS = [("pelota", pelota), ("coche", coche), ("taza", taza), ("calcetin", calcetin),
           ("manzana", manzana), ("pato", pato), ("sombrero", sombrero), ("bota", bota),
           ("globo", globo), ("pez", pez), ("osito", osito), ("cubo", cubo)]


# ---------------------------------------------------------------- bags (480 x 520)

def bag_outline():
    return [(48, 232), (432, 232), (452, 492), (28, 492)]


# Both are drawn on the bag's 480 x 520 frame and cropped to what they cover (the renderer
# pays for every pixel of a picture, clear ones too); the scene keeps the frame's centre as
# the bag's position through the sprites' pivots.
INTERIOR_TOP, INTERIOR_H = 80, 230
FRONT_TOP, FRONT_H = 222, 280


def interior(c):
    svg = Svg(480, INTERIOR_H)
    with svg.group(f"translate(0 {-INTERIOR_TOP})"):
        for x0, x1 in ((110, 200), (280, 370)):
            handle = Path().M((x0, 250)).C((x0, 60), (x1, 60), (x1, 250)).d()
            svg.path(handle, stroke=NAVY, sw=34, cap="round")
            svg.path(handle, stroke=darker(c, 0.1), sw=18, cap="round")
        back = Path().M((60, 212)).C((160, 180), (320, 180), (420, 212)).L((432, 300)).L((48, 300)).Z().d()
        svg.outlined(back, darker(c, 0.45), SW)
    return svg


def front(c, kind):
    svg = Svg(480, FRONT_H)
    with svg.group(f"translate(0 {-FRONT_TOP})"):
        front_panel(svg, c, kind)
    return svg


def front_panel(svg, c, kind):
    pts = bag_outline()
    svg.outlined(poly_d(pts), c, 12)
    # A band of small emblems along the rim and one big one: the color's pattern.
    svg.path(poly_d([(48, 232), (432, 232), (436, 290), (44, 290)]), fill=lighter(c, 0.35), stroke=NAVY,
             sw=8, join="round")
    for i in range(6):
        emblem(svg, kind, 84 + i * 62, 261, 17, WHITE, 4)
    svg.outlined(circle_d(240, 392, 78), WHITE, 9)
    emblem(svg, kind, 240, 392, 52, c, 8)
    svg.path(poly_d(pts), stroke=NAVY, sw=12, join="round")
    shine(svg, 86, 360, 10, 40)


# ---------------------------------------------------------------- the room
# In pieces the scene places (the wall is the camera's colour, #bfe6ff): a floor and one
# shelf drawn three times are far cheaper to rasterise and draw than a whole picture.

def piso():
    svg = Svg(2208, 393)
    svg.rect(0, 4, 2208, 389, fill="#ffd9a3")
    svg.path(Path().M((0, 4)).L((2208, 4)).d(), stroke=NAVY, sw=8)
    for row, y in enumerate((94, 214, 334)):
        for i in range(8):
            x = i * 300 + 40 + row * 150
            svg.path(Path().M((x, y)).L((x + 140, y)).d(), stroke="#f2bd7c", sw=10, cap="round")
    return svg


def estante():
    svg = Svg(408, 86)
    for dx in (-120, 120):
        cx = 204 + dx
        svg.outlined(poly_d([(cx - 14, 40), (cx + 14, 40), (cx, 82)]), "#c98a4b", 7)
    svg.outlined(rrect_d(4, 4, 400, 36, 12), "#e0a05e", 8)
    svg.rect(20, 10, 368, 8, r=4, fill="#f4c48c")
    return svg


# ---------------------------------------------------------------- run

def pictures():
    out = {}
    for name, fill, kind in COLORS:
        for obj, draw in OBJECTS:
            svg = Svg(256, 256)
            draw(svg, fill)
            badge(svg, kind, fill)
            out[f"objetos/{obj}_{name}"] = svg
        out[f"bolso/bolso_{name}"] = front(fill, kind)
        out[f"bolso/interior_{name}"] = interior(fill)
    out["piso"] = piso()
    out["estante"] = estante()
    return out


def main():
    pics = pictures()
    for folder in ("objetos", "bolso"):
        d = os.path.join(DEST, folder)
        os.makedirs(d, exist_ok=True)
        for f in os.listdir(d):
            if f.endswith(".svg") and f"{folder}/{f[:-4]}" not in pics:
                os.remove(os.path.join(d, f))
    total = 0
    for rel, svg in sorted(pics.items()):
        text = svg.text()
        total += len(text)
        with open(os.path.join(DEST, rel + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(text)
    print(f"make_colors_art: wrote {len(pics)} pictures, {total // 1024} KiB in assets/colorsGame")


if __name__ == "__main__":
    main()
