#!/usr/bin/env bash
# Peak memory of the main road (the demo tour: intro, a category, a page drawn and saved, the
# gallery, a puzzle board, a colors round, the settings, the gate; with the tour's seed, which
# its puzzle and colors drags are made for), headless with the software renderer, at 1280x720
# and at the reference size 2208x1242, once with an empty picture cache and once with a warm one.
# Goals: under 60 MB at 1280x720 and under 100 MB at 2208x1242. With xvfb-run at hand, the
# same tour also runs once in a 1280x720 window with the renderer chosen as at home (a window
# loads more of the system's libraries, and the choice asks the GL driver about itself).
# Usage: bench/road_memory_bench.sh path/to/wimbly [screenshot-dir]
#   With a screenshot dir, the tour's screenshots are kept there by size (for comparing).
set -u
wimbly=$(realpath "${1:?usage: road_memory_bench.sh path/to/wimbly [screenshot-dir]}")
keep=${2:-}
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed to measure"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tour=$(dirname "$wimbly")/assets/demo/tour.txt
[[ -f $tour ]] || tour=$(cd "$(dirname "$0")/.." && pwd)/assets/demo/tour.txt
export SDL_AUDIODRIVER=dummy WIMBLY_LOG_LEVEL=warning XDG_CACHE_HOME=$work/cache

road() {  # size label [window]
  local size=$1 label=$2 shots=$work/shots-$1
  rm -rf "$work/data" "$shots"
  mkdir -p "$shots"
  sed "s#screenshot \([^ /]*\)#screenshot $shots/\1#" "$tour" >"$work/tour.txt"
  local run=(/usr/bin/time -v -o "$work/time.txt" "$wimbly" --size "$size" --scene Intro --data-dir "$work/data"
             --seed 7 --seconds 90 --script "$work/tour.txt")
  if [[ ${3:-} == window ]]; then
    xvfb-run -a -s "-screen 0 ${size}x24" "${run[@]}" --windowed >/dev/null 2>&1
  else
    env -u DISPLAY -u WAYLAND_DISPLAY "${run[@]}" --headless >/dev/null 2>&1
  fi
  local kib
  kib=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")
  printf '%-10s %-12s peak %7.1f MB (%6.1f MiB)   %s screenshots\n' "$size" "$label" "$(awk "BEGIN {print $kib * 1024 / 1e6}")" \
    "$(awk "BEGIN {print $kib / 1024}")" "$(find "$shots" -name '*.png' | wc -l)"
  if [[ -n $keep ]]; then mkdir -p "$keep/$size" && cp "$shots"/*.png "$keep/$size/"; fi
}

for size in 1280x720 2208x1242; do
  rm -rf "$work/cache"
  road "$size" "cold cache"
  road "$size" "warm cache"
done
if command -v xvfb-run >/dev/null 2>&1; then road 1280x720 "window" window; fi
