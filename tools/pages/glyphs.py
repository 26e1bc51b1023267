"""Letter and number pages: one big rounded glyph drawn as an outline.

The glyph comes from Quicksand Bold (Debian's fonts-quicksand), read with
fontTools; its contours become one shape, so the letter's inside is a single
region to color and its holes (A, B, 8...) stay holes.
"""

import os

from .geom import MARGIN, PAGE_H, PAGE_W, Canvas, Shape, line_seg, quad_seg, star

FONT_PATHS = [
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf",
]

_font = None


def _load_font():
    global _font
    if _font is None:
        try:
            from fontTools.ttLib import TTFont
        except ImportError as e:
            raise SystemExit("make_pages: fontTools missing, install python3-fonttools") from e
        for path in FONT_PATHS:
            if os.path.isfile(path):
                _font = TTFont(path)
                break
        else:
            raise SystemExit("make_pages: Quicksand font missing, install fonts-quicksand")
    return _font


class _ShapePen:
    """fontTools pen collecting contours as cubic segments (y still points up)."""

    def __init__(self):
        self.subs = []
        self.segs = []
        self.cur = None
        self.start = None

    def moveTo(self, p):
        self.segs = []
        self.cur = self.start = p

    def lineTo(self, p):
        self.segs.append(line_seg(self.cur, p))
        self.cur = p

    def curveTo(self, *pts):
        # Only plain cubics appear in practice; split longer runs with implied points.
        while len(pts) > 3:
            mid = ((pts[1][0] + pts[2][0]) / 2, (pts[1][1] + pts[2][1]) / 2)
            self.curveTo(pts[0], pts[1], mid)
            pts = pts[2:]
        self.segs.append((self.cur, pts[0], pts[1], pts[2]))
        self.cur = pts[2]

    def qCurveTo(self, *pts):
        if pts[-1] is None:
            raise ValueError("glyph contour without on-curve points")
        for i in range(len(pts) - 1):
            ctrl = pts[i]
            end = pts[-1] if i == len(pts) - 2 else ((pts[i][0] + pts[i + 1][0]) / 2,
                                                      (pts[i][1] + pts[i + 1][1]) / 2)
            self.segs.append(quad_seg(self.cur, ctrl, end))
            self.cur = end

    def closePath(self):
        if self.cur != self.start:
            self.lineTo(self.start)
        if self.segs:
            self.subs.append((self.segs, True))
        self.segs = []

    endPath = closePath

    def addComponent(self, name, transform):
        raise ValueError("composite glyphs are not used for capitals and digits")


def glyph_shape(ch):
    font = _load_font()
    glyph_name = font.getBestCmap().get(ord(ch))
    if glyph_name is None:
        raise SystemExit("make_pages: font has no glyph for %r" % ch)
    pen = _ShapePen()
    font.getGlyphSet()[glyph_name].draw(pen)
    return Shape(pen.subs).map(lambda p: (p[0], -p[1]))       # font y grows upwards


def placed(shape, cx, cy, max_w, max_h):
    x0, y0, x1, y1 = shape.box()
    s = min(max_w / (x1 - x0), max_h / (y1 - y0))
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    return shape.map(lambda p: (cx + (p[0] - mx) * s, cy + (p[1] - my) * s))


def draw_letter(ch):
    c = Canvas()
    avail_w = PAGE_W - 2 * MARGIN - 40
    c.add(placed(glyph_shape(ch), PAGE_W / 2, PAGE_H / 2, avail_w, PAGE_H * 0.8))
    return c


# Count stars sit in two columns to the right of the digit, like domino pips.
def draw_number(ch):
    c = Canvas()
    n = int(ch)
    if n == 0:
        c.add(placed(glyph_shape(ch), PAGE_W / 2, PAGE_H / 2, PAGE_W * 0.6, PAGE_H * 0.8))
        return c
    c.add(placed(glyph_shape(ch), PAGE_W * 0.34, PAGE_H / 2, PAGE_W * 0.48, PAGE_H * 0.76))
    rows = (n + 1) // 2
    r = 92 if rows <= 3 else 84
    gap = min(2.35 * r, (PAGE_H - 2 * MARGIN - 2 * r - 20) / max(1, rows - 1)) if rows > 1 else 0
    top = PAGE_H / 2 - gap * (rows - 1) / 2
    col_x = (PAGE_W * 0.70, PAGE_W * 0.87)
    for i in range(n):
        row = i // 2
        y = top + row * gap
        if n % 2 == 1 and i == n - 1:
            x = sum(col_x) / 2
        else:
            x = col_x[i % 2]
        c.add(star(x, y + r * 0.08, r, r * 0.55, round_=14))
    return c
