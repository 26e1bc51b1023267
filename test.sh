#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh            Release build in build/
#   ./test.sh --asan     address + undefined-behaviour sanitizers in build-asan/
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --tests
dir=build; flags=(-DCMAKE_BUILD_TYPE=Release)
if [[ "${1:-}" == "--asan" ]]; then
  dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DWIMBLY_SANITIZE=ON); shift
fi
cmake -S . -B "$dir" "${flags[@]}" -DWIMBLY_TESTS=ON -DWIMBLY_BENCH=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
export ASAN_OPTIONS=detect_stack_use_after_return=1
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
# The browser tests (tools/web/test/run.sh), unless WIMBLY_WEB=0: the page's, and the app's on
# the browser build, made first into build-web/ (with its libraries, once) unless
# WIMBLY_WEB_BUILD=0 asks to test the build already there.
if [[ ${WIMBLY_WEB:-1} != 0 && $dir == build ]]; then
  WIMBLY_WEB_BUILD=${WIMBLY_WEB_BUILD:-1} tools/web.sh test
fi
