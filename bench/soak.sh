#!/usr/bin/env bash
# A soak of scene changes: the main menu, the games hub, a drawing menu and back, over and over,
# headless. Peak memory after 50 scene changes and after 500 must be about the same (nothing
# grows per visit); under the address sanitizer's build its leak check runs at exit too.
# Usage: bench/soak.sh path/to/wimbly [changes]     (exit 1 when memory grew by more than 8 MB)
set -u
wimbly=$(realpath "${1:?usage: soak.sh path/to/wimbly [changes]}")
changes=${2:-500}
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy WIMBLY_LOG_LEVEL=warning XDG_CACHE_HOME=$work/cache
# Under the address sanitizer freed memory waits in a quarantine that would read as growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}quarantine_size_mb=0"

script() {  # scene changes -> a script of that many, starting from the main menu
  local n=$1 t=1.0 i=0
  while ((i < n)); do
    case $((i % 4)) in
      0) echo "$t tap @GameModeButton" ;;
      1) echo "$t tap @HomeButton" ;;
      2) echo "$t tap @PerroButton" ;;
      3) echo "$t tap @BackButton" ;;
    esac
    t=$(awk -v t="$t" 'BEGIN { printf "%.2f", t + 1.2 }')
    i=$((i + 1))
  done
  echo "$t quit"
}

peak() {  # changes -> peak RSS in kB
  script "$1" >"$work/soak-$1.txt"
  rm -rf "$work/data"
  /usr/bin/time -f %M -o "$work/rss-$1" "$wimbly" --headless --size 320x180 --dt 0.05 --scene TottleMainMenu \
    --data-dir "$work/data" --script "$work/soak-$1.txt" >"$work/log-$1" 2>&1
  local code=$?
  if ((code != 0)); then
    echo "the run of $1 scene changes failed (exit $code):" >&2
    tail -n 20 "$work/log-$1" >&2
    exit 1
  fi
  cat "$work/rss-$1"
}

short=$(peak 50)
long=$(peak "$changes")
echo "peak after 50 scene changes: $((short / 1024)) MB; after $changes: $((long / 1024)) MB"
if ((long - short > 8 * 1024)); then
  echo "FAIL: memory grew by $(((long - short) / 1024)) MB over $((changes - 50)) scene changes" >&2
  exit 1
fi
echo "ok: flat"
