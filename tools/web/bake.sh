#!/usr/bin/env bash
# The emoji pictures of the browser build (tools/web/PICTURES.md), drawn by the desktop's own
# code: builds the native tool in build-web-tools/ (only what it links) and runs it.
#   tools/web/bake.sh [OUT_DIR]   (default build-web/baked/emoji)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$repo/build-web/baked/emoji}
tools=${WIMBLY_WEB_TOOLS:-$repo/build-web-tools}
"$repo/tools/deps.sh" >/dev/null
cmake -S "$repo" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DWIMBLY_TESTS=OFF -DWIMBLY_BENCH=OFF >/dev/null
cmake --build "$tools" -j"${WEB_JOBS:-4}" --target wimbly_bake_emoji >/dev/null
mapfile -t sources <"$tools/emoji_sources.txt"
# Stale pictures of emoji the app no longer uses would still be packed: start empty.
rm -rf "$out"
"$tools/wimbly_bake_emoji" "$out" "${sources[@]}"
