"""A tiny SVG writer and path toolkit for the UI art.

Only the elements and attributes SDL_image's nanosvg reads reliably are ever
written: path, circle, ellipse, rect, line, polyline, polygon and g with a
transform, styled by plain fill/stroke attributes. Numbers are printed with two
decimals at most, so the output is byte-stable from run to run.
"""

import math
from contextlib import contextmanager

NAVY = "#2b2d42"
WHITE = "#ffffff"

# Attribute order is fixed so files never churn.
_STYLE_KEYS = [
    ("fill", "fill"),
    ("fill_opacity", "fill-opacity"),
    ("stroke", "stroke"),
    ("sw", "stroke-width"),
    ("cap", "stroke-linecap"),
    ("join", "stroke-linejoin"),
    ("opacity", "opacity"),
]


def num(v):
    """Short fixed-point text for a coordinate (never exponent notation)."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def pt(p):
    return f"{num(p[0])} {num(p[1])}"


# ---------------------------------------------------------------- point maths

def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def polar(cx, cy, r, deg, ry=None):
    """Point on a circle (or ellipse); 0 deg is right, 90 deg is down."""
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + (r if ry is None else ry) * math.sin(a))


def rot(p, deg, c=(0.0, 0.0)):
    a = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a))


def _norm(v):
    n = math.hypot(v[0], v[1]) or 1.0
    return (v[0] / n, v[1] / n)


# ---------------------------------------------------------------- path text

class Path:
    """Builds a path's d attribute from absolute commands."""

    def __init__(self):
        self.parts = []

    def M(self, p):
        self.parts.append("M" + pt(p))
        return self

    def L(self, *ps):
        for p in ps:
            self.parts.append("L" + pt(p))
        return self

    def C(self, c1, c2, p):
        self.parts.append(f"C{pt(c1)} {pt(c2)} {pt(p)}")
        return self

    def Q(self, c, p):
        self.parts.append(f"Q{pt(c)} {pt(p)}")
        return self

    def arc(self, cx, cy, r, a0, a1, ry=None, move=False):
        """Circular (or elliptic) arc from angle a0 to a1 in degrees, as cubics."""
        ry = r if ry is None else ry
        steps = max(1, int(math.ceil(abs(a1 - a0) / 90.0 - 1e-9)))
        da = (a1 - a0) / steps
        k = 4.0 / 3.0 * math.tan(math.radians(da) / 4.0)
        start = polar(cx, cy, r, a0, ry)
        if move:
            self.M(start)
        else:
            self.L(start)
        for i in range(steps):
            t0 = math.radians(a0 + da * i)
            t1 = math.radians(a0 + da * (i + 1))
            p0 = (cx + r * math.cos(t0), cy + ry * math.sin(t0))
            p1 = (cx + r * math.cos(t1), cy + ry * math.sin(t1))
            c1 = (p0[0] - k * r * math.sin(t0), p0[1] + k * ry * math.cos(t0))
            c2 = (p1[0] + k * r * math.sin(t1), p1[1] - k * ry * math.cos(t1))
            self.C(c1, c2, p1)
        return self

    def Z(self):
        self.parts.append("Z")
        return self

    def d(self):
        return " ".join(self.parts)


def poly_d(points, closed=True):
    p = Path().M(points[0]).L(*points[1:])
    if closed:
        p.Z()
    return p.d()


