#!/usr/bin/env bash
# Installs the built app under a throwaway prefix the way a package would lay it out, checks the
# desktop entry, icons and metainfo, and starts the installed binary: headless, and in a real
# window under Xvfb. It must find its assets through the prefix.
# Usage: install.sh path/to/wimbly   (the binary at the build folder's root)
set -u
wimbly=${1:?usage: install.sh path/to/wimbly}
build=$(dirname "$(realpath "$wimbly")")
work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache  # not the user's own picture cache
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install"; }

id=com.fernhook.wimbly
for f in bin/wimbly share/wimbly/assets/localization/strings.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [[ -e $prefix/$f ]] || fail "$f not installed"
done
for size in 16 24 32 48 64 128 256 512; do
  [[ -s $prefix/share/icons/hicolor/${size}x${size}/apps/$id.png ]] || fail "no ${size}px icon"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "metainfo"; }
fi

# Headless, from another folder, with nothing pointing at the source tree.
(cd "$work" && env -u WIMBLY_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   "$prefix/bin/wimbly" --headless --size 640x360 --frames 20 --data-dir "$work/data" \
   --screenshot "$work/headless.png") >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "headless start"; }
grep -qF "assets in $prefix/share/wimbly/assets" "$work/data/wimbly.log" || fail "assets not found through the prefix"
[[ -s $work/headless.png ]] || fail "no headless screenshot"

if command -v xvfb-run >/dev/null; then
  # In sanitizer builds: the X and GL libraries keep allocations SDL cannot hand back at exit.
  (cd "$work" && env -u WIMBLY_ASSETS SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
     "$prefix/bin/wimbly" --size 1024x768 --frames 60 --data-dir "$work/data2" --screenshot "$work/window.png") \
     >"$work/xrun.log" 2>&1 || { cat "$work/xrun.log" >&2; fail "start in a window"; }
  [[ -s $work/window.png ]] || fail "no window screenshot"
fi
echo "ok: the installed app starts and finds its assets"
