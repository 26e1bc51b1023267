#!/usr/bin/env bash
# Builds the fuzzers with clang and libFuzzer under the address and undefined-behaviour
# sanitizers (in build-fuzz/) and runs each for a bounded time from its committed seed corpus
# (fuzz/corpus/<name>/). New inputs it finds go to build-fuzz/corpus/<name>/, crashes to
# build-fuzz/crashes/.
#   tools/fuzz.sh                 60 s each
#   tools/fuzz.sh --seconds 10 --seed 1   (what CI runs: the same mutations every time)
#   tools/fuzz.sh --only picture  one fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60 only="" seed=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "usage: tools/fuzz.sh [--seconds N] [--only NAME] [--seed N]" >&2; exit 2 ;;
  esac
done
tools/deps.sh --fuzz
dir=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIMBLY_FUZZ=ON \
  -DWIMBLY_TESTS=OFF -DWIMBLY_BENCH=OFF >/dev/null
names=()
for f in fuzz/*_fuzz.cpp; do
  n=$(basename "$f" _fuzz.cpp)
  [[ -z $only || $only == "$n" ]] && names+=("$n")
done
cmake --build "$dir" -j"$(nproc)" --target "${names[@]/%/_fuzz}"
mkdir -p "$dir/crashes"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
status=0
for n in "${names[@]}"; do
  mkdir -p "$dir/corpus/$n"
  echo "fuzzing $n for ${seconds}s"
  if ! "$dir/${n}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -close_fd_mask=3 -print_final_stats=1 -seed="$seed" \
        -artifact_prefix="$dir/crashes/$n-" "$dir/corpus/$n" "fuzz/corpus/$n" >"$dir/$n.log" 2>&1; then
    echo "FAIL: $n found a crash; see $dir/$n.log and $dir/crashes/" >&2
    tail -n 40 "$dir/$n.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$dir/$n.log" | sed "s/^/  $n: /"
  fi
done
exit $status
