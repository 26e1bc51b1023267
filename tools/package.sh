#!/usr/bin/env bash
# Builds the Debian package (build-package/wimbly_<version>_<arch>.deb), installable on Debian 12
# with `apt install ./wimbly_*.deb`. Not part of ./test.sh.
#   tools/package.sh          build it
#   tools/package.sh --test   build it, check that apt can install it here, unpack it into a
#                             throwaway folder and start the unpacked app in a window under Xvfb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
dir=build-package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DWIMBLY_TESTS=OFF -DWIMBLY_BENCH=OFF >/dev/null
cmake --build "$dir" --target wimbly -j"$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/wimbly_*.deb)
echo "$deb"
[[ "${1:-}" == "--test" ]] || exit 0

apt-get install --simulate "./$deb" >/dev/null || { echo "apt cannot install $deb here" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/wimbly usr/share/applications/com.fernhook.wimbly.desktop usr/share/metainfo/com.fernhook.wimbly.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/com.fernhook.wimbly.png usr/share/wimbly/assets/localization/strings.json; do
  [[ -e $work/root/$f ]] || { echo "missing in the package: $f" >&2; exit 1; }
done
(cd "$work" && env -u WIMBLY_ASSETS SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
   "$work/root/usr/bin/wimbly" --frames 90 --data-dir "$work/data" --screenshot "$work/started.png") >/dev/null 2>&1 ||
  { echo "the packaged app did not start" >&2; exit 1; }
grep -qF "assets in $work/root/usr/share/wimbly/assets" "$work/data/wimbly.log" || { echo "assets not found" >&2; exit 1; }
echo "ok: $deb installs and its app starts"
