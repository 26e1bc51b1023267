#!/usr/bin/python3
"""Regenerates the puzzle boards' pictures and catalog under assets/puzzle/.

Writes, from tools/puzzle/catalog.py:
  assets/puzzle/boards.json            every board: sounds folder, music, and each piece's
                                       name, emoji glyph and silhouette place
  assets/puzzle/<board>/background.svg a bright, simple scene for the board's theme
  assets/puzzle/tray.svg               the basket the next piece waits in
  assets/puzzle/card.svg               the frame of a board's button in the puzzle menu
  assets/puzzle/balloon_<colour>.svg   the celebration's balloons

The pieces themselves are emoji from Debian's fonts-noto-color-emoji, drawn by the app at
run time with a white sticker edge; their silhouettes are the same shape filled dark.
Backgrounds keep their decoration to the edges and their colours soft, so the dark
silhouettes are what stands out. Only path, circle, ellipse, rect and g are written (what
SDL_image's SVG reader takes). Output is deterministic. The build never runs this.

Usage: tools/make_puzzle_art.py
Needs: Debian's python3 only.
"""

import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from puzzle.catalog import BOARDS, places  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "assets", "puzzle")
W, H = 2208, 1242
# Backgrounds bleed above and below the 16:9 picture, so a 4:3 view shows more sky and ground
# instead of a cut through the scene's sides; 16:9 shows the middle, as drawn.
BLEED = 207
TOP, BOTTOM = -BLEED, H + BLEED
NAVY = "#2b2d42"


def n(v):
    s = f"{v:.1f}".rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def svg(body, w=W, h=H):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            + "".join(body) + "</svg>\n")


def rect(x, y, w, h, fill, rx=0, opacity=None, stroke=None, sw=0):
    o = f' opacity="{n(opacity)}"' if opacity is not None else ""
    s = f' stroke="{stroke}" stroke-width="{n(sw)}"' if stroke else ""
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" rx="{n(rx)}" fill="{fill}"{s}{o}/>\n'


def circle(cx, cy, r, fill, opacity=None):
    o = f' opacity="{n(opacity)}"' if opacity is not None else ""
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" fill="{fill}"{o}/>\n'


def path(d, fill, opacity=None, stroke=None, sw=0):
    o = f' opacity="{n(opacity)}"' if opacity is not None else ""
    s = f' stroke="{stroke}" stroke-width="{n(sw)}" stroke-linecap="round" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{s}{o}/>\n'


def hills(y, amp, fill, phase=0.0, waves=3):
    pts = []
    for i in range(0, 65):
        x = W * i / 64
        pts.append(f"{n(x)} {n(y - amp * math.sin(phase + waves * math.pi * i / 64))}")
    return path("M0 " + n(BOTTOM) + " L" + " L".join(pts) + f" L{W} {BOTTOM} Z", fill)


def cloud(cx, cy, s, fill="#ffffff", opacity=0.9):
    return "".join(circle(cx + dx * s, cy + dy * s, r * s, fill, opacity)
                   for dx, dy, r in ((-60, 10, 50), (0, -15, 65), (65, 8, 48), (0, 25, 45)))


def sun(cx, cy, r):
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        x1, y1 = cx + math.cos(a) * r * 1.25, cy + math.sin(a) * r * 1.25
        x2, y2 = cx + math.cos(a) * r * 1.6, cy + math.sin(a) * r * 1.6
        rays.append(path(f"M{n(x1)} {n(y1)} L{n(x2)} {n(y2)}", "none", stroke="#ffc93c", sw=18))
    return "".join(rays) + circle(cx, cy, r, "#ffd84d")


def flowers(rng, y0, y1, colors, count):
    out = []
    for _ in range(count):
        x = rng.choice([rng.uniform(40, 380), rng.uniform(1900, 2170)])
        y = rng.uniform(y0, y1)
        c = rng.choice(colors)
        for k in range(5):
            a = k * 2 * math.pi / 5
            out.append(circle(x + 16 * math.cos(a), y + 16 * math.sin(a), 13, c))
        out.append(circle(x, y, 10, "#ffe066"))
    return out


def stars(rng, count, color, rmin, rmax, region=(0, W, 0, H)):
    out = []
    for _ in range(count):
        x, y = rng.uniform(region[0], region[1]), rng.uniform(region[2], region[3])
        r = rng.uniform(rmin, rmax)
        pts = []
        for k in range(10):
            a = -math.pi / 2 + k * math.pi / 5
            rr = r if k % 2 == 0 else r * 0.45
            pts.append(f"{n(x + rr * math.cos(a))} {n(y + rr * math.sin(a))}")
        out.append(path("M" + " L".join(pts) + " Z", color))
    return out


