"""Vector shapes for the coloring pages and the canvas that turns them into SVG.

Every shape is made of cubic Bezier segments, so circles, font glyphs and free
curves all go through one code path. Shapes are added to a Canvas back to front;
a closed shape hides the parts of earlier outlines that lie inside it, which is
how overlapping parts (an ear behind a head) stay clean without any white fill:
the SVG must stay transparent everywhere except on the black lines.
"""

import math

PAGE_W = 1352
PAGE_H = 1152
MARGIN = 64          # kept clear around the picture, measured to the line's outer edge
LINE = 16            # outline width on the page
DETAIL = 14          # smiles, whiskers and other small strokes


# ---------------------------------------------------------------- point maths

def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def polar(cx, cy, r, deg, ry=None):
    """Point on a circle (or ellipse with ry); 0 deg is right, 90 deg is down."""
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + (r if ry is None else ry) * math.sin(a))


def bez_point(s, t):
    u = 1.0 - t
    p0, p1, p2, p3 = s
    return (u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
            u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1])


def bez_split(s, t):
    p0, p1, p2, p3 = s
    a, b, c = lerp(p0, p1, t), lerp(p1, p2, t), lerp(p2, p3, t)
    d, e = lerp(a, b, t), lerp(b, c, t)
    f = lerp(d, e, t)
    return (p0, a, d, f), (f, e, c, p3)


def bez_sub(s, t0, t1):
    if t1 < 1.0:
        s = bez_split(s, t1)[0]
    if t0 > 0.0:
        s = bez_split(s, t0 / t1)[1]
    return s


def bez_len(s):
    p = s[0]
    total = 0.0
    for i in range(1, 9):
        q = bez_point(s, i / 8)
        total += math.hypot(q[0] - p[0], q[1] - p[1])
        p = q
    return total


def line_seg(a, b):
    return (a, lerp(a, b, 1 / 3), lerp(a, b, 2 / 3), b)


def quad_seg(a, c, b):
    return (a, lerp(a, c, 2 / 3), lerp(b, c, 2 / 3), b)


# ---------------------------------------------------------------- shapes

class Shape:
    """A list of subpaths, each a list of cubic segments plus a closed flag."""

    def __init__(self, subpaths):
        self.subpaths = [(list(segs), closed) for segs, closed in subpaths if segs]
        self._poly = None
        self._box = None

    @property
    def closed(self):
        return bool(self.subpaths) and all(c for _, c in self.subpaths)

    def map(self, fn):
        return Shape([([tuple(fn(p) for p in s) for s in segs], c) for segs, c in self.subpaths])

    def moved(self, dx, dy):
        return self.map(lambda p: (p[0] + dx, p[1] + dy))

    def scaled(self, sx, sy=None, cx=0.0, cy=0.0):
        sy = sx if sy is None else sy
        return self.map(lambda p: (cx + (p[0] - cx) * sx, cy + (p[1] - cy) * sy))

    def rotated(self, deg, cx, cy):
        a = math.radians(deg)
        ca, sa = math.cos(a), math.sin(a)
        return self.map(lambda p: (cx + (p[0] - cx) * ca - (p[1] - cy) * sa,
                                   cy + (p[0] - cx) * sa + (p[1] - cy) * ca))

    def mirrored(self, cx):
        """Reflection across the vertical line x = cx (for the other ear, leg...)."""
        return self.map(lambda p: (2 * cx - p[0], p[1]))

    def flipped(self, cy):
        return self.map(lambda p: (p[0], 2 * cy - p[1]))

    def __add__(self, other):
        return Shape(self.subpaths + other.subpaths)

    # Flattened polygons, for inside tests and bounding boxes.
    def polygons(self):
        if self._poly is None:
            polys = []
            for segs, _ in self.subpaths:
                pts = [segs[0][0]]
                for s in segs:
                    n = max(4, min(48, int(bez_len(s) / 5)))
                    pts.extend(bez_point(s, i / n) for i in range(1, n + 1))
                polys.append(pts)
            self._poly = polys
        return self._poly

    def box(self):
        if self._box is None:
            xs = [p[0] for poly in self.polygons() for p in poly]
            ys = [p[1] for poly in self.polygons() for p in poly]
            self._box = (min(xs), min(ys), max(xs), max(ys))
        return self._box

    def contains(self, p):
        """Even-odd inside test over the closed subpaths."""
        x0, y0, x1, y1 = self.box()
        x, y = p
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        inside = False
        for (segs, closed), poly in zip(self.subpaths, self.polygons()):
            if not closed:
                continue
            j = len(poly) - 1
            for i in range(len(poly)):
                xi, yi = poly[i]
                xj, yj = poly[j]
                if (yi > y) != (yj > y) and x < xi + (y - yi) * (xj - xi) / (yj - yi):
                    inside = not inside
                j = i
        return inside

    def edge_distance(self, p):
        best = float("inf")
        for poly_pts in self.polygons():
            for i in range(1, len(poly_pts)):
                best = min(best, _seg_dist(p, poly_pts[i - 1], poly_pts[i]))
        return best


