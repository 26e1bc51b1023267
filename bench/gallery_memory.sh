#!/usr/bin/env bash
# Memory of the gallery: peak RSS of a headless run (software renderer) that opens the letters
# menu with no saved drawing, then with all 26 letters drawn (763 x 650 thumbnails, as the
# painting kit saves them); the difference is what the thumbnails cost. Sizes default to
# 1280x720 and 2208x1242.
# Usage: bench/gallery_memory.sh path/to/wimbly [WxH ...]     (needs ImageMagick's convert)
set -u
wimbly=$(realpath "${1:?usage: gallery_memory.sh path/to/wimbly [WxH ...]}")
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1280x720 2208x1242)
command -v convert >/dev/null 2>&1 || { echo "ImageMagick's convert is needed"; exit 77; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy WIMBLY_LOG_LEVEL=warning

mkdir -p "$work/drawn/icons" "$work/blank"
# One busy picture (a plain color would compress to nothing and decode too fast), copied.
convert -seed 7 -size 763x650 plasma:fractal -quality 90 "$work/one.jpg"
for l in {a..z}; do cp "$work/one.jpg" "$work/drawn/icons/letras_$l.jpg"; done
cat >"$work/script.txt" <<'SCRIPT'
4.6 tap @LetrasButton
7.0 quit
SCRIPT

peak_kb() {  # data folder, size
  rm -rf "$work/run" && cp -r "$1" "$work/run"
  /usr/bin/time -v "$wimbly" --headless --size "$2" --data-dir "$work/run" --script "$work/script.txt" \
    2>&1 >/dev/null | sed -n 's/^\s*Maximum resident set size (kbytes): //p'
}
for size in "${sizes[@]}"; do
  blank=$(peak_kb "$work/blank" "$size")
  drawn=$(peak_kb "$work/drawn" "$size")
  awk -v s="$size" -v b="$blank" -v d="$drawn" 'BEGIN {
    printf "%-10s letters menu: %6.1f MiB blank, %6.1f MiB with 26 thumbnails: +%.1f MiB\n", s, b / 1024, d / 1024, (d - b) / 1024 }'
done
