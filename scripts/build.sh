#!/usr/bin/env bash
# Configures and builds one variant: build.sh release|asan|game
#   release  everything (game, tools, tests, benchmarks), optimised
#   asan     everything, with AddressSanitizer + UndefinedBehaviorSanitizer
#   game     the game alone and the tools that make its assets (run.sh);
#            needs only the [game] packages
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
variant="${1:-release}"
target=()
case "$variant" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=OFF) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON) ;;
  game)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=OFF
                  -DVANTOREL_BUILD_TESTS=OFF -DVANTOREL_BUILD_BENCH=OFF)
           target=(--target vantorel) ;;
  *) echo "build.sh: unknown variant '$variant' (release, asan or game)" >&2; exit 2 ;;
esac
jobs="${VANTOREL_JOBS:-$(nproc 2>/dev/null || echo 4)}"
cmake -S "$root" -B "$root/build/$variant" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$variant" -j "$jobs" "${target[@]}"
