# Shared by the end-to-end scripts: the script runs itself again inside a fresh Xvfb screen
# (1280x720) with a work folder, and on failure shows what the X server and the app logged.
# First thing in a script:
#   source "$(dirname "$0")/../support/e2e_xvfb.sh"
#   e2e_in_xvfb SECONDS TOOL... -- "$@"
# Outside it never returns (exit 77 when a tool is missing); inside it returns with the app's
# environment set, and the script reads WIMBLY=$2 WORK=$3.
e2e_in_xvfb() {
  local seconds=$1 tools=() tool code
  shift
  while [[ $# -gt 0 && $1 != -- ]]; do tools+=("$1"); shift; done
  shift
  if [[ "${1:-}" == --inside ]]; then
    unset SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy
    # The picture cache goes to the work folder, not the user's own cache.
    export XDG_CACHE_HOME="$3/cache"
    # In sanitizer builds: D-Bus and the GL driver keep allocations SDL cannot hand back at exit.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
    return 0
  fi
  local wimbly=${1:?usage: $(basename "$0") path/to/wimbly}
  for tool in xvfb-run "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (tools/deps.sh --tests)"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  timeout "$seconds" xvfb-run -a -s "-screen 0 1280x720x24" "$0" --inside "$(realpath "$wimbly")" "$work" 2>"$work/xvfb.err"
  code=$?
  if [[ $code != 0 ]]; then
    sed 's/^/  | /' "$work/xvfb.err" >&2
    for f in "$work"/*.log; do [[ -f $f ]] && tail -n 40 "$f" | sed 's/^/  log| /' >&2; done
  fi
  exit $code
}
