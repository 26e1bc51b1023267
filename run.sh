#!/usr/bin/env bash
# Installs what is missing, builds the app (Release) and starts it. Arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWIMBLY_TESTS=OFF -DWIMBLY_BENCH=OFF >/dev/null
cmake --build build --target wimbly -j"$(nproc)"
exec build/wimbly "$@"
