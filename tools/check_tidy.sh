#!/usr/bin/env bash
# Runs clang-tidy's narrowing and widening checks over the hot code (the renderer, the SIMD
# kernels, the painting kit) and fails on any finding. Pixel loops are where an int silently
# turned float or a row offset multiplied in 32 bits does harm.
# Usage: tools/check_tidy.sh [build folder with compile_commands.json]   (defaults to build/)
# Exits 77 (skipped) when clang-tidy is not installed: tools/deps.sh --tests installs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"

tidy=""
for name in clang-tidy clang-tidy-14; do
  if command -v "$name" >/dev/null 2>&1; then tidy="$name"; break; fi
done
if [[ -z "$tidy" ]]; then
  echo "clang-tidy is not installed; skipping (tools/deps.sh --tests installs it)"
  exit 77
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "No compile_commands.json in $build: configure with CMake first" >&2
  exit 1
fi

folders=(engine/render engine/simd paintkit)
checks='-*,bugprone-narrowing-conversions,cppcoreguidelines-narrowing-conversions,bugprone-implicit-widening-of-multiplication-result'
# Headers of these folders count too, reached directly or through the build's include roots.
headers='/(engine/render|engine/simd|paintkit)/[^/]+$'
# The configuration is given whole, so the tree's .clang-tidy (a wider set) does not mix in.
config="{Checks: '$checks', WarningsAsErrors: '*'}"

cd "$root"
files=()
for folder in "${folders[@]}"; do
  files+=("$folder"/*.cpp)
done
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# One process a file, as many at once as there are cores.
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" "$tidy" -p "$build" --quiet --config="$config" --header-filter="$headers" \
    >"$out" 2>&1 || status=$?
# A header's finding repeats for every file including it: name each once.
findings="$(grep -E ': (warning|error): ' "$out" | sort -u || true)"
if [[ $status -ne 0 || -n "$findings" ]]; then
  cat "$out"
  echo
  echo "clang-tidy findings in ${folders[*]}: $(grep -c . <<<"$findings")"
  exit 1
fi
echo "clang-tidy: ${#files[@]} files of ${folders[*]} clean"
