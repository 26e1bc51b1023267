#!/usr/bin/env bash
# The browser build's libraries: installs emscripten and the tools from Debian's packages, fetches
# the Debian source packages pinned in tools/web/versions and cross-builds them, once, into
#   ${WIMBLY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wimbly-web}/<hash>/{include,lib}
# A second run with that folder complete builds nothing. Usage:
#   tools/web/deps.sh [--threads]          build (or find) the cache; its last line is "prefix: DIR"
#   tools/web/deps.sh [--threads] --where  only print the cache folder
# --threads builds every library with -pthread, for a page built with the browser's threads.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

threads=0
where=0
for a in "$@"; do
  case "$a" in
    --threads) threads=1 ;;
    --where) where=1 ;;
    *) echo "usage: tools/web.sh deps [--threads] [--where]" >&2; exit 2 ;;
  esac
done

say() { echo "web libraries: $*"; }
fail() { echo "web libraries: $*" >&2; exit 1; }

# Emscripten's node tools import acorn; the machine's Node.js may not be Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# shellcheck source=tools/web/apt.sh
source "$here/apt.sh"
tools=(emscripten node-acorn dpkg-dev debian-keyring gpgv cmake make pkg-config gcc libc6-dev tcl
       xz-utils bzip2 procps)

# apt-get source needs a deb-src entry: one is made beside each enabled deb entry of this machine
# (same archive, suites, components and key), unless the machine already has source indexes.
src_list=/etc/apt/sources.list.d/wimbly-web-src.sources
ensure_deb_src() {
  apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources && return
  say "adding Debian's source entries in $src_list"
  local entries f
  entries=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -e $f ]] || continue
      awk 'BEGIN { RS = "" } {
        n = split($0, line, "\n"); deb = 0; off = 0; out = ""
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^#/) continue
          if (line[i] ~ /^Enabled:[ \t]*no/) off = 1
          if (line[i] ~ /^Types:/) { if (line[i] ~ /[ \t]deb([ \t]|$)/) deb = 1; line[i] = "Types: deb-src" }
          out = out line[i] "\n"
        }
        if (deb && !off) printf "%s\n", out
      }' "$f"
    done
    # One-line entries become a deb822 stanza each.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -e $f ]] || continue
      awk '$1 == "deb" {
        opts = ""; i = 2
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
        for (j = i + 2; j <= NF; j++) printf " %s", $j
        if (match(opts, /signed-by=[^] ]+/)) printf "\nSigned-By: %s", substr(opts, RSTART + 10, RLENGTH - 10)
        printf "\n\n"
      }' "$f"
    done)
  [[ -n $entries ]] || fail "no Debian package source found in /etc/apt to add deb-src beside"
  printf '%s' "$entries" | as_root tee "$src_list" >/dev/null
  as_root apt-get -o DPkg::Lock::Timeout=600 update >/dev/null
}

emcc_version() { emcc --version 2>/dev/null | head -n1; }

apt_install "${tools[@]}"
root=${WIMBLY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wimbly-web}
# Comments and blank lines do not count.
hash=$({ grep -hv '^[[:space:]]*\(#.*\)\?$' "$here/versions" "$here/recipes.sh"; emcc_version; echo "threads=$threads"; } |
       sha256sum | cut -c1-16)
prefix=$root/$hash
if [[ $where == 1 ]]; then echo "$prefix"; exit 0; fi

mkdir -p "$root"
exec 9>"$prefix.lock"
flock -w 7200 9 || fail "another build of $prefix held its lock for two hours"
if [[ -e $prefix/BUILT ]]; then
  say "cache in place, nothing to do"
  echo "prefix: $prefix"
  exit 0
fi