def _seg_dist(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / ll))
    return math.hypot(p[0] - a[0] - dx * t, p[1] - a[1] - dy * t)


class Pen:
    """Builds a Shape step by step, like an SVG path."""

    def __init__(self):
        self.subs = []
        self.segs = None
        self.cur = None
        self.start = None

    def M(self, x, y):
        self._flush(False)
        self.segs = []
        self.cur = self.start = (x, y)
        return self

    def L(self, x, y):
        self.segs.append(line_seg(self.cur, (x, y)))
        self.cur = (x, y)
        return self

    def Q(self, cx, cy, x, y):
        self.segs.append(quad_seg(self.cur, (cx, cy), (x, y)))
        self.cur = (x, y)
        return self

    def C(self, x1, y1, x2, y2, x, y):
        self.segs.append((self.cur, (x1, y1), (x2, y2), (x, y)))
        self.cur = (x, y)
        return self

    def arc(self, cx, cy, rx, ry, a0, a1, rot=0.0):
        """Elliptical arc from angle a0 to a1 (degrees); starts with a line if the
        pen is elsewhere, so arcs chain into outlines."""
        p = _ell_pt(cx, cy, rx, ry, rot, a0)
        if self.segs is None:
            self.M(*p)
        elif math.hypot(p[0] - self.cur[0], p[1] - self.cur[1]) > 0.01:
            self.L(*p)
        n = max(1, int(math.ceil(abs(a1 - a0) / 90.0 - 1e-9)))
        step = (a1 - a0) / n
        for i in range(n):
            self.segs.append(_ell_arc_seg(cx, cy, rx, ry, rot, a0 + step * i, a0 + step * (i + 1)))
        self.cur = self.segs[-1][3]
        return self

    def Z(self):
        if math.hypot(self.cur[0] - self.start[0], self.cur[1] - self.start[1]) > 0.01:
            self.L(*self.start)
        self._flush(True)
        return self

    def _flush(self, closed):
        if self.segs:
            self.subs.append((self.segs, closed))
        self.segs = None

    def shape(self):
        self._flush(False)
        return Shape(self.subs)


def _ell_pt(cx, cy, rx, ry, rot, deg):
    a = math.radians(deg)
    x, y = rx * math.cos(a), ry * math.sin(a)
    r = math.radians(rot)
    return (cx + x * math.cos(r) - y * math.sin(r), cy + x * math.sin(r) + y * math.cos(r))


def _ell_arc_seg(cx, cy, rx, ry, rot, d0, d1):
    a0, a1 = math.radians(d0), math.radians(d1)
    k = 4.0 / 3.0 * math.tan((a1 - a0) / 4.0)
    r = math.radians(rot)
    cr, sr = math.cos(r), math.sin(r)

    def tr(x, y):
        return (cx + x * cr - y * sr, cy + x * sr + y * cr)
    c0, s0, c1, s1 = math.cos(a0), math.sin(a0), math.cos(a1), math.sin(a1)
    return (tr(rx * c0, ry * s0), tr(rx * (c0 - k * s0), ry * (s0 + k * c0)),
            tr(rx * (c1 + k * s1), ry * (s1 - k * c1)), tr(rx * c1, ry * s1))


