#!/usr/bin/env bash
# Configures and builds one variant: build.sh release|asan
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
variant="${1:-release}"
case "$variant" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=OFF) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON) ;;
  *) echo "build.sh: unknown variant '$variant' (release or asan)" >&2; exit 2 ;;
esac
jobs="${VANTOREL_JOBS:-$(nproc 2>/dev/null || echo 4)}"
cmake -S "$root" -B "$root/build/$variant" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$variant" -j "$jobs"