def rounded_poly_d(points, r, path=None):
    """Closed polygon with each corner rounded by a quadratic curve.

    r is one radius or a list per vertex; a corner never eats more than half
    of either neighbouring edge.
    """
    n = len(points)
    radii = r if isinstance(r, (list, tuple)) else [r] * n
    path = path or Path()
    corners = []
    for i in range(n):
        p_prev, p, p_next = points[i - 1], points[i], points[(i + 1) % n]
        rr = radii[i]
        if rr <= 0:
            corners.append((p, p, p))
            continue
        a = _norm((p_prev[0] - p[0], p_prev[1] - p[1]))
        b = _norm((p_next[0] - p[0], p_next[1] - p[1]))
        la = math.hypot(p_prev[0] - p[0], p_prev[1] - p[1])
        lb = math.hypot(p_next[0] - p[0], p_next[1] - p[1])
        cosang = max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1]))
        half = math.acos(cosang) / 2.0
        t = rr / math.tan(half) if half > 1e-6 else 0.0
        t = min(t, la / 2.0, lb / 2.0)
        corners.append(((p[0] + a[0] * t, p[1] + a[1] * t), p, (p[0] + b[0] * t, p[1] + b[1] * t)))
    path.M(corners[0][2])
    for i in range(1, n + 1):
        c_in, c, c_out = corners[i % n]
        path.L(c_in)
        if c_in != c_out:
            path.Q(c, c_out)
    return path.Z().d()


