#!/usr/bin/env bash
# The colors game in the real app, in a real X window under Xvfb: from the main menu through
# the games hub into the game, one object dragged with xdotool onto the bag of its color (it
# stays there), and one dropped on another bag (it goes back to its spawn point). Where things
# are is read from the F12 snapshots (WIMBLY_SNAPSHOT_DIR).
# Usage: colors_game.sh path/to/wimbly      (exit 77: skipped, tools missing)
set -u
source "$(dirname "$0")/../support/e2e_xvfb.sh"
e2e_in_xvfb 200 xdotool python3 -- "$@"

# ---- inside the X server ----------------------------------------------------------------
wimbly=$2 work=$3
snapdir="$work/snaps"
mkdir -p "$snapdir"
snaps=0 app=""

fail() {
  echo "FAIL: $*" >&2
  [[ -n $app ]] && kill "$app" 2>/dev/null
  exit 1
}

# where SNAPSHOT WHAT: "x y" of the centre of an object on screen. WHAT is a name, or
# "piece:COLOR" for the first object of that color lying on a shelf, or "bag:COLOR".
cat >"$work/where.py" <<'PY'
import json, sys
objs = json.load(open(sys.argv[1]))
what = sys.argv[2]
def centre(o):
    r = o["rect"]
    return int(r["x"] + r["w"] / 2), int(r["y"] + r["h"] / 2)
for o in objs:
    if not o.get("rect"):
        continue
    name = o["name"]
    if what.startswith("piece:"):
        hit = o.get("path", "").startswith("Canvas/") and name.endswith("_" + what[6:])
    elif what.startswith("bag:"):
        hit = name == "Bag_" + what[4:]
    else:
        hit = name == what
    if hit:
        print(*centre(o))
        break
PY
where() { python3 "$work/where.py" "$snap.json" "$1"; }

take_snapshot() {
  snaps=$((snaps + 1))
  snap="$snapdir/snap$snaps"
  xdotool mousemove --window "$wid" 4 4
  xdotool key F12
  for _ in $(seq 100); do [[ -s $snap.json ]] && return 0; sleep 0.1; done
  fail "no snapshot $snaps after F12"
}
wait_for() {  # what seconds
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    take_snapshot
    [[ -n $(where "$1") ]] && return 0
    sleep 0.5
  done
  fail "'$1' did not appear within $2 s"
}
click() {
  local at
  at=$(where "$1")
  [[ -n $at ]] || fail "'$1' is not on screen"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 1
}
# drag "x y" "x y": pressed, moved in small steps like a hand, released.
drag() {
  local x0 y0 x1 y1 i
  read -r x0 y0 <<<"$1"
  read -r x1 y1 <<<"$2"
  xdotool mousemove --window "$wid" "$x0" "$y0" mousedown 1
  for i in $(seq 1 15); do
    sleep 0.04
    xdotool mousemove --window "$wid" $((x0 + (x1 - x0) * i / 15)) $((y0 + (y1 - y0) * i / 15))
  done
  sleep 0.1
  xdotool mouseup 1
}
near() {  # "x y" "x y" tolerance
  local ax ay bx by
  read -r ax ay <<<"$1"
  read -r bx by <<<"$2"
  ((ax - bx <= $3 && bx - ax <= $3 && ay - by <= $3 && by - ay <= $3))
}

WIMBLY_SNAPSHOT_DIR="$snapdir" "$wimbly" --windowed --size 1280x720 --scene TottleMainMenu --seed 14 \
  --data-dir "$work/data" >"$work/app.log" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Wimbly$' | head -n1)
[[ -n $wid ]] || fail "no window appeared"

wait_for GameModeButton 20
click GameModeButton
wait_for ColorsButton 20
click ColorsButton
wait_for piece:rojo 20
sleep 1.5  # the three objects grow in
take_snapshot

# A miss: the red object onto the blue bag comes back to where it stood.
home=$(where piece:rojo)
drag "$home" "$(where bag:azul)"
sleep 1.5
take_snapshot
near "$(where piece:rojo)" "$home" 3 || fail "the missed red object is at $(where piece:rojo), not back at $home"

# A hit: the red object onto the red bag stays in it.
bag=$(where bag:rojo)
drag "$home" "$bag"
sleep 1.5
take_snapshot
at=$(where piece:rojo)
[[ -n $at ]] || fail "the red object is gone"
# In the bag: over the front's middle, its lower half behind the front (whose centre is $bag).
read -r ax ay <<<"$at"
read -r bx by <<<"$bag"
((ax - bx <= 10 && bx - ax <= 10 && ay < by - 30 && ay > by - 160)) ||
  fail "the red object rests at $at, not in the red bag (front at $bag)"
grep -q "Loading scene ColorsGame" "$work/app.log" || fail "the app did not log the colors game's load"
echo "ok: missed and came back, then dropped into the red bag ($home -> $at, bag at $bag)"

kill -TERM "$app" 2>/dev/null
wait "$app"
code=$?
app=""
[[ $code == 0 ]] || fail "the app exited $code"