# Primitive builders ---------------------------------------------------------

def ellipse(cx, cy, rx, ry, rot=0.0):
    return Pen().arc(cx, cy, rx, ry, 0, 360, rot).Z().shape()


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def arc(cx, cy, rx, ry, a0, a1, rot=0.0):
    return Pen().arc(cx, cy, rx, ry, a0, a1, rot).shape()


def poly(pts, r=0.0, closed=True):
    """Polygon (or polyline) whose corners are rounded by r (a number or one per point)."""
    n = len(pts)
    rs = r if isinstance(r, (list, tuple)) else [r] * n
    pen = Pen()
    if not closed:
        pen.M(*pts[0])
        for i in range(1, n - 1):
            _round_corner(pen, pts[i - 1], pts[i], pts[i + 1], rs[i])
        pen.L(*pts[-1])
        return pen.shape()
    first = True
    for i in range(n):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % n]
        p_in, p_out = _corner_cut(a, b, c, rs[i])
        if first:
            pen.M(*p_in)
            first = False
        else:
            pen.L(*p_in)
        if p_in != p_out:
            pen.Q(b[0], b[1], *p_out)
    return pen.Z().shape()


def _corner_cut(a, b, c, r):
    if r <= 0:
        return b, b
    la = math.hypot(a[0] - b[0], a[1] - b[1])
    lc = math.hypot(c[0] - b[0], c[1] - b[1])
    r = min(r, la * 0.5, lc * 0.5)
    return lerp(b, a, r / la), lerp(b, c, r / lc)


def _round_corner(pen, a, b, c, r):
    p_in, p_out = _corner_cut(a, b, c, r)
    pen.L(*p_in)
    if p_in != p_out:
        pen.Q(b[0], b[1], *p_out)


def rect(x, y, w, h, r=0.0):
    return poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], r)


def star(cx, cy, r_out, r_in, n=5, rot=-90.0, round_=10.0):
    pts = []
    for i in range(2 * n):
        pts.append(polar(cx, cy, r_out if i % 2 == 0 else r_in, rot + 180.0 * i / n))
    return poly(pts, round_)


def heart(cx, cy, w):
    """Heart roughly w wide, centred on (cx, cy)."""
    h = w * 0.9
    top = cy - h * 0.25
    return (Pen().M(cx, top)
            .C(cx, top - h * 0.35, cx - w * 0.5, top - h * 0.35, cx - w * 0.5, top + h * 0.05)
            .C(cx - w * 0.5, top + h * 0.35, cx - w * 0.1, top + h * 0.55, cx, top + h * 0.75)
            .C(cx + w * 0.1, top + h * 0.55, cx + w * 0.5, top + h * 0.35, cx + w * 0.5, top + h * 0.05)
            .C(cx + w * 0.5, top - h * 0.35, cx, top - h * 0.35, cx, top).Z().shape())


def _catmull(pts, closed, tension):
    n = len(pts)
    segs = []
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[i - 1] if (closed or i > 0) else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (closed or i + 2 < n) else p2
        k = tension / 6.0
        c1 = (p1[0] + (p2[0] - p0[0]) * k, p1[1] + (p2[1] - p0[1]) * k)
        c2 = (p2[0] - (p3[0] - p1[0]) * k, p2[1] - (p3[1] - p1[1]) * k)
        segs.append((p1, c1, c2, p2))
    return segs


def blob(pts, tension=1.0):
    """Smooth closed curve through the points."""
    return Shape([(_catmull(pts, True, tension), True)])


def curve(pts, tension=1.0):
    """Smooth open curve through the points."""
    return Shape([(_catmull(pts, False, tension), False)])


def line(a, b):
    return Shape([([line_seg(a, b)], False)])


def polyline(pts, r=0.0):
    return poly(pts, r, closed=False)


# ---------------------------------------------------------------- canvas

