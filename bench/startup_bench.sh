#!/usr/bin/env bash
# Start-up of the real app: from process start to the intro's first frame and to the main
# menu's first frame, headless and in a window under Xvfb (median of several runs), and the
# peak memory of the demo tour (the main road, headless, software renderer).
# Usage: bench/startup_bench.sh path/to/wimbly [runs]     (a Release build gives the real numbers)
set -u
wimbly=$(realpath "${1:?usage: startup_bench.sh path/to/wimbly [runs]}")
runs=${2:-5}
command -v python3 >/dev/null 2>&1 || { echo "python3 is needed to measure"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy WIMBLY_STARTUP_TRACE=1 WIMBLY_LOG_LEVEL=warning

# One run: prints "first-frame-ms menu-ready-ms", counted from just before the process starts.
one_run() {  # extra arguments for the app
  local start out first ready
  rm -rf "$work/data"
  start=$(date +%s%N)
  out=$("$wimbly" --data-dir "$work/data" --seconds 6 "$@" 2>/dev/null)
  first=$(sed -n 's/^startup first-frame \([0-9]*\).*/\1/p' <<<"$out")
  ready=$(sed -n 's/^startup menu-ready \([0-9]*\).*/\1/p' <<<"$out")
  [[ -n $first && -n $ready ]] || { echo "no start-up trace from the app" >&2; return 1; }
  echo "$(((first - start) / 1000000)) $(((ready - start) / 1000000))"
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
measure() {  # label, then the app's arguments
  local label=$1
  shift
  : >"$work/times"
  for _ in $(seq "$runs"); do one_run "$@" >>"$work/times" || return 1; done
  printf '%-28s first frame %6s ms   main menu ready %6s ms   (median of %d)\n' "$label" \
    "$(cut -d' ' -f1 "$work/times" | median)" "$(cut -d' ' -f2 "$work/times" | median)" "$runs"
}

# Headless frames come as fast as they can be drawn: the menu is ready after the intro's
# 3.7 s of game time, drawn at once. In a window the intro plays in real time.
SDL_VIDEODRIVER=dummy measure "headless (1280x720)" --headless --size 1280x720
if command -v xvfb-run >/dev/null 2>&1; then
  cat >"$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
unset SDL_VIDEODRIVER
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}\${ASAN_OPTIONS:+:}detect_leaks=0"
$(declare -f one_run median measure)
wimbly="$wimbly" work="$work" runs=$runs
measure "window under Xvfb (1280x720)" --windowed --size 1280x720
INSIDE
  chmod +x "$work/inside.sh"
  xvfb-run -a -s "-screen 0 1280x720x24" "$work/inside.sh"
else
  echo "window under Xvfb: skipped (xvfb-run is not installed)"
fi

# The main road (the demo tour: intro, a category, a page drawn and saved, the gallery, the
# settings, the gate) where there is no display: headless, software renderer.
peak=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u WIMBLY_STARTUP_TRACE TMPDIR="$work" python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$wimbly")
shots=$(find "$work" -path '*wimbly-tour-*' -name '*.png' | wc -l)
printf '%-28s peak memory %6s MiB   (%s tour screenshots written)\n' "main road (headless tour)" "$peak" "$shots"
