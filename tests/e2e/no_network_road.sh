#!/usr/bin/env bash
# What leaves the machine, seen from the system calls of the real binary (strace): every
# connect() of a whole scripted road, headless, with a fresh data folder each time.
#   1. A default install (no address in any config) in a consent region: no connect() to any
#      network address at all, and no consent step.
#   2. House ads from this machine (127.0.0.1) in a consent region, the consent gate closed
#      unanswered: not one connect(), not even to the ad location (nothing before consent).
#   3. The same ads where no consent is asked: the interstitial comes, and every connect()
#      goes to 127.0.0.1.
# Usage: no_network_road.sh path/to/wimbly      (exit 77: skipped, strace missing or not allowed)
set -u
wimbly=$(realpath "${1:?usage: no_network_road.sh path/to/wimbly}")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v strace >/dev/null 2>&1 || { echo "skipped: strace is not installed (tools/deps.sh --tests)"; exit 77; }
strace -f -qq -e trace=connect -o /dev/null true 2>/dev/null || { echo "skipped: strace may not trace here"; exit 77; }
work=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy XDG_CACHE_HOME=$work/cache WIMBLY_LOG_LEVEL=debug
# Sanitizer builds: the leak checker cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
export WIMBLY_RECORD_LINKS="$work/links.txt"
fail() { echo "FAIL: $*" >&2; exit 1; }

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$here/ads/house" && exec python3 -m http.server "$port" --bind 127.0.0.1) >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 50); do python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/puzzle_pals.png')" 2>/dev/null && break; sleep 0.1; done
: >"$work/empty.conf"
printf 'AdServerUrl = http://127.0.0.1:%s\nProbeUrl = http://127.0.0.1:%s/puzzle_pals.png\n' "$port" "$port" >"$work/ads.conf"

# The notice, the gate closed when there is one, then four drawing pages (the fourth is an
# interstitial's slot) and back.
cat >"$work/road.txt" <<'SCRIPT'
6.0 tap @ContinueButton
8.5 tap @ButtonClose
9.5 tap @PerroButton
12.0 tap @CatPage
15.0 tap @SaveButton
18.0 tap @CatPage
21.0 tap @SaveButton
24.0 tap @CatPage
27.0 tap @SaveButton
30.0 tap @CatPage
33.0 quit
SCRIPT

road() {  # name region config
  local name=$1 region=$2 config=$3
  timeout 120 strace -f -qq -e trace=connect -o "$work/$name.trace" \
    "$wimbly" --headless --size 1280x720 --data-dir "$work/data-$name" --region "$region" --config "$config" \
    --script "$work/road.txt" >"$work/$name.log" 2>&1
  local code=$?
  # A tap on a button that is not there (no gate outside the consent regions) is a script
  # error, exit 3; the road itself went on.
  [[ $code == 0 || $code == 3 ]] || { tail -n 30 "$work/$name.log" >&2; fail "$name: the app ended with $code"; }
}

# The addresses connected to, one a line: "unix", "127.0.0.1:port", "::1:port" or anything else.
peers() {
  python3 - "$1" <<'PY'
import re, sys
for line in open(sys.argv[1], errors="replace"):
    if "connect(" not in line:
        continue
    if "AF_UNIX" in line or "AF_LOCAL" in line:
        print("unix"); continue
    m = re.search(r'sin_port=htons\((\d+)\), sin_addr=inet_addr\("([^"]+)"\)', line)
    if m:
        print(f"{m.group(2)}:{m.group(1)}"); continue
    m = re.search(r'sin6_port=htons\((\d+)\).*inet_pton\(AF_INET6, "([^"]+)"', line)
    if m:
        print(f"{m.group(2)}:{m.group(1)}"); continue
    if "AF_UNSPEC" in line:
        continue  # a datagram socket let go of its peer
    print("other " + line.strip())
PY
}
outside() { peers "$1" | grep -v -E '^(unix|127\.[0-9.]+:[0-9]+|::1:[0-9]+)$'; }

road default DE "$work/empty.conf"
if out=$(outside "$work/default.trace"); [[ -n $out ]]; then fail "default install: connect() to $out"; fi
peers "$work/default.trace" | grep -q -v '^unix$' && fail "default install: a network connect() at all: $(peers "$work/default.trace" | sort -u | tr '\n' ' ')"
grep -q "Gathering consent" "$work/default.log" && fail "default install: a consent step without any ad location"
grep -q "Connectivity probe" "$work/default.log" && fail "default install: the connectivity probe ran"

road consent DE "$work/ads.conf"
if out=$(outside "$work/consent.trace"); [[ -n $out ]]; then fail "consent closed: connect() to $out"; fi
peers "$work/consent.trace" | grep -q ":$port\$" && fail "consent closed: the ad location was asked before any consent"
grep -q "The consent form was closed unanswered" "$work/consent.log" || fail "consent closed: the gate was not there to close"

road ads US "$work/ads.conf"
if out=$(outside "$work/ads.trace"); [[ -n $out ]]; then fail "house ads: connect() to $out"; fi
peers "$work/ads.trace" | grep -q "^127.0.0.1:$port\$" || fail "house ads: the ad location was never asked (the road proves nothing)"
grep -q "Interstitial ad opening." "$work/ads.log" || fail "house ads: no interstitial on the fourth page"
[[ ! -s "$work/links.txt" ]] || fail "a link was opened without a grown-up"
echo "no network road: nothing left the machine (default install, consent closed), house ads only from 127.0.0.1"