class Canvas:
    """Collects shapes in painting order and writes the outline SVG."""

    def __init__(self):
        self.items = []

    def add(self, shape, width=LINE, clip=None, opaque=None, hidden_by=None):
        """Stroked shape. Closed shapes hide earlier outlines inside them unless
        opaque=False; clip keeps only the parts inside the given shape(s)."""
        if opaque is None:
            opaque = shape.closed
        clips = [] if clip is None else (clip if isinstance(clip, list) else [clip])
        hides = [] if hidden_by is None else (hidden_by if isinstance(hidden_by, list) else [hidden_by])
        self.items.append({"kind": "line", "members": [shape], "width": width,
                           "opaque": opaque, "clip": clips, "hide": hides})
        return shape

    def union(self, shapes, width=LINE):
        """Outline of several closed shapes merged into one (no inner lines)."""
        self.items.append({"kind": "line", "members": list(shapes), "width": width,
                           "opaque": True, "clip": [], "hide": []})
        return shapes

    def detail(self, shape, clip=None):
        return self.add(shape, DETAIL, clip, opaque=False)

    def fill(self, shape, opaque=True):
        """Solid black shape (eyes, noses); even-odd, so inner subpaths are holes."""
        self.items.append({"kind": "fill", "members": [shape], "width": 0,
                           "opaque": opaque, "clip": [], "hide": []})
        return shape

    def ink_box(self):
        """Outer edge of everything drawn, line widths included."""
        xs0, ys0, xs1, ys1 = [], [], [], []
        for it in self.items:
            pad = it["width"] / 2.0
            for m in it["members"]:
                b = m.box()
                for cl in it["clip"]:          # clipped lines end inside their clip
                    cb = cl.box()
                    b = (max(b[0], cb[0]), max(b[1], cb[1]), min(b[2], cb[2]), min(b[3], cb[3]))
                xs0.append(b[0] - pad)
                ys0.append(b[1] - pad)
                xs1.append(b[2] + pad)
                ys1.append(b[3] + pad)
        return min(xs0), min(ys0), max(xs1), max(ys1)

    # Fit everything into the page, keeping proportions.
    def fit(self, max_scale=1.6, fill_frac=1.0):
        x0, y0, x1, y1 = self.ink_box()
        aw = (PAGE_W - 2 * MARGIN) * fill_frac
        ah = (PAGE_H - 2 * MARGIN) * fill_frac
        # Line widths do not scale, so solve for the scale on the geometry alone.
        pad = max(it["width"] for it in self.items) / 2.0
        gw, gh = (x1 - x0) - 2 * pad, (y1 - y0) - 2 * pad
        s = min((aw - 2 * pad) / gw, (ah - 2 * pad) / gh, max_scale)
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0

        def tr(p):
            return (PAGE_W / 2.0 + (p[0] - cx) * s, PAGE_H / 2.0 + (p[1] - cy) * s)
        cache = {}

        def m(shape):
            if id(shape) not in cache:
                cache[id(shape)] = (shape, shape.map(tr))
            return cache[id(shape)][1]
        for it in self.items:
            it["members"] = [m(x) for x in it["members"]]
            it["clip"] = [m(x) for x in it["clip"]]
            it["hide"] = [m(x) for x in it["hide"]]
        return s

    def svg(self):
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
               % (PAGE_W, PAGE_H, PAGE_W, PAGE_H)]
        for i, it in enumerate(self.items):
            if it["kind"] == "fill":
                d = _path_d(it["members"][0].subpaths)
                out.append('<path d="%s" fill="#000" fill-rule="evenodd" stroke="none"/>' % d)
                continue
            occluders = [o for o in self.items[i + 1:] if o["opaque"]]
            runs = []
            for k, member in enumerate(it["members"]):
                others = [x for j, x in enumerate(it["members"]) if j != k]
                runs.extend(_visible_runs(member, others, occluders, it["clip"], it["hide"]))
            if not runs:
                continue
            out.append('<path d="%s" fill="none" stroke="#000" stroke-width="%s" '
                       'stroke-linecap="round" stroke-linejoin="round"/>'
                       % (_path_d(runs), _num(it["width"])))
        out.append("</svg>")
        return "\n".join(out) + "\n"


