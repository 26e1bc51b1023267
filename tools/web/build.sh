#!/usr/bin/env bash
# The app for the browser, into build-web/: the libraries from the cache (made first if missing),
# then emscripten's CMake build. It runs on the browser's threads (the page must be cross-origin
# isolated: tools/web/MODULE.md); --no-threads builds the one-thread module instead, which does
# not run yet (the app's workers have no one-thread path). Usage:
#   tools/web/build.sh [--no-threads] [extra cmake -D...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$(dirname "$here")")
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

threads=(--threads)
[[ ${1:-} == --threads ]] && shift
[[ ${1:-} == --no-threads ]] && { threads=(); shift; }
"$here/deps.sh" "${threads[@]}" >/dev/null
prefix=$("$here/deps.sh" "${threads[@]}" --where)
out=${WIMBLY_WEB_OUT:-$repo/build-web}
flags=""
[[ ${#threads[@]} -eq 0 ]] || flags=-pthread

emcmake cmake --fresh -S "$repo" -B "$out" -DCMAKE_BUILD_TYPE=Release -DWIMBLY_PLATFORM=web \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >/dev/null
cmake --build "$out" -j"${WEB_JOBS:-4}"
