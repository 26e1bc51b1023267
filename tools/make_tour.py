#!/usr/bin/python3
"""Writes assets/demo/tour.txt, the demo tour (./run.sh --demo, and what a plain start plays
where there is no display), by playing the app headless.

The tour's lines are fixed but for two games that hand out their pieces in a shuffled order:
one puzzle board and one round of the colors game. A tour always runs with the same seed
(SEED, which the app sets for it), so that order repeats from run to run; this script finds it
by playing the tour so far headless and reading the object dump: the piece offered in the
tray, the objects lying on the shelf. Run it again when the games change what they draw at
random (the command-line test plays the tour and fails on a target it cannot find).

Usage: tools/make_tour.py path/to/wimbly
Needs: Debian's python3 only, and a built app.
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEST = os.path.join(ROOT, "assets", "demo", "tour.txt")
SEED = 7  # kTourSeed in app/main.cpp

HEAD = """\
# The demo tour: the intro, a category, a page drawn and saved, the gallery with its new
# thumbnail, a puzzle board played to its balloons, a round of the colors game, the settings
# with a language change, and the parental gate in front of a store page. Times are seconds
# since start; points are pixels of a 1280 x 720 window. Made by tools/make_tour.py: the
# games' drags follow the order the tour's seed shuffles their pieces in.
0.6  screenshot 01-intro.png
4.6  screenshot 02-menu.png
5.0  tap @PerroButton
6.2  screenshot 03-gallery.png
6.6  tap @CatPage
8.6  drag 420 260 820 460 0.6
9.4  drag 460 480 780 220 0.6
10.3 screenshot 04-drawing.png
10.6 tap @SaveButton
13.2 screenshot 05-gallery-saved.png
13.5 tap @BackButton
14.6 tap @GameModeButton
16.0 tap @PuzzleButton
17.4 screenshot 06-puzzles.png
17.8 tap @PuzzleBoard1
"""

# After the games, back on the main menu at t: (offset, line).
TAIL = [
    (1.1, "tap @SettingsButton"),
    (3.0, "screenshot 10-settings.png"),
    (3.3, "tap @ButtonLanguage"),
    (4.1, "screenshot 11-language.png"),
    (4.5, "tap @ButtonClose"),
    (5.3, "tap @NewAppButton"),
    (6.9, "tap @DownloadButton"),
    (8.9, "screenshot 12-gate.png"),
    (9.3, "# One of the three answers: a right one would only say where the store page is."),
    (9.3, "tap @Option1"),
    (10.1, "screenshot 13-end.png"),
    (10.5, "quit"),
]


def fmt(t):
    return f"{t:.1f}".ljust(4)


class Player:
    """Plays the tour so far up to a moment and reads what is on screen then."""

    def __init__(self, wimbly):
        self.wimbly = wimbly
        self.work = tempfile.mkdtemp(prefix="make-tour-")
        self.lines = [l for l in HEAD.splitlines() if "screenshot" not in l]

    def add(self, t, line):
        self.lines.append(f"{fmt(t)} {line}")

    def objects_at(self, t):
        script = os.path.join(self.work, "script.txt")
        dump = os.path.join(self.work, "objects.json")
        with open(script, "w") as f:
            f.write("\n".join(self.lines) + "\n")
        subprocess.run(["rm", "-rf", os.path.join(self.work, "data")], check=True)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", WIMBLY_LOG_LEVEL="error")
        env.pop("DISPLAY", None)
        run = subprocess.run([self.wimbly, "--headless", "--size", "1280x720", "--scene", "Intro",
                              "--seed", str(SEED), "--data-dir", os.path.join(self.work, "data"),
                              "--script", script, "--seconds", f"{t:.3f}", "--dump-objects", dump],
                             env=env, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"the tour so far fails at {t:.1f} s:\n{run.stderr}")
        with open(dump) as f:
            return json.load(f)


def centre(o):
    r = o["rect"]
    return r["x"] + r["w"] / 2, r["y"] + r["h"] / 2


def offered_piece(objects):
    """The puzzle piece shown in the tray, by name without "Piece"; None when none is."""
    tray = next((o for o in objects if o["name"] == "PiecesTray" and o.get("rect")), None)
    if not tray:
        return None
    tx, ty = centre(tray)
    for o in objects:
        name = o["name"]
        if name.endswith("Piece") and o.get("rect") and o["rect"]["w"] > 40:
            px, py = centre(o)
            if abs(px - tx) < tray["rect"]["w"] / 2 and abs(py - ty) < tray["rect"]["h"] / 2:
                return name[: -len("Piece")]
    return None


def shelf_objects(objects):
    """The colors game's objects on the shelf, fully grown: (name, color)."""
    out = []
    for o in objects:
        if "ColorsGamePiece" not in o.get("components", []) or not o.get("rect"):
            continue
        _, y = centre(o)
        if y < 360 and o["rect"]["w"] > 150:  # the shelf is the upper half; the bags are below
            out.append((o["name"], o["name"].rsplit("_", 1)[1]))
    return out


def round_over(objects):
    """The colors round is over: its Next button is on screen."""
    return any(o["name"] == "NextButton" and o.get("rect") for o in objects)


def wait_for(player, t, found, what, limit=6.0):
    """The first moment from t (in steps of 0.2 s) when found(objects) holds, and its value."""
    end = t + limit
    while t < end:
        result = found(player.objects_at(t))
        if result:
            return t, result
        t += 0.2
    sys.exit(f"{what} did not show by {end:.1f} s")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    player = Player(os.path.abspath(argv[1]))
    out = HEAD.splitlines()

    def play(t, line):
        player.add(t, line)
        out.append(f"{fmt(t)} {line}")

    # The puzzle board: each offered piece onto its silhouette, as it comes up in the tray.
    t, piece = wait_for(player, 18.0, offered_piece, "a piece in the tray")
    pieces = sum(o["name"].endswith("Silhouette") for o in player.objects_at(t))
    for i in range(pieces):
        if i:
            t, piece = wait_for(player, t, offered_piece, "the next piece in the tray")
        play(t, f"drag @{piece}Piece @{piece}Silhouette 0.7")
        t += 1.6
    out.append(f"{fmt(t + 1.0)} screenshot 07-puzzle-done.png")
    t += 3.0
    for line in ("tap @BackButton", "tap @BackButton", "tap @ColorsButton"):  # to the ring, the hub, the game
        play(t, line)
        t += 1.6

    # A round of the colors game: every object onto the bag of its color, as each three come.
    t, shown = wait_for(player, t, lambda o: len(shelf_objects(o)) == 3, "the colors game's three objects")
    out.append(f"{fmt(t)} screenshot 08-colors.png")
    t += 0.2
    delivered = 0
    while True:
        t, shown = wait_for(player, t, lambda o: shelf_objects(o) or round_over(o), "the next objects")
        if shown is True:
            break
        name, color = shown[0]
        play(t, f"drag @{name} @Bag_{color} 0.4")
        delivered += 1
        t += 1.0
    out.append(f"{fmt(t + 1.0)} screenshot 09-colors-done.png")
    t += 2.0
    play(t, "tap @BackButton")

    for offset, line in TAIL:
        out.append(line if line.startswith("#") else f"{fmt(t + offset)} {line}")
    with open(DEST, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    print(f"{DEST}: {pieces} puzzle pieces, {delivered} colors objects, the tour ends at {t + TAIL[-1][0]:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
