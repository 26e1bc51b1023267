#!/usr/bin/python3
"""Regenerates the dialog pictures: the ones with words as PNG, the rest as SVG.

Pictures with words are rendered once per language ("es", "en", "fr", "pt", "ar")
at <resource path>_<code>.png, plus the plain <resource path>.png in English, which
is what the game falls back to when a language has no variant:

  settings/dialog                    the settings panel with its title
  settings/sound-on, sound-off       the sound-effects toggle with its label
  settings/music-on, music-off       the music toggle with its label
  settings/<code>                    the language button: a globe and the language's
                                     own name (one per language, not localized)
  parentalControl/control-parental   the gate's note for the grown-up
  rating/dialog                      the rating panel with its question

The words come from assets/localization/strings_<code>.json, so the pictures say
what the texts say. Latin text is set in Quicksand Bold, Arabic in Noto Sans Arabic
Bold, shaped right to left by libraqm (Pillow's raqm layout). Without raqm Pillow
draws Arabic letters unjoined and in the wrong order, so the script stops instead.

The pictures without words (close, yes and no buttons, the gate's panel and its
answer bubbles) are small SVGs under assets/ui/dialogs/, in the same flat house
style as assets/ui/: bright fills, thick navy outlines, a little white shine.

Every PNG is drawn at the size it shows on the 2208 x 1242 reference screen, at
twice that and scaled down, so edges are smooth. Output is deterministic.

Usage: tools/make_word_pictures.py [--check]   (--check only reports missing files)
Needs: Debian's python3-pil and libraqm0, fonts-quicksand, fonts-noto-core.
"""

import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont, features

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")
SVG_DEST = os.path.join(ASSETS, "ui", "dialogs")
LANGS = ["es", "en", "fr", "pt", "ar"]
FONT_LATIN = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"
FONT_ARABIC = "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"

# Each language's own name, as shown on its language button.
LANGUAGE_NAMES = {"es": "Español", "en": "English", "fr": "Français", "pt": "Português", "ar": "العربية"}

NAVY = (43, 45, 66, 255)
WHITE = (255, 255, 255, 255)
SS = 2  # supersampling factor


# ---------------------------------------------------------------- words

def strings(lang):
    with open(os.path.join(ASSETS, "localization", f"strings_{lang}.json"), encoding="utf-8") as f:
        return {item["Key"]: item["Value"] for item in json.load(f)["Items"]}


def is_arabic(text):
    return any("\u0600" <= ch <= "\u06ff" or "\u0750" <= ch <= "\u077f" or "\ufb50" <= ch <= "\ufefc" for ch in text)


def font(text, size):
    if is_arabic(text):
        return ImageFont.truetype(FONT_ARABIC, size, layout_engine=ImageFont.Layout.RAQM)
    return ImageFont.truetype(FONT_LATIN, size, layout_engine=ImageFont.Layout.RAQM)


def text_args(text):
    return {"direction": "rtl", "language": "ar"} if is_arabic(text) else {"direction": "ltr"}


def fit_font(draw, text, max_w, max_h, size, stroke):
    """The largest font up to size whose text fits max_w x max_h (all in canvas pixels)."""
    while size > 8:
        f = font(text, size)
        l, t, r, b = draw.textbbox((0, 0), text, font=f, stroke_width=stroke, **text_args(text))
        if r - l <= max_w and b - t <= max_h:
            return f
        size -= 2
    return font(text, size)


def words(img, text, center, max_w, max_h, size, fill=WHITE, stroke=0, stroke_fill=NAVY):
    """Text centred on center, shrunk to fit; sizes in final pixels."""
    draw = ImageDraw.Draw(img)
    s = stroke * SS
    f = fit_font(draw, text, max_w * SS, max_h * SS, size * SS, s)
    args = text_args(text)
    l, t, r, b = draw.textbbox((0, 0), text, font=f, stroke_width=s, **args)
    x = center[0] * SS - (l + r) / 2
    y = center[1] * SS - (t + b) / 2
    draw.text((x, y), text, font=f, fill=fill, stroke_width=s, stroke_fill=stroke_fill, **args)


# ---------------------------------------------------------------- shapes (final-pixel coordinates)