def _hidden(p, others, occluders, clips, hides):
    for c in clips:
        if not c.contains(p):
            return True
    for o in others:
        if o.contains(p):
            return True
    for h in hides:
        if h.contains(p):
            return True
    for it in occluders:
        for m in it["members"]:
            # a clipped shape only covers what is left of it
            if m.contains(p) and all(cl.contains(p) and cl.edge_distance(p) > 1.0 for cl in it["clip"]):
                return True
    return False


def _visible_runs(shape, others, occluders, clips, hides):
    """Parts of the shape's outline nothing in front covers, as open or closed runs."""
    # Only occluders whose box meets this shape matter.
    bx0, by0, bx1, by1 = shape.box()
    occ = [o for o in occluders
           if any(_boxes_meet(m.box(), (bx0, by0, bx1, by1)) for m in o["members"])]
    others = [o for o in others if _boxes_meet(o.box(), (bx0, by0, bx1, by1))]
    hides = [h for h in hides if _boxes_meet(h.box(), (bx0, by0, bx1, by1))]
    result = []
    for segs, closed in shape.subpaths:
        if not occ and not others and not clips and not hides:
            result.append((segs, closed))
            continue

        def hid(p):
            return _hidden(p, others, occ, clips, hides)
        pieces = []          # list of runs, each a list of segments
        cur = None
        for s in segs:
            n = max(6, int(bez_len(s) / 3))
            ts = [i / n for i in range(n + 1)]
            states = [hid(bez_point(s, t)) for t in ts]
            if states[0] and cur:
                pieces.append(cur)
                cur = None
            start = None if states[0] else 0.0
            for i in range(1, len(ts)):
                if states[i] == states[i - 1]:
                    continue
                lo, hi = ts[i - 1], ts[i]
                for _ in range(16):
                    mid = (lo + hi) / 2
                    if hid(bez_point(s, mid)) == states[i - 1]:
                        lo = mid
                    else:
                        hi = mid
                edge = (lo + hi) / 2
                if states[i]:            # becomes hidden
                    if start is not None and edge > start:
                        sub = bez_sub(s, start, edge)
                        if cur is None:
                            cur = []
                        cur.append(sub)
                    if cur:
                        pieces.append(cur)
                    cur = None
                    start = None
                else:
                    start = edge
            if start is not None:
                if cur is None:
                    cur = []
                cur.append(bez_sub(s, start, 1.0) if start > 0 else s)
            elif cur:
                pieces.append(cur)
                cur = None
        if cur:
            if closed and pieces and pieces[0][0][0] == segs[0][0]:
                pieces[0] = cur + pieces[0]          # the run wraps around the start
            elif closed and not pieces and len(cur) == len(segs):
                result.append((segs, True))
                continue
            else:
                pieces.append(cur)
        for p in pieces:
            if sum(bez_len(x) for x in p) >= 1.5:
                result.append((p, False))
    return result


def _boxes_meet(a, b):
    return not (a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1])


def _num(v):
    s = "%.1f" % v
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s == "-0" else s


def _path_d(subpaths):
    parts = []
    for segs, closed in subpaths:
        p = segs[0][0]
        parts.append("M%s %s" % (_num(p[0]), _num(p[1])))
        for s in segs:
            if _is_line(s):
                parts.append("L%s %s" % (_num(s[3][0]), _num(s[3][1])))
            else:
                parts.append("C%s %s %s %s %s %s" % tuple(_num(v) for q in s[1:] for v in q))
        if closed:
            parts.append("Z")
    return "".join(parts)


def _is_line(s):
    p0, p1, p2, p3 = s
    dx, dy = p3[0] - p0[0], p3[1] - p0[1]
    ln = math.hypot(dx, dy)
    if ln < 1e-9:
        return (math.hypot(p1[0] - p0[0], p1[1] - p0[1]) < 0.05
                and math.hypot(p2[0] - p0[0], p2[1] - p0[1]) < 0.05)
    for q in (p1, p2):
        if abs((q[0] - p0[0]) * dy - (q[1] - p0[1]) * dx) / ln > 0.05:
            return False
        t = ((q[0] - p0[0]) * dx + (q[1] - p0[1]) * dy) / (ln * ln)
        if t < -0.001 or t > 1.001:
            return False
    return True
