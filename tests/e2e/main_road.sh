#!/usr/bin/env bash
# The main road in the real app, in a real X window under Xvfb, driven with xdotool like a
# family would: the intro, a category, a page, a stroke, save, and the new thumbnail in the
# gallery (seen in a screenshot); the language changed in the settings (seen on screen and
# still there after a restart); and the parental gate in front of a store page (a wrong
# answer opens nothing, a right one reaches the link opener).
# The app's test settings show what a person sees: F12 writes a screenshot and the objects
# with their texts (WIMBLY_SNAPSHOT_DIR), and opened links go to a file (WIMBLY_RECORD_LINKS).
# Usage: main_road.sh path/to/wimbly      (exit 77: skipped, tools missing)
set -u
source "$(dirname "$0")/../support/e2e_xvfb.sh"
e2e_in_xvfb 280 xdotool python3 -- "$@"

# ---- inside the X server ----------------------------------------------------------------
wimbly=$2 work=$3
export WIMBLY_RECORD_LINKS="$work/links.txt"
data="$work/data"
app=""
snaps=0

fail() {
  echo "FAIL: $*" >&2
  [[ -n $app ]] && kill "$app" 2>/dev/null
  exit 1
}

# Reads the snapshots: an object's centre or rect, a text, and pixel counts of a PNG region.
cat >"$work/look.py" <<'PY'
import json, struct, sys, zlib

def objects(path):
    with open(path) as f:
        return json.load(f)

def find(objs, name, path_part=""):
    for o in objs:
        if o.get("name") == name and path_part in o.get("path", "") and o.get("rect"):
            return o
    return None

def png(path):
    data = open(path, "rb").read()
    pos, chunks, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[color]
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + n
    raw, stride = zlib.decompress(chunks), w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, channels, rows

def region(rect, shrink):
    x, y, w, h = rect["x"], rect["y"], rect["w"], rect["h"]
    return int(x + w * shrink), int(y + h * shrink), int(x + w * (1 - shrink)), int(y + h * (1 - shrink))

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "center":  # snapshot.json name [path-part]
    o = find(objects(args[0]), args[1], args[2] if len(args) > 2 else "")
    if o: r = o["rect"]; print(int(r["x"] + r["w"] / 2), int(r["y"] + r["h"] / 2))
elif cmd == "has":  # snapshot.json name
    sys.exit(0 if find(objects(args[0]), args[1]) else 1)
elif cmd == "text":  # snapshot.json path-part: the text of a text object under that path
    for o in objects(args[0]):
        if "text" in o and args[1] in o.get("path", ""): print(o["text"]); break
elif cmd == "answer":  # snapshot.json right|wrong: the gate's option with such a number
    objs = objects(args[0])
    q = next(o["text"] for o in objs if "text" in o and "QuestionText/" in o["path"])
    a, b = [int(t) for t in q.replace("=", "").split("+")]
    for name in ("Option0", "Option1", "Option2"):
        shown = next(o["text"] for o in objs if "text" in o and "/" + name + "/" in o["path"])
        if (int(shown) == a + b) == (args[1] == "right"):
            r = find(objs, name)["rect"]; print(int(r["x"] + r["w"] / 2), int(r["y"] + r["h"] / 2)); break
elif cmd == "colored":  # snapshot.json shot.png name: strongly colored pixels inside the object
    rect = find(objects(args[0]), args[2])["rect"]
    w, h, ch, rows = png(args[1])
    x0, y0, x1, y1 = region(rect, 0.12)
    n = 0
    for y in range(max(0, y0), min(h, y1)):
        row = rows[y]
        for x in range(max(0, x0), min(w, x1)):
            p = row[x * ch:x * ch + 3]
            n += max(p) - min(p) > 120
    print(n)
