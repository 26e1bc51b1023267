"""Props shared by several pictures: a crayon and a paint brush."""

from .svg import NAVY, WHITE, Path, lighter, num, rounded_poly_d, rrect_d


def crayon(s, transform, wax, scale=1.0):
    """A crayon lying along +y with its point at the top, about 190 long."""
    with s.group(f"{transform} scale({num(scale)})"):
        tip = rounded_poly_d([(-24, -50), (-24, -62), (-7, -94), (7, -94), (24, -62), (24, -50)], [0, 5, 7, 7, 5, 0])
        s.path(tip, fill=wax, stroke=NAVY, sw=9, join="round")
        s.path(Path().M((-14, -56)).L((-4, -80)).d(), stroke=WHITE, sw=6, cap="round", opacity=0.6)
        wrap = rounded_poly_d([(-27, -54), (27, -54), (27, 92), (-27, 92)], [4, 4, 14, 14])
        s.path(wrap, fill=wax, stroke=NAVY, sw=9, join="round")
        s.rect(-27, -34, 54, 100, 0, fill=lighter(wax, 0.25))
        s.line((-27, -34), (27, -34), stroke=NAVY, sw=5)
        s.line((-27, 66), (27, 66), stroke=NAVY, sw=5)
        s.path(Path().M((-12, 8)).Q((-6, -4), (0, 8)).Q((6, 20), (12, 8)).d(), stroke=NAVY, sw=5, cap="round")
        s.rect(-19, -44, 7, 126, 3.5, fill=WHITE, opacity=0.5)
        s.path(wrap, stroke=NAVY, sw=9, join="round")


def paintbrush(s, transform, bristles, handle, sw, length=300):
    """A round brush along +y from its ferrule, bristles pointing to -y."""
    with s.group(transform):
        s.path(rounded_poly_d([(-13, 60), (13, 60), (19, length), (-19, length)], [4, 4, 19, 19]), fill=handle,
               stroke=NAVY, sw=sw, join="round")
        s.rect(-7, 90, 9, length - 130, 4.5, fill=WHITE, opacity=0.45)
        s.path(rrect_d(-22, 20, 44, 48, 6), fill="#c9d3e6", stroke=NAVY, sw=sw, join="round")
        tuft = Path().M((-22, 24)).C((-24, -10), (-8, -40), (0, -62)).C((8, -40), (24, -10), (22, 24)).Z().d()
        s.path(tuft, fill=bristles, stroke=NAVY, sw=sw, join="round")
        s.path(Path().M((-9, 12)).Q((-10, -14), (-3, -34)).d(), stroke=WHITE, sw=sw * 0.6, cap="round",
               opacity=0.6)
