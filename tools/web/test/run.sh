#!/usr/bin/env bash
# The browser tests, in Debian's headless Chromium: the page, its service worker and the server
# with a stand-in module (always), then the app's browser build in build-web/ when it is there
# (made first, with its emoji pictures, when WIMBLY_WEB_BUILD=1). Screenshots: build-web/shots/.
#   tools/web/test/run.sh [node --test options, e.g. --test-name-pattern=puzzle]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(dirname "$here")
repo=$(dirname "$(dirname "$web")")
out=${WIMBLY_WEB_OUT:-$repo/build-web}

# shellcheck source=tools/web/apt.sh
source "$web/apt.sh"
browser_tools

if [[ ${WIMBLY_WEB_BUILD:-0} == 1 && -x $web/build.sh ]]; then
  started=$SECONDS
  # The emoji pictures first: the build packs them when they are there.
  "$web/bake.sh" "$out/baked/emoji"
  WIMBLY_WEB_OUT=$out "$web/build.sh"
  echo "web test: the emoji pictures and the browser build took $(( SECONDS - started )) s"
fi

tests=("$here/page.test.mjs")
if [[ -e $out/wimbly.js && -e $out/wimbly.wasm ]]; then
  tests+=("$here/app.test.mjs")
else
  echo "web test: no browser build in $out (tools/web.sh build): only the page's own tests run"
fi
mkdir -p "$out/shots"
export WIMBLY_WEB_OUT=$out WIMBLY_WEB_SHOTS=$out/shots
# One browser at a time: each test starts its own pages, and the machine may have two cores.
exec timeout 1200 node --test --test-concurrency=1 --test-reporter=spec "$@" "${tests[@]}"
