#!/usr/bin/env bash
# CPU of the real app in a window under Xvfb: idle (main menu, drawing menu, drawing screen,
# at 1280x720 and 1920x1080), and while a pointer scribbles on the drawing screen. Counts every
# thread of the app (utime + stime from /proc), after the opening transition has settled.
# Usage: bench/idle_cpu.sh path/to/wimbly [seconds] [extra app arguments...]
# Goals: idle under 3% of one core; drawing under 8 ms of CPU per frame at 1920x1080.
set -u
wimbly=$(realpath "${1:?usage: idle_cpu.sh path/to/wimbly [seconds] [app arguments...]}")
seconds=${2:-10}
shift $(($# >= 2 ? 2 : 1))
extra=("$@")
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is needed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -u
wimbly=$1 seconds=$2 size=$3 work=$4
shift 4
export SDL_AUDIODRIVER=dummy WIMBLY_LOG_LEVEL=warning
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
run() {  # label, scene, mode (idle|draw)
  local label=$1 scene=$2 mode=$3 pid t0 t1 w h
  shift 3
  rm -rf "$work/data"
  "$wimbly" --windowed --size "$size" --data-dir "$work/data" --scene "$scene" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 4  # start-up and the opening curtain
  if [[ $mode == draw ]]; then
    w=${size%x*} h=${size#*x}
    xdotool mousemove $((w / 2)) $((h / 2)) mousedown 1
  fi
  t0=$(ticks $pid)
  if [[ $mode == draw ]]; then
    # A scribble: 60 moves a second over the middle of the page.
    end=$((SECONDS + seconds)); i=0
    while ((SECONDS < end)); do
      x=$((w / 2 + (i * 37 % 400) - 200)) y=$((h / 2 + (i * 53 % 300) - 150))
      xdotool mousemove $x $y
      sleep 0.016; i=$((i + 1))
    done
  else
    sleep "$seconds"
  fi
  t1=$(ticks $pid)
  [[ $mode == draw ]] && xdotool mouseup 1
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  local pct; pct=$(awk -v d=$((t1 - t0)) -v hz=$hz -v s=$seconds 'BEGIN {printf "%.1f", 100 * d / hz / s}')
  if [[ $mode == draw ]]; then
    printf '%-10s %-28s %6s%% of a core  (%.1f ms of CPU per 60 Hz frame)\n' "$size" "$label" "$pct" \
      "$(awk -v p=$pct 'BEGIN {print p * 10 / 60}')"
  else
    printf '%-10s %-28s %6s%% of a core\n' "$size" "$label" "$pct"
  fi
}
run "main menu, idle" TottleMainMenu idle "$@"
run "drawing menu, idle" DrawingMenu idle "$@"
run "drawing screen, idle" Draw idle "$@"
run "drawing screen, drawing" Draw draw "$@"
INSIDE
chmod +x "$work/inside.sh"
for size in 1280x720 1920x1080; do
  xvfb-run -a -s "-screen 0 ${size}x24" "$work/inside.sh" "$wimbly" "$seconds" "$size" "$work" "${extra[@]}"
done
