#!/usr/bin/env bash
# A puzzle piece dragged with the mouse in a real X window under Xvfb (xdotool): the offered
# piece is picked up a little off its centre, dropped on its silhouette, sits there, and the
# next piece comes up in the tray. F12 snapshots (WIMBLY_SNAPSHOT_DIR) show what is on screen;
# --seed keeps the run repeatable.
# Usage: puzzle_drag.sh path/to/wimbly      (exit 77: skipped, tools missing)
set -u
source "$(dirname "$0")/../support/e2e_xvfb.sh"
e2e_in_xvfb 120 xdotool python3 -- "$@"

# ---- inside the X server ----------------------------------------------------------------
wimbly=$2 work=$3
snapdir="$work/snaps"
mkdir -p "$snapdir"
app=""
fail() {
  echo "FAIL: $*" >&2
  [[ -n $app ]] && kill "$app" 2>/dev/null
  exit 1
}

# The offered piece (the one piece drawn at a size), and where things are, from a snapshot.
cat >"$work/pieces.py" <<'PY'
import json, sys
objs = json.load(open(sys.argv[1]))
def centre(o): r = o["rect"]; return int(r["x"] + r["w"] / 2), int(r["y"] + r["h"] / 2)
shown = [o for o in objs if o.get("name", "").endswith("Piece") and o.get("rect") and o["rect"]["w"] > 40]
if sys.argv[2] == "offered":  # name x y of the piece in the tray, and its silhouette's centre
    tray = next(o for o in objs if o.get("name") == "PiecesTray")
    tx, ty = centre(tray)
    p = min(shown, key=lambda o: abs(centre(o)[0] - tx) + abs(centre(o)[1] - ty))
    name = p["name"][:-5]
    s = next(o for o in objs if o.get("name") == name + "Silhouette")
    print(name, *centre(p), *centre(s))
elif sys.argv[2] == "at":  # name: the piece's centre
    p = next(o for o in objs if o.get("name") == sys.argv[3] + "Piece")
    print(*centre(p))
elif sys.argv[2] == "shown":
    print(len(shown))
PY

WIMBLY_SNAPSHOT_DIR="$snapdir" "$wimbly" --windowed --size 1280x720 --scene Puzzle --seed 7 \
  --data-dir "$work/data" >"$work/app.log" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Wimbly$' | head -n1)
[[ -n $wid ]] || fail "no window appeared"
snaps=0
take_snapshot() {
  snaps=$((snaps + 1))
  snap="$snapdir/snap$snaps"
  xdotool mousemove --window "$wid" 4 4
  xdotool key F12
  for _ in $(seq 100); do [[ -s $snap.json ]] && return 0; sleep 0.1; done
  fail "no snapshot $snaps after F12"
}

sleep 2  # the first piece grows into the tray
take_snapshot
read -r name px py sx sy < <(python3 "$work/pieces.py" "$snap.json" offered)
[[ -n ${sy:-} ]] || fail "no piece offered in the tray"
# Picked up 20 px off its centre, carried over in small steps like a hand, let go on the target.
xdotool mousemove --window "$wid" $((px + 20)) $((py - 15)) mousedown 1
for i in $(seq 1 16); do
  sleep 0.05
  xdotool mousemove --window "$wid" $((px + 20 + (sx - px) * i / 16)) $((py - 15 + (sy - py) * i / 16))
done
xdotool mouseup 1
sleep 2  # the drop-and-bounce, and the next piece grows in
take_snapshot
read -r ax ay < <(python3 "$work/pieces.py" "$snap.json" at "$name")
dx=$((ax - sx)) dy=$((ay - sy))
((dx * dx + dy * dy <= 25)) || fail "$name sits at $ax,$ay, its silhouette at $sx,$sy"
shown=$(python3 "$work/pieces.py" "$snap.json" shown)
((shown == 2)) || fail "$shown pieces shown after the first was placed (wanted it and the next one)"
[[ -n ${WIMBLY_KEEP_SHOTS:-} ]] && cp "$snapdir"/snap*.png "$WIMBLY_KEEP_SHOTS"/
echo "ok: $name dragged onto its silhouette with the mouse; the next piece is in the tray"
kill -TERM "$app" 2>/dev/null
wait "$app"
code=$?
app=""
[[ $code == 0 ]] || fail "the app exited $code"
