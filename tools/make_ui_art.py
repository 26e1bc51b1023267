#!/usr/bin/python3
"""Regenerates the UI pictures under assets/ui/ (tools, buttons, panels, tiles).

Everything is drawn in code (tools/ui_art/*.py) in one house style: flat bright
colours, thick navy (#2b2d42) outlines with round joins, a little white shine,
and no words anywhere, since the app is for small children and is localised.

The files are made for SDL_image's nanosvg loader, so they use only path,
circle, ellipse, rect, line, polyline, polygon and g (with transform), styled by
fill/stroke attributes: no text, CSS, filters, masks, clip paths or <use>.
Every file has width/height and the matching viewBox; backgrounds are clear.

Pictures the app tints come in white: each drawing tool is a pair, <tool>.svg
(the body, with the tip left clear) and <tool>_tip.svg (just the tip, pure
white, same placement), and color_swatch.svg is a white blob whose navy outline
is the separate color_swatch_outline.svg.

Output is deterministic: running it twice gives byte-identical files. Stale
SVGs in assets/ui/ are removed. The build never runs this.

Usage: tools/make_ui_art.py [--check]   (--check only validates what is on disk)
Needs: Debian's python3 only.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ui_art import buttons, panels, tiles, tools  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "assets", "ui")
SVG_NS = "{http://www.w3.org/2000/svg}"
ALLOWED_TAGS = {"svg", "g", "path", "circle", "ellipse", "rect", "line", "polyline", "polygon"}
ALLOWED_ATTRS = {
    "xmlns", "width", "height", "viewBox", "transform", "d", "points",
    "cx", "cy", "r", "rx", "ry", "x", "y", "x1", "y1", "x2", "y2",
    "fill", "fill-opacity", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "opacity",
}
MAX_TOTAL_BYTES = 1024 * 1024
NAME = re.compile(r"^[a-z][a-z0-9_]*\.svg$")


def pictures():
    """{file stem: Svg} for every picture, in a fixed order."""
    out = {}
    for module in (tools, buttons, panels, tiles):
        for name, svg in module.pictures().items():
            if name in out:
                raise ValueError(f"{name} drawn twice")
            out[name] = svg
    return out


def check_file(path):
    """Problems with one SVG on disk, as a list of strings."""
    problems = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        return [f"not XML: {err}"]
    if root.tag != SVG_NS + "svg":
        problems.append("root is not <svg>")
    w, h, box = root.get("width"), root.get("height"), root.get("viewBox")
    if not w or not h or box != f"0 0 {w} {h}":
        problems.append(f"size {w}x{h} does not match viewBox {box!r}")
    for el in root.iter():
        tag = el.tag.replace(SVG_NS, "")
        if tag not in ALLOWED_TAGS:
            problems.append(f"element <{tag}> is not allowed")
        bad = set(el.attrib) - ALLOWED_ATTRS
        if bad:
            problems.append(f"<{tag}> has attributes {sorted(bad)}")
        if (el.text or "").strip():
            problems.append(f"<{tag}> holds text")
    return problems


def check_all():
    names = sorted(n for n in os.listdir(DEST) if n.endswith(".svg")) if os.path.isdir(DEST) else []
    failures = 0
    total = 0
    for name in names:
        path = os.path.join(DEST, name)
        total += os.path.getsize(path)
        problems = check_file(path)
        if not NAME.match(name):
            problems.append("file name is not lower_snake_case")
        for p in problems:
            print(f"{name}: {p}")
        failures += bool(problems)
    expected = {n + ".svg" for n in pictures()}
    for name in sorted(expected - set(names)):
        print(f"{name}: missing")
        failures += 1
    if total > MAX_TOTAL_BYTES:
        print(f"assets/ui is {total} bytes, over {MAX_TOTAL_BYTES}")
        failures += 1
    print(f"{len(names)} files, {total} bytes, {failures} with problems")
    return failures == 0


def main(argv):
    if "--check" in argv[1:]:
        return 0 if check_all() else 1
    os.makedirs(DEST, exist_ok=True)
    drawn = pictures()
    for name, svg in drawn.items():
        with open(os.path.join(DEST, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(svg.text())
    for name in os.listdir(DEST):
        if name.endswith(".svg") and name[:-4] not in drawn:
            os.remove(os.path.join(DEST, name))
    return 0 if check_all() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
