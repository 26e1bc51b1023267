#!/usr/bin/env bash
# How closely drawing follows a fast hand, in a real window under Xvfb driven through XTest:
# 24 spokes drawn at 480, 140 and 60 motion events a second (counted in the window's pixels),
# 10 release-then-move trials (strokes that painted past their release), input-to-pixel
# latency, and CPU per 1000 motion events (app and X server) with the app's peak memory.
# Each measurement runs a fresh app on the drawing screen (or the free canvas: scene
# FreeCanvas), with the default renderer and with the software one (RENDERERS="default software
# gpu" adds the GPU path forced with --renderer gpu, for builds that have the option).
# Usage: bench/input_bench.sh path/to/wimbly [runs] [out-dir] [scene]   (tools/deps.sh --tests)
# Goals: 24/24 spokes at every rate, 0/10 strays, latency under 8 ms median with software.
set -u
wimbly=$(realpath "${1:?usage: input_bench.sh path/to/wimbly [runs] [out-dir]}")
runs=${2:-3}
out=${3:-$(mktemp -d)}
scene=${4:-Draw}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/deps.sh --tests)"; exit 77; }
done
probe="$out/input_probe"
cc -O2 -o "$probe" "$here/input_probe.c" -lXtst -lX11 -lm || { echo "cannot build the probe (libxtst-dev?)"; exit 1; }

# A display of our own, so the X server's CPU time is ours to read.
display=
for n in $(seq 91 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  display=:$n
  break
done
[[ -n $display ]] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done


# Starts the app on the drawing screen; sets app (its pid) once its window shows.
start_app() {  # renderer tag
  rm -rf "$out/data"
  local env=() args=()
  [[ $1 == software ]] && env=(SDL_RENDER_DRIVER=software)
  [[ $1 == gpu ]] && args=(--renderer gpu)
  env "${env[@]}" /usr/bin/time -v -o "$out/time.txt" "$wimbly" --windowed --size 1280x720 --scene "$scene" "${args[@]}" \
    --seconds 60 --data-dir "$out/data" >"$out/app.log" 2>&1 &
  timer=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Wimbly$' >/dev/null 2>&1
  app=$(pgrep -P "$timer" | head -n1)
  sleep 1.5  # the scene's curtain has risen
}
stop_app() {
  kill "$app" 2>/dev/null
  wait "$timer" 2>/dev/null
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/time.txt")
}

# The canvas's centre in the 1280 x 720 window.
cx=617 cy=360
for renderer in ${RENDERERS:-default software}; do
  for rate in 480 140 60; do
    for run in $(seq "$runs"); do
      start_app "$renderer"
      result=$(INPUT_PROBE_PIDS="$app $xvfb" "$probe" spokes "$rate" "$cx" "$cy" 250 \
        "$out/spokes-$renderer-$rate-$run.ppm")
      stop_app
      echo "$renderer $result; peak ${peak} kB"
    done
  done
  start_app "$renderer"
  echo "$renderer $("$probe" stray 480 "$cx" "$cy" "$out/stray-$renderer.ppm")"
  stop_app
  start_app "$renderer"
  echo "$renderer $("$probe" latency "$cx" "$cy" 60)"
  stop_app
done
command -v convert >/dev/null 2>&1 && for f in "$out"/*.ppm; do convert "$f" "${f%.ppm}.png" && rm "$f"; done
echo "screenshots in $out"
