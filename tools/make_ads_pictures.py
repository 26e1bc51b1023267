#!/usr/bin/python3
"""Regenerates the pictures of the ads' own screens and the sample house ads.

Pictures with words, once per language ("es", "en", "fr", "pt", "ar") at
<resource path>_<code>.png plus the plain <resource path>.png in English:

  dialogs/NoInternetAd/txt1, txt2, txt3   the three lines of the offline screen
  dialogs/WhyShowAds/message              the notice of why the app shows ads
  dialogs/Consent/message                 the consent question for the grown-up

and the sample ad location ads/house/: the ad lists (one per ad unit id of the
app's defaults) and the house ads of the maker's other apps they name, as an
interstitial picture and a banner strip each.

Drawn with the helpers and house style of make_word_pictures.py (same fonts,
Arabic shaped by libraqm). Output is deterministic.

Usage: tools/make_ads_pictures.py
Needs: Debian's python3-pil and libraqm0, fonts-quicksand, fonts-noto-core.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_word_pictures as w  # noqa: E402
from PIL import features  # noqa: E402

HOUSE = os.path.join(w.ROOT, "ads", "house")
INK = (90, 95, 122, 255)

WORDS = {
    "en": {
        "no": ["Oops! No internet", "This free app is kept free by a few ads.",
               "Connect to the internet, or wait a moment to play on."],
        "why": ["Why are there ads?", "Ads keep this app free for every family.",
                "They come only between games, never during play.", "A tap on an ad asks a grown-up first."],
        "consent": ["For the grown-up: ads and privacy", "This app shows ads, never personalised for your child.",
                    "May our ad partner use this device's data to measure ads?", "Yes or no: you can play either way."],
    },
    "es": {
        "no": ["¡Vaya! No hay internet", "Unos pocos anuncios mantienen gratis esta app.",
               "Conéctate a internet o espera un momento para seguir jugando."],
        "why": ["¿Por qué hay anuncios?", "Los anuncios mantienen esta app gratis para todas las familias.",
                "Solo aparecen entre juegos, nunca mientras se juega.", "Tocar un anuncio siempre pregunta antes a un adulto."],
        "consent": ["Para el adulto: anuncios y privacidad", "Esta app muestra anuncios, nunca personalizados para tu hijo.",
                    "¿Puede nuestro socio de anuncios usar datos de este dispositivo para medirlos?",
                    "Sí o no: se puede jugar igual."],
    },
    "fr": {
        "no": ["Oups ! Pas d'internet", "Quelques publicités gardent cette appli gratuite.",
               "Connectez-vous à internet ou attendez un instant pour continuer."],
        "why": ["Pourquoi des publicités ?", "Les publicités gardent cette appli gratuite pour toutes les familles.",
                "Elles viennent seulement entre les jeux, jamais pendant.", "Toucher une publicité demande d'abord à un adulte."],
        "consent": ["Pour l'adulte : publicités et vie privée",
                    "Cette appli montre des publicités, jamais personnalisées pour votre enfant.",
                    "Notre partenaire peut-il utiliser les données de cet appareil pour mesurer les publicités ?",
                    "Oui ou non : on peut jouer dans les deux cas."],
    },
    "pt": {
        "no": ["Ops! Sem internet", "Alguns anúncios mantêm este app gratuito.",
               "Conecte-se à internet ou espere um momento para continuar."],
        "why": ["Por que há anúncios?", "Os anúncios mantêm este app gratuito para todas as famílias.",
                "Eles aparecem só entre os jogos, nunca durante.", "Tocar num anúncio sempre pergunta antes a um adulto."],
        "consent": ["Para o adulto: anúncios e privacidade", "Este app mostra anúncios, nunca personalizados para a criança.",
                    "Nosso parceiro pode usar dados deste aparelho para medir os anúncios?",
                    "Sim ou não: dá para jogar de qualquer jeito."],
    },
    "ar": {
        "no": ["عذرًا! لا يوجد اتصال بالإنترنت", "بعض الإعلانات تبقي هذا التطبيق مجانيًا.",
               "اتصل بالإنترنت أو انتظر قليلًا لمتابعة اللعب."],
        "why": ["لماذا توجد إعلانات؟", "الإعلانات تبقي هذا التطبيق مجانيًا لكل العائلات.",
                "تظهر فقط بين الألعاب، وليس أثناء اللعب أبدًا.", "لمس الإعلان يسأل شخصًا بالغًا أولًا."],
        "consent": ["للبالغين: الإعلانات والخصوصية", "يعرض هذا التطبيق إعلانات غير مخصصة لطفلك أبدًا.",
                    "هل يمكن لشريك الإعلانات استخدام بيانات هذا الجهاز لقياس الإعلانات؟",
                    "نعم أو لا: يمكن اللعب في الحالتين."],
    },
}


def line(text, size_wh, font_size, fill):
    img = w.canvas(*size_wh)
    w.words(img, text, (size_wh[0] // 2, size_wh[1] // 2), size_wh[0] - 40, size_wh[1] - 20, font_size,
            fill=fill, stroke=0)
    return w.finish(img)


def notice(lines, fill):
    width, height = 1500, 860
    img = w.canvas(width, height)
    w.panel(img, (20, 20, width - 20, height - 10), 100, fill, lip=18)
    w.words(img, lines[0], (width // 2, 150), 1300, 130, 96, fill=w.NAVY)
    for i, text in enumerate(lines[1:]):
        w.words(img, text, (width // 2, 340 + i * 150), 1320, 110, 62, fill=INK)
    return w.finish(img)


def word_pictures():
    out = {}
    for lang, t in WORDS.items():
        pictures = {
            "dialogs/NoInternetAd/txt1": line(t["no"][0], (1700, 260), 150, w.NAVY),
            "dialogs/NoInternetAd/txt2": line(t["no"][1], (1800, 240), 96, INK),
            "dialogs/NoInternetAd/txt3": line(t["no"][2], (1800, 240), 96, INK),
            "dialogs/WhyShowAds/message": notice(t["why"], (222, 244, 255, 255)),
            "dialogs/Consent/message": notice(t["consent"], (236, 232, 255, 255)),
        }
        for path, pic in pictures.items():
            out.setdefault(path, {})[lang] = pic
            if lang == "en":
                out[path][""] = pic
    return out


# ---------------------------------------------------------------- house ads

HOUSE_ADS = [
    ("puzzle_pals", "Puzzle Pals", "Shape puzzles for little hands", (255, 210, 63, 255),
     "https://play.google.com/store/apps/details?id=com.fernhook.wimbly.puzzlepals"),
    ("color_parade", "Color Parade", "Sort the colors, meet the friends", (120, 200, 255, 255),
     "https://play.google.com/store/apps/details?id=com.fernhook.wimbly.colorparade"),
]


def house_interstitial(name, tagline, color):
    width, height = 1280, 720
    img = w.canvas(width, height)
    w.rrect(img, (0, 0, width, height), 0, color, outline=color, width=0)
    w.circle(img, (250, 380), 150, (255, 107, 107, 255))
    w.star(img, (1040, 360), 150, (255, 255, 255, 255))
    w.panel(img, (300, 180, 980, 560), 80, (255, 255, 255, 255), lip=16)
    w.words(img, name, (640, 300), 600, 140, 110, fill=w.NAVY)
    w.words(img, tagline, (640, 440), 600, 80, 54, fill=INK)
    return w.finish(img)


def house_banner(name, tagline, color):
    width, height = 1440, 180
    img = w.canvas(width, height)
    w.rrect(img, (0, 0, width, height), 0, color, outline=color, width=0)
    w.star(img, (100, 90), 60, (255, 255, 255, 255))
    w.words(img, name, (470, 90), 520, 130, 96, fill=w.NAVY)
    w.words(img, tagline, (1090, 90), 600, 100, 46, fill=INK)
    return w.finish(img)


def write_house():
    os.makedirs(HOUSE, exist_ok=True)
    count = 0
    for key, name, tagline, color, _ in HOUSE_ADS:
        house_interstitial(name, tagline, color).save(os.path.join(HOUSE, key + ".png"), "PNG", optimize=True)
        house_banner(name, tagline, color).save(os.path.join(HOUSE, key + "_banner.png"), "PNG", optimize=True)
        count += 2
    lists = {
        "ca-app-pub-6402917358164205_2846150937.json": [
            {"image": key + ".png", "link": link, "minDisplaySeconds": 3} for key, _, _, _, link in HOUSE_ADS],
        "ca-app-pub-6402917358164205_7152039486.json": [
            {"image": key + "_banner.png", "link": link} for key, _, _, _, link in HOUSE_ADS],
    }
    for file, ads in lists.items():
        with open(os.path.join(HOUSE, file), "w", encoding="utf-8", newline="\n") as f:
            json.dump({"ads": ads}, f, indent=2)
            f.write("\n")
        count += 1
    return count


def main():
    if not features.check("raqm"):
        print("Pillow has no raqm layout, so Arabic would come out unshaped. "
              "Install Debian's libraqm0 and run again.", file=sys.stderr)
        return 1
    count = 0
    for file, pic in w.png_files(word_pictures()):
        os.makedirs(os.path.dirname(file), exist_ok=True)
        pic.save(file, "PNG", optimize=True)
        count += 1
    count += write_house()
    print(f"{count} files written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
