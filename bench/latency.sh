#!/usr/bin/env bash
# Input to pixel on screen on the drawing screen, in a window under Xvfb, for each renderer.
# Usage: bench/latency.sh path/to/wimbly [trials] [--env]      Goal: under 8 ms median with software.
# --env picks the renderer through SDL's environment instead of --renderer (for older builds).
set -u
wimbly=$(realpath "${1:?usage: latency.sh path/to/wimbly [trials]}")
trials=${2:-40}
by_env=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is needed"; exit 77; }
g++ -O2 -std=c++20 -o "$work/probe" "$here/latency/probe.cpp" -lX11 -lXtst || { echo "needs libx11-dev and libxtst-dev"; exit 77; }
cat >"$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
export SDL_AUDIODRIVER=dummy WIMBLY_LOG_LEVEL=warning
for renderer in software gpu; do
  rm -rf "$work/data"
  if [[ "$by_env" == --env ]]; then
    if [[ \$renderer == software ]]; then export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0; else unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION; fi
    "$wimbly" --windowed --size 1280x720 --data-dir "$work/data" --scene Draw >/dev/null 2>&1 &
  else
    "$wimbly" --windowed --size 1280x720 --renderer \$renderer --data-dir "$work/data" --scene Draw >/dev/null 2>&1 &
  fi
  pid=\$!
  sleep 4
  printf '%-9s ' \$renderer
  "$work/probe" 330 120 880 600 $trials
  kill \$pid; wait \$pid 2>/dev/null
done
INSIDE
chmod +x "$work/inside.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$work/inside.sh"
