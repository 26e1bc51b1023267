#!/usr/bin/env bash
# Every C and C++ file of the app, its tests and tools is as .clang-format lays it out.
# Exit 77 (skipped) where clang-format is not installed.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed"; exit 77; }
# The browser smoke test is built by another toolchain with its own header order.
files=$(git ls-files '*.c' '*.cpp' '*.h' ':!tools/web/' 2>/dev/null ||
        find . -path ./tools/web -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print |
          grep -v '^./build')
bad=0
while read -r f; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (clang-format -i $f)"
    bad=1
  fi
done <<<"$files"
[[ $bad -eq 0 ]] && echo "every file is formatted"
exit $bad
