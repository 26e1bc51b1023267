#!/usr/bin/env bash
# Builds the Debian package (build-package/wimbly_<version>_<arch>.deb), installable on Debian 12
# with `apt install ./wimbly_*.deb`. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
dir=build-package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DWIMBLY_TESTS=OFF -DWIMBLY_BENCH=OFF >/dev/null
cmake --build "$dir" --target wimbly -j"$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/wimbly_*.deb
