#!/usr/bin/env bash
# The browser build.
#   tools/web.sh [build]                     the app into build-web/ (the libraries first, if the
#                                            cache lacks them); what it holds: tools/web/MODULE.md
#   tools/web.sh deps [--threads] [--where]  fetch Debian's sources of the libraries (pinned in
#                                            tools/web/versions) and cross-build them, once, into a
#                                            cache folder; --where only prints that folder
#   tools/web.sh smoke [--threads]           build tools/web/smoke against that cache and check in
#                                            headless Chromium that every library starts
#   tools/web.sh serve [PORT]                serve build-web/ on 127.0.0.1 (default port 8080)
#   tools/web.sh test                        drive build-web/ in headless Chromium with touch
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | --threads | --no-threads) exec tools/web/build.sh "$@" ;;
  build) shift; exec tools/web/build.sh "$@" ;;
  deps) shift; exec tools/web/deps.sh "$@" ;;
  smoke) shift; exec tools/web/smoke/run.sh "$@" ;;
  serve) shift; exec node tools/web/serve.mjs "$@" ;;
  test) shift; exec tools/web/test/run.sh "$@" ;;
  *) sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
