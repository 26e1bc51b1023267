#!/usr/bin/env bash
# Builds the smoke page against the library cache (tools/web/deps.sh) into build-web-smoke/ and
# loads it in headless Chromium: each library prints that it started, and build-web-smoke/smoke.png
# shows what they drew. Usage: tools/web/smoke/run.sh [--threads] (--threads: build-web-smoke-threads/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(dirname "$here")
repo=$(dirname "$(dirname "$web")")
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

threads=()
out=$repo/build-web-smoke
[[ ${1:-} == --threads ]] && threads=(--threads) out=$repo/build-web-smoke-threads
"$web/deps.sh" "${threads[@]}"
prefix=$("$web/deps.sh" "${threads[@]}" --where)

# shellcheck source=tools/web/apt.sh
source "$web/apt.sh"
browser_tools

started=$SECONDS
mkdir -p "$out"
log=$out/build.log
flags=""
[[ ${#threads[@]} -eq 0 ]] || flags=-pthread
emcmake cmake --fresh -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$log" 2>&1 &&
  cmake --build "$out" -j4 >>"$log" 2>&1 ||
  { echo "smoke: the page did not build; its log: $log" >&2; tail -n 30 "$log" >&2; exit 1; }
cp "$here/index.html" "$out/"
echo "smoke: built in $(( SECONDS - started )) s: $(du -k "$out/smoke.wasm" | cut -f1) KiB wasm, $(du -k "$out/smoke.js" | cut -f1) KiB js"
timeout 180 node "$here/smoke.mjs" "$out" "$out/smoke.png"
echo "smoke: screenshot in $out/smoke.png"
