#!/usr/bin/env bash
# Ads in the real app, in a real X window under Xvfb, with the house ads served from this
# machine (127.0.0.1) by a static web server: from a fresh data folder, four drawing pages
# bring the interstitial on screen at the fourth (seen in a screenshot), its close button
# closes it, and the fifth page brings the rating prompt.
# Usage: ads_road.sh path/to/wimbly      (exit 77: skipped, tools missing)
set -u
source "$(dirname "$0")/../support/e2e_xvfb.sh"
e2e_in_xvfb 200 python3 -- "$@"

wimbly=$2 work=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
# The ads say what they do in debug lines, in the order this test reads.
export WIMBLY_LOG_LEVEL=debug
export WIMBLY_RECORD_LINKS="$work/links.txt"

fail() { echo "FAIL: $*" >&2; kill "$server" 2>/dev/null; exit 1; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$here/ads/house" && exec python3 -m http.server "$port" --bind 127.0.0.1) >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 50); do python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/puzzle_pals.png')" 2>/dev/null && break; sleep 0.1; done
printf 'AdServerUrl = http://127.0.0.1:%s\nProbeUrl = http://127.0.0.1:%s/puzzle_pals.png\n' "$port" "$port" >"$work/ads.conf"

cp "$here/tests/support/four_pages_road.txt" "$work/road.txt"
cat >>"$work/road.txt" <<SCRIPT
30.0 screenshot $work/interstitial.png
34.0 tap @InterstitialAdClose
35.0 screenshot $work/closed.png
35.5 tap @SaveButton
38.5 tap @CatPage
41.0 dump $work/rating.json
41.5 quit
SCRIPT
timeout 120 "$wimbly" --windowed --size 1280x720 --data-dir "$work/data" --config "$work/ads.conf" \
  --script "$work/road.txt" >"$work/app.log" 2>&1 || fail "the app did not end cleanly"
kill "$server" 2>/dev/null

# The log lines in their order.
python3 - "$work/app.log" <<'PY' || fail "the ads did not come in their order"
import sys
lines = open(sys.argv[1], errors="replace").read().splitlines()
want = ["Interstitial ad loaded.", "Screens Count: 4", "ScreensManager.ShowAds", "Interstitial ad opening.",
        "Interstitial ad closed.", "Screens Count: 5", "ScreensManager.ShowRatingDialog"]
at = 0
for i, line in enumerate(lines):
    if at < len(want) and want[at] in line:
        at += 1
if at < len(want):
    print("missing in order:", want[at], file=sys.stderr)
    sys.exit(1)
PY

# The interstitial filled the window (its yellow backdrop in a corner), and was gone after
# its close; the rating prompt is on the fifth page.
python3 - "$work/interstitial.png" "$work/closed.png" <<'PY' || fail "the interstitial was not on screen, or stayed"
import struct, sys, zlib
def pixel(path, x, y):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for r in range(y + 1):
        f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)][f]
            line[i] = (line[i] + pred) & 255
        prev = line
    return tuple(prev[x * bpp:x * bpp + 3])
r, g, b = pixel(sys.argv[1], 40, 680)
assert r > 230 and 190 < g < 230 and b < 100, ("interstitial", r, g, b)
r, g, b = pixel(sys.argv[2], 40, 680)
assert not (r > 230 and 190 < g < 230 and b < 100), ("still there", r, g, b)
PY
grep -q '"RatingDialog"' "$work/rating.json" || fail "no rating prompt on the fifth page"
[[ ! -s "$work/links.txt" ]] || fail "a link was opened without a grown-up"
echo "ads road: interstitial at the 4th page, closed, rating prompt at the 5th"
