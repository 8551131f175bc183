#!/usr/bin/env bash
# Quick start: installs what is missing, then builds and runs every test
# twice: a plain build, and one with AddressSanitizer + UBSan.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/setup.sh" --tests
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs="${VANTOREL_JOBS:-$(nproc 2>/dev/null || echo 4)}"
status=0
for variant in release asan; do
  echo "== $variant build"
  bash "$root/scripts/build.sh" "$variant"
  echo "== $variant tests"
  if ! ctest --test-dir "$root/build/$variant" --output-on-failure -j "$jobs"; then
    status=1
  fi
done
if [ -x "$root/build/release/bench/vantorel_bench" ]; then
  echo "== benchmarks (one short pass, to show the figures)"
  "$root/build/release/bench/vantorel_bench" --benchmark_min_time=0.05 || status=1
fi
exit "$status"
