#!/usr/bin/env bash
# Quick start: installs what is missing, builds, and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: the game needs a display to open its window, and none is set (DISPLAY)." >&2
  echo "        Run it on a desktop, or under a virtual one: xvfb-run -s '-screen 0 768x1382x24' ./run.sh" >&2
  exit 1
fi
exec "$root/build/release/game/vantorel" "$@"
