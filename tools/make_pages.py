#!/usr/bin/python3
"""Regenerates every coloring page under assets/pages/ and its manifest pages.json.

Pages are black outline drawings on a transparent background (the app paints
under the outline and lays the outline on top), 1352x1152, lines 14-16 px wide
with round joins. Pictures are drawn in code from circles, ellipses and Bezier
curves (tools/pages/*.py); a shape hides the earlier lines inside it, so the
SVG needs no white fill and every region stays closed for a bucket fill. The
SVGs use only <path> elements with plain stroke/fill attributes, which is what
SDL_image's built-in SVG loader handles well.

Letters and numbers are Quicksand Bold glyph outlines (fonts-quicksand), read
with fontTools (python3-fonttools). FreeMode pages are blank and have no file.

Output is deterministic: running it twice gives byte-identical files. Stale
SVGs in the category folders are removed. The build never runs this.

Usage: tools/make_pages.py [--check]   (--check only validates what is on disk)
Needs: Debian's python3, python3-fonttools, fonts-quicksand.
"""

import json
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True          # keep tools/pages free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pages import agua, animales, bebes, comidas, juguetes, monstruos, transportes  # noqa: E402
from pages.geom import MARGIN, PAGE_H, PAGE_W, Canvas  # noqa: E402
from pages.glyphs import draw_letter, draw_number  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "assets", "pages")
FREE_PAGES = 4
ALLOWED_TAGS = {"svg", "path", "circle", "ellipse", "rect", "line", "polyline", "polygon"}
MAX_TOTAL_BYTES = 3 * 1024 * 1024


def _drawn(fn):
    def make():
        c = Canvas()
        fn(c)
        c.fit()
        return c
    return make