elif cmd == "mean":  # snapshot.json shot.png name: the mean colour inside the object
    rect = find(objects(args[0]), args[2])["rect"]
    w, h, ch, rows = png(args[1])
    x0, y0, x1, y1 = region(rect, 0.1)
    s, n = [0, 0, 0], 0
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            for k in range(3): s[k] += rows[y][x * ch + k]
            n += 1
    print(" ".join(str(v // max(n, 1)) for v in s))
PY
look() { python3 "$work/look.py" "$@"; }

# The remote configuration, served on this machine only: the new-app offer is on.
mkdir -p "$work/remote"
echo '{"android_new_app": true}' >"$work/remote/config.json"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/remote" >"$work/remote.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/remote.log" | head -n1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n ${port:-} ]] || { echo "FAIL: the loopback configuration server did not start" >&2; exit 1; }
echo "RemoteConfigUrl = http://127.0.0.1:$port/config.json" >"$work/wimbly.conf"

start_app() {  # name [mode]: a run on the data folder, its log in $work/name.log
  snaps=0
  snapdir="$work/snaps-$1"
  mkdir -p "$snapdir"
  local mode=(--windowed --size 1280x720)
  [[ ${2:-} == kiosk ]] && mode=(--kiosk)
  WIMBLY_SNAPSHOT_DIR="$snapdir" "$wimbly" "${mode[@]}" --data-dir "$data" --config "$work/wimbly.conf" >"$work/$1.log" 2>&1 &
  app=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Wimbly$' | head -n1)
  [[ -n $wid ]] || fail "no window appeared ($1)"
}
stop_app() {
  kill -TERM "$app" 2>/dev/null  # SDL turns it into a quit request
  wait "$app"
  local code=$?
  app=""
  [[ $code == 0 ]] || fail "the app exited $code"
}
# F12 over the window: a screenshot and the objects; sets $snap to the new snapshot's base.
take_snapshot() {
  snaps=$((snaps + 1))
  snap="$snapdir/snap$snaps"
  xdotool mousemove --window "$wid" 4 4
  xdotool key F12
  for _ in $(seq 100); do [[ -s $snap.json ]] && return 0; sleep 0.1; done
  fail "no snapshot $snaps after F12"
}
wait_for() {  # name seconds: until a snapshot shows the object
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    take_snapshot
    look has "$snap.json" "$1" && return 0
    sleep 0.5
  done
  fail "'$1' did not appear within $2 s"
}
click() {  # name [path-part]: a click at the object's centre, as the last snapshot shows it
  local at
  at=$(look center "$snap.json" "$@")
  [[ -n $at ]] || fail "'$1' is not on screen"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 1
}
click_at() {  # "x y"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $1 click 1
}

# ---- 1. a page drawn and saved, and its thumbnail in the gallery --------------------------
start_app first
wait_for PerroButton 40  # the intro hands over to the main menu
click PerroButton
wait_for CatPage 20
sleep 1
take_snapshot
before=$(look colored "$snap.json" "$snap.png" CatPage)
click CatPage
wait_for SaveButton 20
sleep 2  # the curtain rises
take_snapshot
read -r px py < <(look center "$snap.json" PageShadow)
[[ -n ${px:-} ]] || fail "no page on screen"
xdotool mousemove --window "$wid" $((px - 200)) $((py - 120)) mousedown 1
for i in $(seq 1 12); do
  sleep 0.08
  xdotool mousemove --window "$wid" $((px - 200 + i * 30)) $((py - 120 + i * 18))
done
xdotool mouseup 1
sleep 1
take_snapshot
click SaveButton
sleep 1
wait_for CatPage 20
sleep 2  # the gallery's curtain rises
take_snapshot
after=$(look colored "$snap.json" "$snap.png" CatPage)
[[ -f $data/icons/animales_cat.jpg ]] || fail "no thumbnail file was written"
((after > before + 300)) || fail "the gallery's cat page shows no stroke (colored pixels $before -> $after)"
echo "ok: the new thumbnail shows in the gallery ($before -> $after colored pixels)"

# ---- 2. the language, on screen and after a restart ---------------------------------------
click BackButton
wait_for PerroButton 20
label=$(look text "$snap.json" "MoreGamesButton/Label")
[[ $label == "More games" ]] || fail "the more-games label reads '$label' before the change"
click SettingsButton
sleep 2.5  # the panel and its buttons grow in
take_snapshot
flag_before=$(look mean "$snap.json" "$snap.png" ButtonLanguage)
click ButtonLanguage
sleep 1
take_snapshot
flag_after=$(look mean "$snap.json" "$snap.png" ButtonLanguage)
label=$(look text "$snap.json" "MoreGamesButton/Label")
[[ $flag_before != "$flag_after" ]] || fail "the language button looks the same after the press ($flag_after)"
[[ $label == "Más juegos" ]] || fail "the more-games label reads '$label' after the change"
click ButtonClose
sleep 1

# ---- 3. the gate: a wrong answer opens nothing, a right one reaches the link opener ------
take_snapshot
click NewAppButton
sleep 2
take_snapshot
click DownloadButton
sleep 2.5  # the gate's answers grow in
take_snapshot
at=$(look answer "$snap.json" wrong)
[[ -n $at ]] || fail "no wrong answer on the gate"
click_at "$at"
sleep 1.5
[[ ! -s $WIMBLY_RECORD_LINKS ]] || fail "a wrong answer opened $(cat "$WIMBLY_RECORD_LINKS")"
take_snapshot
look has "$snap.json" DownloadButton || fail "the new-app dialog went away after a wrong answer"
click DownloadButton
sleep 2.5
take_snapshot
at=$(look answer "$snap.json" right)
[[ -n $at ]] || fail "no right answer on the gate"
click_at "$at"
sleep 1.5
grep -qx 'https://play.google.com/store/apps/details?id=com.fernhook.jigsy&referrer=utm_source%3Dwimbly%26utm_medium%3Dbanner' \
  "$WIMBLY_RECORD_LINKS" 2>/dev/null || fail "the right answer did not reach the link opener ($(cat "$WIMBLY_RECORD_LINKS" 2>/dev/null))"
echo "ok: the gate opened nothing on a wrong answer and the store page on a right one"
stop_app

# ---- 4. after a restart the language is still the one chosen ------------------------------
start_app second
wait_for PerroButton 40
label=$(look text "$snap.json" "MoreGamesButton/Label")
[[ $label == "Más juegos" ]] || fail "after a restart the more-games label reads '$label'"
click SettingsButton
sleep 2.5
take_snapshot
flag_again=$(look mean "$snap.json" "$snap.png" ButtonLanguage)
[[ $flag_again == "$flag_after" ]] || fail "after a restart the language button shows ($flag_again), not ($flag_after)"
stop_app
echo "ok: the language stayed after a restart"

# ---- 5. kiosk: leaving needs the grown-up's answer ----------------------------------------
: >"$WIMBLY_RECORD_LINKS"
start_app kiosk kiosk
wait_for PerroButton 40
xdotool key Escape
sleep 2.5  # the gate grows in
take_snapshot
at=$(look answer "$snap.json" wrong)
[[ -n $at ]] || fail "Escape did not bring the gate in kiosk mode"
click_at "$at"
sleep 1.5
kill -0 "$app" 2>/dev/null || fail "a wrong answer let the kiosk quit"
kill -TERM "$app"  # what closing the window asks for
sleep 2.5
take_snapshot
at=$(look answer "$snap.json" right)
[[ -n $at ]] || fail "a quit request did not bring the gate in kiosk mode"
click_at "$at"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the right answer did not quit the kiosk"
wait "$app" || fail "the kiosk exited $?"
app=""
echo "ok: the kiosk quit only after the right answer"
