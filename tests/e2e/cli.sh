#!/usr/bin/env bash
# The command line of the real binary: help, bad arguments, an unknown scene, no display,
# script errors and the at-exit outputs, each with its exit code. Needs no X server.
# Usage: cli.sh path/to/wimbly
set -u
wimbly=${1:?usage: cli.sh path/to/wimbly}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy XDG_CACHE_HOME=$work/cache
failures=0
check() {  # description expected-code command...
  local what=$1 want=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: $what: exit $got, expected $want" >&2
    sed 's/^/  | /' "$work/err" >&2
    failures=$((failures + 1))
    return 1
  fi
}
expect_in() {  # file text description
  grep -qF -- "$2" "$1" || { echo "FAIL: $3: '$2' not in $(basename "$1")" >&2; failures=$((failures + 1)); }
}
run=("$wimbly" --data-dir "$work/data")
sandbox=(--scene Sandbox)  # the engine demo scene holds ColorButton

check "--help" 0 "${run[@]}" --help && expect_in "$work/out" "--screenshot FILE" "help on stdout"
for bad in "--frobnicate" "--size 12x" "--size 0x10" "--dt -1" "--dt abc" "--frames 0" "--seconds" \
           "--probe-pixel 5" "--scene"; do
  # shellcheck disable=SC2086  # each case is several words on purpose
  check "bad argument '$bad'" 2 "${run[@]}" --headless $bad && expect_in "$work/err" "usage: wimbly" "usage on stderr for '$bad'"
done
check "unknown scene" 2 "${run[@]}" --headless --frames 1 --scene NoSuchScene && expect_in "$work/err" "NoSuchScene" "the scene named"

# No display: a window is asked for where there is none (SDL would fall back to an
# invisible window when left to choose; an x11-only run fails outright).
for driver in "" x11; do
  if check "no display (driver '$driver')" 1 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" \
       "${run[@]}" --frames 1; then
    expect_in "$work/err" "No display" "no-display message"
    [[ $(grep -c "No display" "$work/err") == 1 ]] || { echo "FAIL: no-display said more than once" >&2; failures=$((failures + 1)); }
  fi
done

printf '0.1 tap @ColorButton\n0.2 wiggle\n0.3 tap @NoSuchThing\n' >"$work/bad.txt"
if check "script errors" 3 "${run[@]}" "${sandbox[@]}" --headless --seconds 0.5 --script "$work/bad.txt"; then
  expect_in "$work/err" "script line 2: unknown command 'wiggle'" "parse error with its line"
  expect_in "$work/err" "script line 3: " "missing object with its line"
fi

printf '0.1 tap @ColorButton\n0.3 dump %s\n0.4 quit\n' "$work/mid.json" >"$work/good.txt"
if check "scripted run" 0 "${run[@]}" "${sandbox[@]}" --headless --size 640x360 --seconds 30 --script "$work/good.txt" \
     --screenshot "$work/end.png" --dump-objects "$work/end.json" --probe-pixel 10,10; then
  expect_in "$work/out" "pixel 10,10 = " "probed pixel"
  expect_in "$work/mid.json" '"name":"ColorButton"' "mid-run dump"
  expect_in "$work/end.json" '"interactable":true' "dump at exit"
  [[ -s $work/end.png ]] || { echo "FAIL: no screenshot at exit" >&2; failures=$((failures + 1)); }
  [[ -f $work/data/wimbly.log ]] || { echo "FAIL: no log file in the data folder" >&2; failures=$((failures + 1)); }
fi

# Display flags mean the same in any order; contradictions are refused with a reason.
for pair in "--headless --fullscreen" "--headless --windowed" "--windowed --fullscreen" "--kiosk --windowed" \
            "--demo --kiosk" "--demo --fullscreen"; do
  read -r a b <<<"$pair"
  for order in "$a $b" "$b $a"; do
    # shellcheck disable=SC2086
    check "conflicting '$order'" 2 timeout 10 "${run[@]}" $order --frames 1 && \
      expect_in "$work/err" "cannot be used together" "reason for '$order'"
  done
done

# An unreadable script ends the run at once, even headless without a limit.
check "unreadable script" 3 timeout 10 "${run[@]}" --headless --script "$work/no-such-script.txt" && \
  expect_in "$work/err" "Cannot read the input script" "unreadable script named"

# SIGTERM and SIGINT end an endless headless run cleanly, kiosk or not; it keeps real time
# meanwhile. (A shell starts background jobs with SIGINT ignored: env gives it back.)
ticks() { awk '{print $14+$15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
for mode in "--headless" "--headless --kiosk" "--kiosk --headless"; do
  for sig in TERM INT; do
    # shellcheck disable=SC2086
    env --default-signal=INT "${run[@]}" $mode "${sandbox[@]}" --size 320x180 >"$work/out" 2>"$work/err" &
    pid=$!
    sleep 1
    before=$(ticks $pid)
    sleep 1
    spent=$(( $(ticks $pid) - before ))
    kill -s $sig $pid
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
      echo "FAIL: '$mode' ignored SIG$sig" >&2; failures=$((failures + 1)); kill -9 $pid; wait $pid 2>/dev/null
    else
      wait $pid; code=$?
      [[ $code == 0 ]] || { echo "FAIL: '$mode' SIG$sig exit $code" >&2; failures=$((failures + 1)); }
    fi
    # A spinning loop burns about 100 ticks a second; small frames in real time, a few.
    (( spent < 50 )) || { echo "FAIL: '$mode' spun ($spent ticks in 1 s)" >&2; failures=$((failures + 1)); }
  done
done

# The services' config file: its warnings, and the install id a parent resets.
printf 'RemoteConfigUrl =\nColour = blue\nno equals sign\n' >"$work/wimbly.conf"
if check "config file" 0 "${run[@]}" --headless --frames 2 --config "$work/wimbly.conf"; then
  expect_in "$work/err" "wimbly.conf:2: unknown key 'Colour', ignored" "unknown key warned"
  expect_in "$work/err" "wimbly.conf:3: not a 'key = value' line, ignored" "bad line warned"
  expect_in "$work/err" "no source configured" "no remote source"
fi
check "--config without a file" 2 "${run[@]}" --headless --config
if check "reset the install id" 0 env -u DISPLAY -u WAYLAND_DISPLAY "${run[@]}" --reset-install-id; then
  expect_in "$work/out" "new analytics id" "reset said so"
  grep -q "tour" "$work/err" && { echo "FAIL: --reset-install-id started the tour" >&2; failures=$((failures + 1)); }
fi

# A plain start without a display plays the whole tour headless: the drawing road, a puzzle
# board, a colors round, the settings and the gate, every scripted target found (exit 0).
if check "headless tour" 0 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TMPDIR="$work" timeout 120 \
     "${run[@]}"; then
  expect_in "$work/err" "the tour is over" "the tour's end said"
  for shot in 05-gallery-saved 07-puzzle-done 09-colors-done 13-end; do
    compgen -G "$work/wimbly-tour-*/$shot.png" >/dev/null ||
      { echo "FAIL: the tour left no $shot.png" >&2; failures=$((failures + 1)); }
  done
fi

[[ $failures == 0 ]] && echo "ok: command line behaves" || exit 1