def categories():
    """(folder, id prefix, [(file name, ObjectName stem, maker)]) in menu order."""
    def drawn(mod):
        return [(name, obj, _drawn(fn)) for name, obj, fn in mod.PAGES]
    letters = [(ch.lower(), "Letter" + ch, (lambda ch=ch: draw_letter(ch)))
               for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
    digit_names = ["Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"]
    numbers = [(str(d), "Number" + digit_names[d], (lambda d=d: draw_number(str(d))))
               for d in range(10)]
    return [
        ("Animales", "animales", drawn(animales)),
        ("Bebes", "bebes", drawn(bebes)),
        ("Juguetes", "juguetes", drawn(juguetes)),
        ("Letras", "letras", letters),
        ("Numeros", "numeros", numbers),
        ("Agua", "agua", drawn(agua)),
        ("Transportes", "transportes", drawn(transportes)),
        ("Comidas", "comidas", drawn(comidas)),
        ("Monstruos", "monstruos", drawn(monstruos)),
    ]


def build_manifest(cats):
    out = []
    for folder, prefix, pages in cats:
        entries = []
        for name, obj, _ in pages:
            icon = "pages/%s/%s" % (folder, name)
            entries.append({"Id": "%s_%s" % (prefix, name),
                            "ObjectName": obj + "Page", "Icon": icon})
        out.append({"Name": folder, "Icon": entries[0]["Icon"], "Pages": entries})
    free = [{"Id": "free_%d" % i, "ObjectName": "FreePage%d" % i, "Icon": ""}
            for i in range(1, FREE_PAGES + 1)]
    out.append({"Name": "FreeMode", "Icon": "", "Pages": free})
    return {"Categories": out}


def check_manifest(man):
    errors = []
    ids, objs = set(), set()
    for cat in man["Categories"]:
        for p in cat["Pages"]:
            if not re.fullmatch(r"[a-z0-9_]+", p["Id"]):
                errors.append("bad id %s" % p["Id"])
            # blank pages are FreePage1, FreePage2...; every other name ends in Page
            if not re.fullmatch(r"[A-Z][A-Za-z0-9]*Page|FreePage[0-9]+", p["ObjectName"]):
                errors.append("bad object name %s" % p["ObjectName"])
            if p["Id"] in ids or p["ObjectName"] in objs:
                errors.append("duplicate %s / %s" % (p["Id"], p["ObjectName"]))
            ids.add(p["Id"])
            objs.add(p["ObjectName"])
            if p["Icon"] and not os.path.isfile(os.path.join(ROOT, "assets", p["Icon"] + ".svg")):
                errors.append("missing picture for %s" % p["Icon"])
    return errors


def check_svg(path):
    """Everything the app's loader and the paint compositing rely on."""
    errors = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return ["%s: not XML (%s)" % (path, e)]
    if root.get("viewBox") != "0 0 %d %d" % (PAGE_W, PAGE_H) or root.get("width") != str(PAGE_W) \
            or root.get("height") != str(PAGE_H):
        errors.append("%s: wrong page size" % path)
    for el in root.iter():
        tag = el.tag.split("}")[-1]
        if tag not in ALLOWED_TAGS:
            errors.append("%s: element <%s> not allowed" % (path, tag))
        if "style" in el.attrib or "class" in el.attrib or "transform" in el.attrib:
            errors.append("%s: style/class/transform not allowed" % path)
        if tag == "svg":
            continue
        fill = el.get("fill", "#000")
        if fill not in ("none", "#000"):
            errors.append("%s: fill %s" % (path, fill))
        stroke = el.get("stroke", "none")
        if stroke not in ("none", "#000"):
            errors.append("%s: stroke %s" % (path, stroke))
        if stroke != "none" and float(el.get("stroke-width", "1")) < 12:
            errors.append("%s: stroke thinner than 12" % path)
        # Bezier control points may sit outside the page; anything far out is a bug.
        for num in re.findall(r"-?\d+(?:\.\d+)?", el.get("d", "")):
            v = float(num)
            if v < -300 or v > max(PAGE_W, PAGE_H) + 300:
                errors.append("%s: coordinate %s far off the page" % (path, num))
                break
    return errors


def write_all():
    cats = categories()
    os.makedirs(DEST, exist_ok=True)
    for folder, _, pages in cats:
        cat_dir = os.path.join(DEST, folder)
        os.makedirs(cat_dir, exist_ok=True)
        wanted = set()
        for name, _, make in pages:
            if not re.fullmatch(r"[a-z0-9_]+", name):
                raise SystemExit("make_pages: bad page name %r" % name)
            fname = name + ".svg"
            wanted.add(fname)
            canvas = make()
            x0, y0, x1, y1 = canvas.ink_box()
            if x0 < MARGIN - 2 or y0 < MARGIN - 2 or x1 > PAGE_W - MARGIN + 2 or y1 > PAGE_H - MARGIN + 2:
                raise SystemExit("make_pages: %s/%s leaves the margin" % (folder, name))
            with open(os.path.join(cat_dir, fname), "w", encoding="ascii", newline="\n") as f:
                f.write(canvas.svg())
        for old in sorted(os.listdir(cat_dir)):
            if old.endswith(".svg") and old not in wanted:
                os.remove(os.path.join(cat_dir, old))
        print("make_pages: %-12s %d pages" % (folder, len(pages)))
    man = build_manifest(cats)
    with open(os.path.join(DEST, "pages.json"), "w", encoding="ascii", newline="\n") as f:
        json.dump(man, f, indent=2)
        f.write("\n")
    return man


def check_all(man):
    errors = check_manifest(man)
    total = 0
    for dirpath, _, files in os.walk(DEST):
        for fn in sorted(files):
            p = os.path.join(dirpath, fn)
            total += os.path.getsize(p)
            if fn.endswith(".svg"):
                errors.extend(check_svg(p))
    if total > MAX_TOTAL_BYTES:
        errors.append("assets/pages is %d bytes, over budget" % total)
    for e in errors:
        print("make_pages: " + e, file=sys.stderr)
    verdict = "ok" if not errors else "%d problems" % len(errors)
    print("make_pages: %d bytes in assets/pages, %s" % (total, verdict))
    return not errors


def main(argv):
    if len(argv) > 1 and argv[1] not in ("--check",):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    if len(argv) > 1:
        try:
            with open(os.path.join(DEST, "pages.json"), encoding="utf-8") as f:
                man = json.load(f)
        except (OSError, ValueError) as e:
            print("make_pages: cannot read pages.json: %s" % e, file=sys.stderr)
            return 1
    else:
        man = write_all()
    return 0 if check_all(man) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