def bled(body):
    """A background: drawn on the 16:9 picture's coordinates, with its bleed in view."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{BOTTOM - TOP}" '
            f'viewBox="0 {TOP} {W} {BOTTOM - TOP}">\n' + "".join(body) + "</svg>\n")


def background(board_id, colors):
    sky, ground, accent = colors
    rng = random.Random(board_id)
    b = [rect(0, TOP, W, BOTTOM - TOP, sky)]
    if board_id == "space":
        b += stars(rng, 60, "#ffffff", 4, 10, (0, W, TOP, BOTTOM))
        b += stars(rng, 8, accent, 14, 24, (0, 420, 0, H))
        b.append(circle(2050, 140, 90, "#ff9f6e", 0.9))
        b.append(path("M1950 150 Q2050 90 2150 150", "none", stroke="#ffd1a8", sw=10))
        b.append(hills(1130, 40, ground, 0.5, 2))
        return bled(b)
    if board_id == "sea":
        b.append(rect(0, 230, W, BOTTOM - 230, ground))
        for k in range(6):
            y = 250 + k * 170
            b.append(path(" ".join(f"{'M' if i == 0 else 'L'}{n(W * i / 48)} {n(y + 10 * math.sin(i * 0.9 + k))}"
                                   for i in range(49)), "none", stroke="#8fd3ff", sw=6, opacity=0.35))
        b.append(path(f"M0 1160 Q550 1090 1100 1150 T{W} 1140 L{W} {BOTTOM} L0 {BOTTOM} Z", accent))
        for _ in range(18):
            b.append(circle(rng.choice([rng.uniform(30, 360), rng.uniform(1880, 2180)]), rng.uniform(300, 1050),
                            rng.uniform(8, 22), "#e8f8ff", 0.6))
        b.append(sun(2060, 110, 60))
        return bled(b)
    # Land boards: sun, clouds, a soft ground.
    if board_id not in ("kitchen", "clothes", "music", "toys"):
        b.append(sun(2050, 150, 75))
        b.append(cloud(520, 140, 1.1))
        b.append(cloud(1500, 110, 0.9))
    if board_id == "kitchen":
        for x in range(0, W, 120):
            for y in range(-240, 900, 120):
                b.append(rect(x + 4, y + 4, 112, 112, "#ffffff", 10, 0.55))
        b.append(rect(0, 900, W, BOTTOM - 900, ground))
        b.append(rect(0, 880, W, 40, "#c99a5b"))
    elif board_id == "clothes":
        for x in range(0, W, 160):
            b.append(rect(x, TOP, 80, BOTTOM - TOP, "#d4efff", 0, 0.7))
        b.append(rect(0, 1040, W, BOTTOM - 1040, ground))
        b.append(path(f"M60 70 L{W - 60} 70", "none", stroke="#a0785a", sw=16))
    elif board_id == "music":
        b.append(path(f"M0 {TOP} L260 {TOP} Q200 600 300 {BOTTOM} L0 {BOTTOM} Z", accent, 0.85))
        b.append(path(f"M{W} {TOP} L{W - 260} {TOP} Q{W - 200} 600 {W - 300} {BOTTOM} L{W} {BOTTOM} Z", accent, 0.85))
        b.append(rect(0, 1060, W, BOTTOM - 1060, ground))
        for k in range(7):
            x, y = rng.uniform(330, 1900), rng.uniform(40, 140)
            b.append(circle(x, y, 16, "#b28dff", 0.5))
            b.append(path(f"M{n(x + 14)} {n(y)} L{n(x + 14)} {n(y - 60)}", "none", stroke="#b28dff", sw=6, opacity=0.5))
    elif board_id == "toys":
        b.append(rect(0, 980, W, BOTTOM - 980, ground))
        b.append(path(f"M0 980 L{W} 980", "none", stroke="#a08be8", sw=12))
        for k in range(9):
            b.append(circle(120 + k * 250, 70, 22, accent if k % 2 else "#5ec8ff", 0.6))
    elif board_id == "fruit":
        b.append(rect(0, 960, W, BOTTOM - 960, ground))
        for x in range(0, W, 120):
            b.append(rect(x, 960, 60, BOTTOM - 960, "#ffffff", 0, 0.45))
    elif board_id == "vehicles":
        b.append(hills(880, 40, "#a8e08a", 0.3, 2))
        b.append(rect(0, 1010, W, BOTTOM - 1010, "#6c757d"))
        for x in range(40, W, 240):
            b.append(rect(x, 1110, 130, 18, "#ffffff", 9, 0.8))
    elif board_id == "dinosaurs":
        b.append(path("M1880 900 L2020 560 L2100 560 L2208 820 L2208 900 Z", "#a1887f"))
        b.append(path("M2020 560 Q2060 500 2100 560 Z", accent))
        b.append(hills(940, 50, ground, 1.0, 2))
    elif board_id == "shapes":
        for _ in range(40):
            x = rng.choice([rng.uniform(20, 400), rng.uniform(1850, 2190)])
            b.append(circle(x, rng.uniform(TOP + 20, BOTTOM - 20), rng.uniform(8, 18),
                            rng.choice(["#ffadad", "#a0c4ff", "#caffbf", "#ffd6a5"]), 0.8))
        b.append(hills(1120, 20, ground, 0.0, 2))
    else:
        b.append(hills(900, 45, ground, 0.7, 3))
    if board_id == "barnyard":
        for x in range(1900, W, 80):
            b.append(rect(x, 760, 22, 160, "#ffffff"))
        b.append(rect(1880, 790, W - 1880, 18, "#ffffff"))
        b.append(rect(1880, 860, W - 1880, 18, "#ffffff"))
        b += flowers(rng, 960, 1200, ["#ffffff", "#ffb3c1"], 10)
    elif board_id in ("garden", "jungle"):
        b += flowers(rng, 960, 1200, ["#ff6b9d", "#ffffff", "#ffa94d", "#b197fc"], 16)
        if board_id == "jungle":
            for k, (x, y, a) in enumerate(((0, -100, 40), (W, -100, 140), (0, 520, 10), (W, 560, 170))):
                for j in range(3):
                    ang = math.radians(a + j * 25 - 25)
                    x2, y2 = x + math.cos(ang) * 330, y + math.sin(ang) * 330
                    mx, my = (x + x2) / 2 + 60 * math.sin(ang), (y + y2) / 2 - 60 * math.cos(ang)
                    b.append(path(f"M{n(x)} {n(y)} Q{n(mx)} {n(my)} {n(x2)} {n(y2)} Q{n(mx - 40)} {n(my + 40)} {n(x)} {n(y)} Z",
                                  "#3c9d4e", 0.9))
    return bled(b)


def tray():
    w, h = 460, 460
    b = [rect(20, 60, w - 40, h - 80, "#d9a066", 60, stroke=NAVY, sw=12),
         rect(50, 90, w - 100, h - 140, "#f3d3a1", 44),
         path(f"M40 150 L{w - 40} 150", "none", stroke="#c98a4b", sw=10, opacity=0.6),
         path(f"M40 {h - 90} L{w - 40} {h - 90}", "none", stroke="#c98a4b", sw=10, opacity=0.6)]
    return svg(b, w, h)


def card():
    w, h = 420, 420
    return svg([rect(10, 10, w - 20, h - 20, "#ffffff", 60, stroke=NAVY, sw=14),
                rect(34, 34, w - 68, h - 68, "#fff6d6", 44)], w, h)


BALLOONS = (("red", "#ff4d6d"), ("yellow", "#ffd23f"), ("blue", "#4dabf7"), ("green", "#69db7c"))


def balloon(color):
    w, h = 200, 300
    return svg([path("M100 228 Q80 258 104 276 Q124 292 98 300", "none", stroke=NAVY, sw=4),
                path("M100 10 C160 10 190 60 190 110 C190 170 140 215 100 222 C60 215 10 170 10 110 C10 60 40 10 100 10 Z",
                     color, stroke=NAVY, sw=8),
                path("M88 222 L112 222 L106 236 L94 236 Z", color, stroke=NAVY, sw=5),
                path("M55 70 Q70 40 100 36", "none", stroke="#ffffff", sw=12, opacity=0.7)], w, h)


def main():
    os.makedirs(DEST, exist_ok=True)
    catalog = []
    for board_id, colors, pieces in BOARDS:
        folder = os.path.join(DEST, board_id)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "background.svg"), "w", encoding="utf-8") as f:
            f.write(background(board_id, colors))
        where = places(len(pieces))
        catalog.append({
            "Name": board_id,
            "SoundsPath": f"puzzle/{board_id}/sounds",
            "Background": f"puzzle/{board_id}/background",
            # Silhouettes must stand out: pale on the night sky, dark everywhere else.
            "Silhouettes": "light" if board_id == "space" else "dark",
            "Pieces": [{"Name": p[0], "Glyph": p[1], "AudioFile": p[0].lower(), "X": x, "Y": y}
                       for p, (x, y) in zip(pieces, where)],
        })
    with open(os.path.join(DEST, "boards.json"), "w", encoding="utf-8") as f:
        json.dump({"Boards": catalog}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    files = [("tray", tray()), ("card", card())] + [("balloon_" + c, balloon(v)) for c, v in BALLOONS]
    for name, text in files:
        with open(os.path.join(DEST, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    print(f"make_puzzle_art: {len(catalog)} boards in assets/puzzle")


if __name__ == "__main__":
    main()