# shellcheck source=tools/web/recipes.sh
source "$here/recipes.sh"
jobs=${WEB_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
per_lib_limit=${WEB_LIB_TIMEOUT:-3600}
mkdir -p "$prefix/logs" "$prefix/stamps" "$root/sources" "$prefix/unpacked"
ensure_deb_src

declare -A package version dsc_sha
order=()
while read -r name pkg ver sha; do
  [[ -z $name || $name == \#* ]] && continue
  package[$name]=$pkg version[$name]=$ver dsc_sha[$name]=$sha
  order+=("$name")
done <"$here/versions"

# Fetches one source package into the shared sources folder and checks its .dsc against the pin.
fetch() {
  local name=$1 pkg=${package[$1]} ver=${version[$1]}
  local dsc="$root/sources/${pkg}_${ver#*:}.dsc"
  echo "== $name: $pkg $ver"
  if [[ ! -e $dsc ]] || ! echo "${dsc_sha[$name]}  $dsc" | sha256sum --quiet -c - 2>/dev/null; then
    local offered
    offered=$(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ && !seen[$2]++ { printf "%s ", $2 }')
    [[ " $offered " == *" $ver "* ]] ||
      { echo "the archive no longer has $pkg $ver (it has: ${offered:-none}); pin one of those in tools/web/versions"
        return 1; }
    # apt checks every file against the archive's signed index; it downloads as the _apt user.
    { [[ $(id -u) -ne 0 ]] || chown _apt "$root/sources"; } &&
      (cd "$root/sources" && apt-get source --download-only "$pkg=$ver") || return 1
  fi
  echo "${dsc_sha[$name]}  $dsc" | sha256sum --quiet -c - || { echo "$dsc is not the pinned one"; return 1; }
}

# Unpacks with Debian's patches applied, checking the files' checksums and the uploader's
# signature against Debian's keyrings.
unpack() {
  local name=$1
  rm -rf "$prefix/unpacked/$name"
  mkdir -p "$prefix/unpacked/$name/build"
  dpkg-source --require-valid-signature -x "$root/sources/${package[$name]}_${version[$name]#*:}.dsc" \
    "$prefix/unpacked/$name/src"
}

failed() {
  echo "web libraries: $1 failed; its log: $2" >&2
  tail -n 25 "$2" | sed 's/^/  | /' >&2
}

build_one() {
  local name=$1 log="$prefix/logs/$1.log" started=$SECONDS
  [[ -e $prefix/stamps/$name ]] && return 0
  {
    unpack "$name" &&
      (src="$prefix/unpacked/$name/src" bld="$prefix/unpacked/$name/build" &&
       export src bld prefix jobs threads &&
       PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig" PKG_CONFIG_PATH="" \
         timeout "$per_lib_limit" nice -n 10 bash -euo pipefail -c 'source "$1" && "build_$2"' _ "$here/recipes.sh" "$name")
  } >>"$log" 2>&1 || { failed "$name" "$log"; return 1; }
  rm -rf "$prefix/unpacked/$name"
  echo "$(( SECONDS - started ))" >"$prefix/stamps/$name"
  say "$name ${version[$name]} built in $(( SECONDS - started )) s"
}

build_lane() {
  local name
  for name in $1; do build_one "$name" || return 1; done
}

started=$SECONDS
# shellcheck disable=SC2206
planned=(${lanes[*]} $last_lane)
for name in "${planned[@]}"; do [[ -n ${package[$name]:-} ]] || fail "recipes.sh builds $name, which versions does not pin"; done
for name in "${order[@]}"; do
  [[ " ${planned[*]} " == *" $name "* ]] || fail "versions pins $name, which no lane of recipes.sh builds"
  [[ -e $prefix/stamps/$name ]] && continue
  fetch "$name" >"$prefix/logs/$name.log" 2>&1 || { failed "$name" "$prefix/logs/$name.log"; exit 1; }
done

say "building into $prefix (logs in $prefix/logs, $jobs jobs, threads=$threads)"
# The lanes run side by side, each in the background so that a stop reaches them; a stopped
# lane's timeout ends the build under it.
pids=()
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -TERM "$1" 2>/dev/null || true
}
stop_lanes() {
  local pid
  for pid in "${pids[@]}"; do kill_tree "$pid"; done
  fail "stopped; what was built stays, the next run goes on from there"
}
trap stop_lanes INT TERM
run_lanes() {
  local lane pid ok=1
  pids=()
  for lane in "$@"; do
    build_lane "$lane" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || ok=0; done
  [[ $ok == 1 ]]
}
run_lanes "${lanes[@]}" && run_lanes "$last_lane" ||
  fail "stopped; what was built stays, the next run goes on from there"
trap - INT TERM

{
  echo "built $(date -u +%FT%TZ) in $(( SECONDS - started )) s with $(emcc_version), threads=$threads, $jobs jobs"
  for name in "${order[@]}"; do echo "$name ${package[$name]} ${version[$name]} $(cat "$prefix/stamps/$name") s"; done
} >"$prefix/BUILT"
rm -rf "$prefix/unpacked"
say "all built in $(( SECONDS - started )) s"
echo "prefix: $prefix"