def inset_convex(points, d):
    """The convex polygon moved inwards by d along every edge."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n))
    sign = 1.0 if area > 0 else -1.0  # y points down: positive area is clockwise on screen
    lines = []
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        dx, dy = _norm((b[0] - a[0], b[1] - a[1]))
        nx, ny = -dy * sign, dx * sign  # inward normal
        lines.append(((a[0] + nx * d, a[1] + ny * d), (dx, dy)))
    out = []
    for i in range(n):
        (p1, d1), (p2, d2) = lines[i - 1], lines[i]
        den = d1[0] * d2[1] - d1[1] * d2[0]
        if abs(den) < 1e-9:
            out.append(p2)
            continue
        t = ((p2[0] - p1[0]) * d2[1] - (p2[1] - p1[1]) * d2[0]) / den
        out.append((p1[0] + d1[0] * t, p1[1] + d1[1] * t))
    return out


def smooth_closed_d(points, tension=1.0):
    """Closed Catmull-Rom curve through the points, as cubic Beziers."""
    n = len(points)
    p = Path().M(points[0])
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6.0, p1[1] + (p2[1] - p0[1]) * tension / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6.0, p2[1] - (p3[1] - p1[1]) * tension / 6.0)
        p.C(c1, c2, p2)
    return p.Z().d()


def smooth_open_d(points, tension=1.0):
    """Open Catmull-Rom curve through the points."""
    n = len(points)
    p = Path().M(points[0])
    for i in range(n - 1):
        p0 = points[i - 1] if i > 0 else points[i]
        p1, p2 = points[i], points[i + 1]
        p3 = points[i + 2] if i + 2 < n else points[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6.0, p1[1] + (p2[1] - p0[1]) * tension / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6.0, p2[1] - (p3[1] - p1[1]) * tension / 6.0)
        p.C(c1, c2, p2)
    return p.d()


def rrect_d(x, y, w, h, r):
    return rounded_poly_d([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], r)


def circle_d(cx, cy, r, ry=None):
    return Path().arc(cx, cy, r, 0, 360, ry=ry, move=True).Z().d()


def star_d(cx, cy, r_out, r_in, points=5, start=-90.0, round_r=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        pts.append(polar(cx, cy, r, start + i * 180.0 / points))
    return rounded_poly_d(pts, round_r) if round_r else poly_d(pts)


def sparkle_d(cx, cy, r, waist=0.28):
    """Four-pointed twinkle with curved sides."""
    p = Path().M((cx, cy - r))
    w = r * waist
    for a in (0, 90, 180, 270):
        tip_next = polar(cx, cy, r, a)
        ctrl = polar(cx, cy, w, a - 45)
        p.Q(ctrl, tip_next)
    return p.Z().d()


def heart_d(cx, cy, s):
    """Heart about 2s wide, centred on (cx, cy)."""
    p = Path().M((cx, cy + s * 0.95))
    p.C((cx - s * 0.35, cy + s * 0.6), (cx - s * 1.05, cy + s * 0.15), (cx - s * 1.0, cy - s * 0.3))
    p.C((cx - s * 0.95, cy - s * 0.85), (cx - s * 0.25, cy - s * 1.0), (cx, cy - s * 0.45))
    p.C((cx + s * 0.25, cy - s * 1.0), (cx + s * 0.95, cy - s * 0.85), (cx + s * 1.0, cy - s * 0.3))
    p.C((cx + s * 1.05, cy + s * 0.15), (cx + s * 0.35, cy + s * 0.6), (cx, cy + s * 0.95))
    return p.Z().d()


# ---------------------------------------------------------------- document

class Svg:
    """One SVG document; shapes are appended back to front."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.lines = []
        self.depth = 1
        self.defs = []

    def _style(self, style):
        out = []
        for key, name in _STYLE_KEYS:
            if key in style and style[key] is not None:
                v = style[key]
                out.append(f'{name}="{num(v) if isinstance(v, (int, float)) else v}"')
        unknown = set(style) - {k for k, _ in _STYLE_KEYS}
        if unknown:
            raise ValueError(f"unknown style keys {sorted(unknown)}")
        return out

    def _emit(self, tag, attrs, style):
        fill = style.pop("fill", "none")
        style = dict(style, fill=fill)
        if "stroke" in style and "sw" not in style:
            raise ValueError("stroke without width")
        parts = [f'{k}="{v}"' for k, v in attrs] + self._style(style)
        self.lines.append("  " * self.depth + f"<{tag} " + " ".join(parts) + "/>")

    def path(self, d, **style):
        self._emit("path", [("d", d)], style)

    def circle(self, cx, cy, r, **style):
        self._emit("circle", [("cx", num(cx)), ("cy", num(cy)), ("r", num(r))], style)

    def ellipse(self, cx, cy, rx, ry, **style):
        self._emit("ellipse", [("cx", num(cx)), ("cy", num(cy)), ("rx", num(rx)), ("ry", num(ry))], style)

    def rect(self, x, y, w, h, r=0, **style):
        attrs = [("x", num(x)), ("y", num(y)), ("width", num(w)), ("height", num(h))]
        if r:
            attrs += [("rx", num(r)), ("ry", num(r))]
        self._emit("rect", attrs, style)

    def line(self, a, b, **style):
        self._emit("line", [("x1", num(a[0])), ("y1", num(a[1])), ("x2", num(b[0])), ("y2", num(b[1]))],
                   style)

    def polyline(self, points, **style):
        self._emit("polyline", [("points", " ".join(f"{num(x)},{num(y)}" for x, y in points))], style)

    def polygon(self, points, **style):
        self._emit("polygon", [("points", " ".join(f"{num(x)},{num(y)}" for x, y in points))], style)

    def outlined(self, d, fill, sw, stroke=NAVY):
        """A filled shape with the house outline: round joins, navy."""
        self.path(d, fill=fill, stroke=stroke, sw=sw, join="round", cap="round")

    def stroke_line(self, d, color, sw, outline=None, outline_color=NAVY):
        """A thick round-capped line, optionally with a navy outline around it."""
        if outline:
            self.path(d, stroke=outline_color, sw=sw + 2 * outline, cap="round", join="round")
        self.path(d, stroke=color, sw=sw, cap="round", join="round")

    @contextmanager
    def group(self, transform):
        self.lines.append("  " * self.depth + f'<g transform="{transform}">')
        self.depth += 1
        try:
            yield self
        finally:
            self.depth -= 1
            self.lines.append("  " * self.depth + "</g>")

    def text(self):
        w, h = num(self.w), num(self.h)
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 0 {w} {h}">')
        return "\n".join([head] + self.lines + ["</svg>"]) + "\n"


# ---------------------------------------------------------------- colours

def _rgb(c):
    return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)


def mix(a, b, t):
    """Colour t of the way from a to b."""
    ra, ga, ba = _rgb(a)
    rb, gb, bb = _rgb(b)
    return "#%02x%02x%02x" % (round(ra + (rb - ra) * t), round(ga + (gb - ga) * t), round(ba + (bb - ba) * t))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.22):
    return mix(c, NAVY, t)
