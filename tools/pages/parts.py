"""Small reusable pieces shared by many pictures: eyes, smiles, tubes, wheels."""

import math

from .geom import Pen, circle, curve, ellipse


def eye(c, x, y, r=26, look=(0.0, 0.0)):
    """Round black eye with a transparent sparkle (the paint shows through it)."""
    ex, ey = x + look[0], y + look[1]
    c.fill(ellipse(ex, ey, r * 0.86, r) + circle(ex + r * 0.32, ey - r * 0.36, r * 0.3))


def eyes(c, cx, y, gap, r=26, look=(0.0, 0.0)):
    eye(c, cx - gap / 2, y, r, look)
    eye(c, cx + gap / 2, y, r, look)


def happy_eye(c, x, y, w=50):
    """Closed, smiling eye (an upside-down U)."""
    c.detail(arc_open(x, y + w * 0.2, w / 2, w * 0.45, 200, 340))


def arc_open(cx, cy, rx, ry, a0, a1):
    return Pen().arc(cx, cy, rx, ry, a0, a1).shape()


def smile(c, cx, cy, w, depth=None, width=None):
    depth = w * 0.35 if depth is None else depth
    s = Pen().M(cx - w / 2, cy).Q(cx, cy + depth * 2, cx + w / 2, cy).shape()
    if width is None:
        c.detail(s)
    else:
        c.add(s, width, opaque=False)


def open_smile(c, cx, cy, w, depth=None):
    """Open smiling mouth: a closed D shape a child can color red."""
    depth = w * 0.45 if depth is None else depth
    c.add(Pen().M(cx - w / 2, cy).C(cx - w / 2, cy + depth * 1.3, cx + w / 2, cy + depth * 1.3,
                                    cx + w / 2, cy).Q(cx, cy + depth * 0.18, cx - w / 2, cy).Z().shape())


def cheeks(c, cx, y, gap, r=22):
    c.add(ellipse(cx - gap / 2, y, r * 1.25, r * 0.85))
    c.add(ellipse(cx + gap / 2, y, r * 1.25, r * 0.85))


def nose(c, x, y, w=40):
    """Rounded upside-down triangle nose."""
    h = w * 0.7
    c.fill(Pen().M(x - w / 2, y - h / 2).C(x - w / 2, y - h, x + w / 2, y - h, x + w / 2, y - h / 2)
           .C(x + w / 2, y - h * 0.1, x + w * 0.15, y + h / 2, x, y + h / 2)
           .C(x - w * 0.15, y + h / 2, x - w / 2, y - h * 0.1, x - w / 2, y - h / 2).Z().shape())


def tube(pts, w0, w1=None, cap=True):
    """Closed outline around a smooth centre line, w0 wide at the start and w1 at
    the end, with round ends (tails, trunks, arms)."""
    w1 = w0 if w1 is None else w1
    cen = curve(pts)
    samples = []
    segs = cen.subpaths[0][0]
    steps = 3
    for si, s in enumerate(segs):
        for k in range(steps if si < len(segs) - 1 else steps + 1):
            t = k / steps
            samples.append(_pt_tan(s, t))
    n = len(samples)
    left, right = [], []
    for i, (p, tan) in enumerate(samples):
        w = (w0 + (w1 - w0) * i / (n - 1)) / 2
        nx, ny = -tan[1], tan[0]
        left.append((p[0] + nx * w, p[1] + ny * w))
        right.append((p[0] - nx * w, p[1] - ny * w))
    pen = Pen().M(*left[0])
    _smooth_through(pen, left)
    p, tan = samples[-1]
    if cap:
        a = math.degrees(math.atan2(tan[1], tan[0]))
        pen.arc(p[0], p[1], w1 / 2, w1 / 2, a + 90, a - 90)
    rr = right[::-1]
    pen.L(*rr[0])
    _smooth_through(pen, rr)
    p, tan = samples[0]
    if cap:
        a = math.degrees(math.atan2(tan[1], tan[0]))
        pen.arc(p[0], p[1], w0 / 2, w0 / 2, a - 90, a - 270)
    return pen.Z().shape()


def _pt_tan(s, t):
    from .geom import bez_point
    p = bez_point(s, t)
    e = 1e-3
    a = bez_point(s, max(0.0, t - e))
    b = bez_point(s, min(1.0, t + e))
    dx, dy = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dy) or 1.0
    return p, (dx / ln, dy / ln)


def _smooth_through(pen, pts):
    segs = curve(pts, 1.0).subpaths[0][0]
    for s in segs:
        pen.C(s[1][0], s[1][1], s[2][0], s[2][1], s[3][0], s[3][1])


def wheel(c, x, y, r, hub=0.42):
    c.add(circle(x, y, r))
    c.add(circle(x, y, r * hub))


def cloud(c, cx, cy, w):
    """Puffy cloud from merged circles."""
    h = w * 0.5
    parts = [circle(cx - w * 0.28, cy + h * 0.1, h * 0.42), circle(cx, cy - h * 0.12, h * 0.55),
             circle(cx + w * 0.28, cy + h * 0.08, h * 0.45),
             ellipse(cx, cy + h * 0.25, w * 0.42, h * 0.3)]
    c.union(parts)
