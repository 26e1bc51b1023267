#!/usr/bin/env bash
# Runs the real app in a window under Xvfb, clicks the sandbox's colour button with xdotool
# and checks that the panel's pixel changed to what a scripted tap gives headless.
# Usage: window_click.sh path/to/wimbly      (exit 77: skipped, tools missing)
set -u
wimbly=${1:?usage: window_click.sh path/to/wimbly}
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/deps.sh --tests)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [[ -f $f ]] && sed 's/^/  | /' "$f" >&2; done; exit 1; }
export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$work/cache
size=1280x720
common=(--scene Sandbox --size "$size" --data-dir "$work/data")

# The dump has one object a line; pull one number out of a named object's rect.
rect_field() {  # name field
  grep -m1 "\"name\":\"$1\"" "$work/objects.json" | sed -n "s/.*\"rect\":{[^}]*\"$2\":\(-\{0,1\}[0-9]*\).*/\1/p"
}
# "pixel X,Y = R G B A" -> "R G B"
pixel_of() { sed -n 's/^pixel [0-9]*,[0-9]* = \([0-9]*\) \([0-9]*\) \([0-9]*\) [0-9]*$/\1 \2 \3/p' "$1"; }

# 1. Where the button and the panel are, headless at the window's size.
SDL_VIDEODRIVER=dummy "$wimbly" --headless "${common[@]}" --frames 2 --dump-objects "$work/objects.json" \
  >/dev/null 2>"$work/layout.err" || fail "headless layout run exited $?"
bx=$(rect_field ColorButton x); by=$(rect_field ColorButton y)
bw=$(rect_field ColorButton w); bh=$(rect_field ColorButton h)
px=$(rect_field Panel x); py=$(rect_field Panel y)
[[ -n $bx && -n $by && -n $bw && -n $bh && -n $px && -n $py ]] || fail "ColorButton or Panel missing from the dump"
click_x=$((bx + bw / 2)); click_y=$((by + bh / 2))
probe="$((px + 20)),$((py + 20))"  # inside the panel, clear of its label

# 2. The panel's colour before any press, and after one scripted tap (headless).
SDL_VIDEODRIVER=dummy "$wimbly" --headless "${common[@]}" --frames 2 --probe-pixel "$probe" \
  >"$work/before.out" 2>"$work/before.err" || fail "headless probe exited $?"
printf '0.2 tap @ColorButton\n' >"$work/tap.txt"
SDL_VIDEODRIVER=dummy "$wimbly" --headless "${common[@]}" --seconds 0.5 --script "$work/tap.txt" \
  --probe-pixel "$probe" >"$work/tapped.out" 2>"$work/tapped.err" || fail "headless scripted tap exited $?"
before=$(pixel_of "$work/before.out"); tapped=$(pixel_of "$work/tapped.out")
[[ -n $before && -n $tapped ]] || fail "no pixel printed by the headless runs"
[[ $before != "$tapped" ]] || fail "a scripted tap did not change the panel ($before)"

# 3. The real window: wait for it, click the button, let the run time out.
cat >"$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
unset SDL_VIDEODRIVER
# In sanitizer builds: D-Bus and the GL driver keep allocations SDL cannot hand back at exit.
# The headless runs above still check for leaks.
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}\${ASAN_OPTIONS:+:}detect_leaks=0"
"$wimbly" --windowed ${common[*]} --seconds 5 --probe-pixel "$probe" --screenshot "$work/window.png" \
  >"$work/window.out" 2>"$work/window.err" &
app=\$!
wid=\$(timeout 30 xdotool search --sync --onlyvisible --name '^Wimbly\$' | head -n1)
if [[ -z \$wid ]]; then kill \$app 2>/dev/null; echo "no window appeared" >&2; exit 1; fi
sleep 1.5  # a few frames drawn before the click
# The GL driver the renderer choice asked about (in a child process) is not mapped here.
grep -E 'libGLX_mesa|_dri\.so|libgallium|libLLVM' /proc/\$app/maps >"$work/gl_maps.txt"
# No web address is set: libcurl (and its two dozen libraries) is never loaded.
grep -E 'libcurl' /proc/\$app/maps >"$work/curl_maps.txt"
xdotool mousemove --window "\$wid" $click_x $click_y click 1
wait \$app
# A second start reads the GL driver's name from the cache instead of asking again.
"$wimbly" --windowed ${common[*]} --frames 3 >/dev/null 2>"$work/again.err"
INSIDE
chmod +x "$work/inside.sh"
timeout 120 xvfb-run -a -s "-screen 0 ${size}x24" "$work/inside.sh" 2>"$work/xvfb.err" || fail "windowed run failed ($?)"
after=$(pixel_of "$work/window.out")
[[ -n $after ]] || fail "the windowed run printed no pixel"
[[ -s $work/window.png ]] || fail "the windowed run saved no screenshot"
if grep -q 'is a CPU rasteriser' "$work/window.err"; then
  [[ ! -s $work/gl_maps.txt ]] || fail "the software path keeps the GL driver mapped: $(head -n1 "$work/gl_maps.txt")"
fi
[[ ! -s $work/curl_maps.txt ]] || fail "libcurl is loaded though nothing is fetched: $(head -n1 "$work/curl_maps.txt")"
grep -q 'Renderer: .*as found at an earlier start' "$work/again.err" ||
  fail "a second start asked for the GL driver's name again: $(grep 'Renderer:' "$work/again.err")"
[[ $after == "$tapped" ]] || fail "panel pixel after the click is '$after', expected '$tapped' (before: '$before')"
echo "ok: panel went from ($before) to ($after) after a real click at $click_x,$click_y"
