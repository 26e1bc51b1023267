#!/usr/bin/env bash
# Peak memory of a road with ads whose creatives are 4000 x 4000 (within the 4096 px limit):
# a banner on the drawing menu and an interstitial at the fourth page, served from this
# machine, headless at 1280x720, once with PNG creatives and once with JPEG ones.
# Goal: the creatives cost no more than pictures of the size shown (under 120 MB in all).
# Usage: bench/creative_memory_bench.sh path/to/wimbly
set -u
wimbly=$(realpath "${1:?usage: creative_memory_bench.sh path/to/wimbly}")
for tool in /usr/bin/time convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is needed (tools/deps.sh --tests)"; exit 77; }
done
work=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy XDG_CACHE_HOME=$work/cache WIMBLY_LOG_LEVEL=debug

mkdir -p "$work/ads"
convert -size 4000x4000 gradient:'#ffd23f-#3f8cff' "$work/ads/big.png"
convert "$work/ads/big.png" -quality 90 "$work/ads/big.jpg"
list() { printf '{"ads": [{"image": "%s", "link": "https://play.google.com/store/apps/details?id=x"}]}\n' "$1"; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work/ads" && exec python3 -m http.server "$port" --bind 127.0.0.1) >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 50); do python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/big.png')" 2>/dev/null && break; sleep 0.1; done
printf 'AdServerUrl = http://127.0.0.1:%s\nProbeUrl = http://127.0.0.1:%s/big.jpg\n' "$port" "$port" >"$work/ads.conf"

cp "$(cd "$(dirname "$0")/.." && pwd)/tests/support/four_pages_road.txt" "$work/road.txt"
echo "32.0 quit" >>"$work/road.txt"

for kind in png jpg; do
  list "big.$kind" >"$work/ads/ca-app-pub-6402917358164205_2846150937.json"
  list "big.$kind" >"$work/ads/ca-app-pub-6402917358164205_7152039486.json"
  rm -rf "$work/data"
  /usr/bin/time -v -o "$work/time.txt" "$wimbly" --headless --size 1280x720 --region US --data-dir "$work/data" \
    --config "$work/ads.conf" --script "$work/road.txt" >"$work/app.log" 2>&1
  kib=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")
  shown=$(grep -c "Interstitial ad opening.\|Banner ad loaded." "$work/app.log")
  printf '4000 x 4000 %s creatives: peak %7.1f MB (banner and interstitial seen: %s lines)\n' "$kind" \
    "$(awk "BEGIN {print $kib * 1024 / 1e6}")" "$shown"
done