def canvas(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def finish(img):
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def _s(box):
    return [v * SS for v in box]


def darker(c, k=0.25):
    return tuple(int(v * (1 - k)) for v in c[:3]) + (255,)


def rrect(img, box, radius, fill, outline=NAVY, width=10):
    ImageDraw.Draw(img).rounded_rectangle(_s(box), radius * SS, fill=fill, outline=outline, width=width * SS)


def panel(img, box, radius, fill, lip=14):
    """A raised panel: a darker lip below, the face, a white shine along the top left."""
    x0, y0, x1, y1 = box
    rrect(img, (x0, y0 + lip, x1, y1), radius, darker(fill, 0.2))
    rrect(img, (x0, y0, x1, y1 - lip), radius, fill)
    shine = (255, 255, 255, 120)

    def draw(layer):
        d = ImageDraw.Draw(layer)
        d.line(_s((x0 + radius, y0 + 28, x0 + radius + 160, y0 + 28)), fill=shine, width=12 * SS)
        d.ellipse(_s((x0 + radius - 36, y0 + 22, x0 + radius - 24, y0 + 34)), fill=shine)
    translucent(img, draw)


def translucent(img, draw):
    """Draws see-through shapes blended over the picture (ImageDraw alone would replace the
    pixels under them and punch see-through holes in the panel)."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    draw(layer)
    img.alpha_composite(layer)


def circle(img, c, r, fill, outline=NAVY, width=10):
    ImageDraw.Draw(img).ellipse(_s((c[0] - r, c[1] - r, c[0] + r, c[1] + r)), fill=fill, outline=outline,
                                width=width * SS if outline else 0)


def polygon(img, pts, fill, outline=None, width=0):
    d = ImageDraw.Draw(img)
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=fill)
    if outline:
        d.line([(x * SS, y * SS) for x, y in pts + [pts[0]]], fill=outline, width=width * SS, joint="curve")


def thick_line(img, pts, color, width):
    d = ImageDraw.Draw(img)
    d.line([(x * SS, y * SS) for x, y in pts], fill=color, width=width * SS, joint="curve")
    for x, y in (pts[0], pts[-1]):
        r = width / 2
        d.ellipse(_s((x - r, y - r, x + r, y + r)), fill=color)


def arc(img, box, start, end, color, width):
    ImageDraw.Draw(img).arc(_s(box), start, end, fill=color, width=width * SS)


def star(img, c, r, fill):
    import math
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.48
        a = math.radians(-90 + i * 36)
        pts.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a)))
    polygon(img, pts, fill, NAVY, 8)


# ---------------------------------------------------------------- icons

def speaker(img, c, ink):
    x, y = c
    polygon(img, [(x - 58, y - 22), (x - 26, y - 22), (x + 10, y - 56), (x + 10, y + 56), (x - 26, y + 22),
                  (x - 58, y + 22)], ink)


def sound_waves(img, c, ink):
    x, y = c
    arc(img, (x - 10, y - 34, x + 58, y + 34), -55, 55, ink, 12)
    arc(img, (x - 26, y - 62, x + 86, y + 62), -55, 55, ink, 12)


def notes(img, c, ink):
    x, y = c
    ImageDraw.Draw(img).ellipse(_s((x - 62, y + 18, x - 16, y + 54)), fill=ink)
    ImageDraw.Draw(img).ellipse(_s((x + 12, y + 4, x + 58, y + 40)), fill=ink)
    thick_line(img, [(x - 22, y + 36), (x - 22, y - 46)], ink, 12)
    thick_line(img, [(x + 52, y + 22), (x + 52, y - 60)], ink, 12)
    polygon(img, [(x - 28, y - 52), (x + 58, y - 66), (x + 58, y - 40), (x - 28, y - 26)], ink)


def slash(img, c):
    x, y = c
    thick_line(img, [(x - 66, y - 66), (x + 66, y + 66)], NAVY, 30)
    thick_line(img, [(x - 66, y - 66), (x + 66, y + 66)], (242, 92, 84, 255), 18)


def globe(img, c, r, ink, bg):
    x, y = c
    circle(img, c, r, ink, outline=None)
    circle(img, c, r - 10, bg, outline=None)
    d = ImageDraw.Draw(img)
    d.ellipse(_s((x - r * 0.45, y - r + 10, x + r * 0.45, y + r - 10)), outline=ink, width=9 * SS)
    d.line(_s((x, y - r + 8, x, y + r - 8)), fill=ink, width=9 * SS)
    d.line(_s((x - r + 8, y, x + r - 8, y)), fill=ink, width=9 * SS)
    arc(img, (x - r * 0.95, y - r * 1.35, x + r * 0.95, y - r * 0.25), 35, 145, ink, 8)
    arc(img, (x - r * 0.95, y + r * 0.25, x + r * 0.95, y + r * 1.35), 215, 325, ink, 8)


def padlock(img, c):
    x, y = c
    arc(img, (x - 34, y - 70, x + 34, y + 4), 180, 360, NAVY, 16)
    thick_line(img, [(x - 34, y - 34), (x - 34, y - 8)], NAVY, 16)
    thick_line(img, [(x + 34, y - 34), (x + 34, y - 8)], NAVY, 16)
    rrect(img, (x - 52, y - 12, x + 52, y + 66), 16, (255, 159, 28, 255), width=8)
    circle(img, (x, y + 22), 10, NAVY, outline=None)
    thick_line(img, [(x, y + 24), (x, y + 44)], NAVY, 10)


# ---------------------------------------------------------------- pictures

TILE = 320
TILE_BOX = (12, 12, 308, 308)


def tile(color, icon, label, off=False):
    img = canvas(TILE, TILE)
    face = (184, 192, 204, 255) if off else color
    panel(img, TILE_BOX, 70, face)
    icon(img)
    if off:
        slash(img, (160, 122))
    words(img, label, (160, 248), 250, 60, 52, stroke=5)
    return finish(img)


def sound_tile(t, off):
    def icon(img):
        speaker(img, (146, 122), WHITE)
        if not off:
            sound_waves(img, (156, 122), WHITE)
    return tile((56, 193, 114, 255), icon, t["Sounds"], off)


def music_tile(t, off):
    return tile((155, 93, 229, 255), lambda img: notes(img, (160, 122), WHITE), t["Music"], off)


def language_tile(code):
    blue = (58, 134, 255, 255)
    return tile(blue, lambda img: globe(img, (160, 118), 74, WHITE, blue), LANGUAGE_NAMES[code])


def settings_panel(t):
    w, h = 1240, 860
    img = canvas(w, h)
    panel(img, (20, 70, w - 20, h - 10), 90, (189, 224, 254, 255), lip=18)
    # soft dots on the face
    def dots(layer):
        for x, y, r in [(150, 720, 26), (1080, 690, 34), (980, 250, 18), (240, 260, 20), (620, 760, 16)]:
            circle(layer, (x, y), r, (255, 255, 255, 110), outline=None)
    translucent(img, dots)
    # the title on an orange ribbon over the top edge
    rrect(img, (300, 14, 940, 166), 76, (203, 126, 20, 255))
    rrect(img, (300, 0, 940, 150), 76, (255, 159, 28, 255))
    words(img, t["Settings"], (620, 78), 560, 110, 92, stroke=6)
    return finish(img)


def gate_message(t):
    w, h = 1100, 250
    img = canvas(w, h)
    rrect(img, (8, 14, w - 8, h - 4), 90, (230, 205, 120, 255), width=8)
    rrect(img, (8, 4, w - 8, h - 14), 90, (255, 243, 176, 255), width=8)
    padlock(img, (120, 120))
    words(img, t["ForGrownUps"], (620, 82), 820, 90, 80, fill=NAVY)
    words(img, t["PickTheAnswer"], (620, 170), 820, 64, 56, fill=(90, 95, 122, 255))
    return finish(img)


def rating_panel(t):
    w, h = 1240, 860
    img = canvas(w, h)
    panel(img, (20, 20, w - 20, h - 10), 100, (255, 229, 236, 255), lip=18)
    for i in range(5):
        star(img, (380 + i * 120, 150), 54, (255, 210, 63, 255))
    words(img, t["RateQuestion"], (620, 330), 1060, 120, 100, fill=NAVY)
    words(img, t["RateAsk"], (620, 450), 1000, 84, 70, fill=(90, 95, 122, 255))
    return finish(img)


def word_pictures():
    """{resource path: {language code or "": image}}."""
    out = {}
    for lang in LANGS:
        t = strings(lang)
        for path, draw in [
            ("settings/dialog", lambda: settings_panel(t)),
            ("settings/sound-on", lambda: sound_tile(t, False)),
            ("settings/sound-off", lambda: sound_tile(t, True)),
            ("settings/music-on", lambda: music_tile(t, False)),
            ("settings/music-off", lambda: music_tile(t, True)),
            ("parentalControl/control-parental", lambda: gate_message(t)),
            ("rating/dialog", lambda: rating_panel(t)),
        ]:
            pic = draw()
            out.setdefault(path, {})[lang] = pic
            if lang == "en":
                out[path][""] = pic
        out[f"settings/{lang}"] = {"": language_tile(lang)}
    return out


# ---------------------------------------------------------------- SVGs

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            + "".join(f"  {line}\n" for line in body) + "</svg>\n")


def disc_button(color, lip, symbol):
    return svg(200, 200, [
        f'<circle cx="100" cy="104" r="86" fill="{lip}" stroke="#2b2d42" stroke-width="10"/>',
        f'<circle cx="100" cy="96" r="86" fill="{color}" stroke="#2b2d42" stroke-width="10"/>',
        '<path d="M40 70 C48 52 62 40 80 34" fill="none" stroke="#ffffff" stroke-width="10" '
        'stroke-linecap="round" opacity="0.45"/>',
    ] + symbol)


CROSS = ['<path d="M66 62 L134 130 M134 62 L66 130" fill="none" stroke="#ffffff" stroke-width="24" '
         'stroke-linecap="round"/>']
CHECK = ['<path d="M56 98 L88 130 L146 64" fill="none" stroke="#ffffff" stroke-width="26" '
         'stroke-linecap="round" stroke-linejoin="round"/>']


def svg_pictures():
    return {
        "close": disc_button("#f25c54", "#b5453f", CROSS),
        "yes": disc_button("#38c172", "#2a9156", CHECK),
        "no": disc_button("#ff6b6b", "#bf5050", CROSS),
        "gate_panel": svg(1300, 900, [
            '<rect x="10" y="28" width="1280" height="862" rx="100" fill="#b7a7e8" stroke="#2b2d42" stroke-width="12"/>',
            '<rect x="10" y="10" width="1280" height="862" rx="100" fill="#e4dcff" stroke="#2b2d42" stroke-width="12"/>',
            '<path d="M110 44 L300 44" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round" opacity="0.6"/>',
            '<circle cx="74" cy="44" r="8" fill="#ffffff" opacity="0.6"/>',
            '<circle cx="1160" cy="780" r="30" fill="#ffffff" opacity="0.35"/>',
            '<circle cx="150" cy="800" r="20" fill="#ffffff" opacity="0.35"/>',
        ]),
        "option_bubble": svg(280, 220, [
            '<rect x="10" y="22" width="260" height="188" rx="70" fill="#d9a400" stroke="#2b2d42" stroke-width="10"/>',
            '<rect x="10" y="10" width="260" height="188" rx="70" fill="#ffd23f" stroke="#2b2d42" stroke-width="10"/>',
            '<path d="M70 36 L140 36" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" opacity="0.6"/>',
        ]),
    }


# ---------------------------------------------------------------- main

def png_files(pictures):
    for path, variants in pictures.items():
        for code, pic in variants.items():
            yield os.path.join(ASSETS, path + (f"_{code}" if code else "") + ".png"), pic


def expected_files():
    files = []
    for path in ["settings/dialog", "settings/sound-on", "settings/sound-off", "settings/music-on",
                 "settings/music-off", "parentalControl/control-parental", "rating/dialog"]:
        files += [os.path.join(ASSETS, f"{path}_{c}.png") for c in LANGS] + [os.path.join(ASSETS, path + ".png")]
    files += [os.path.join(ASSETS, f"settings/{c}.png") for c in LANGS]
    files += [os.path.join(SVG_DEST, n + ".svg") for n in svg_pictures()]
    return files


def main(argv):
    if "--check" in argv[1:]:
        missing = [f for f in expected_files() if not os.path.isfile(f)]
        for f in missing:
            print(f"missing: {os.path.relpath(f, ROOT)}")
        return 1 if missing else 0
    if not features.check("raqm"):
        print("Pillow has no raqm layout, so Arabic would come out unshaped. "
              "Install Debian's libraqm0 and run again.", file=sys.stderr)
        return 1
    count = 0
    for file, pic in png_files(word_pictures()):
        os.makedirs(os.path.dirname(file), exist_ok=True)
        pic.save(file, "PNG", optimize=True)
        count += 1
    os.makedirs(SVG_DEST, exist_ok=True)
    for name, text in svg_pictures().items():
        with open(os.path.join(SVG_DEST, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        count += 1
    print(f"{count} files written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
