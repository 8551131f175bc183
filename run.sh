#!/usr/bin/env bash
# Quick start: checks that there is a display to open the window on, installs
# what the game needs that is missing, builds the game alone and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Says what is wrong with the display on stdout and fails, or succeeds when
# a window can likely be opened. Only looks: nothing is installed or built.
display_problem() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket="$WAYLAND_DISPLAY"
    case "$socket" in /*) ;; *) socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket" ;; esac
    [ -S "$socket" ] && return 0
    if [ -z "${DISPLAY:-}" ]; then
      echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY is set, but no compositor answers at $socket, and DISPLAY is not set"
      return 1
    fi
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "DISPLAY is not set"
    return 1
  fi
  local host="${DISPLAY%%:*}" number="${DISPLAY#*:}"
  number="${number%%.*}"
  case "$number" in ''|*[!0-9]*)
    echo "DISPLAY=$DISPLAY is set, but it is not a display name this script understands (host:number)"
    return 1 ;;
  esac
  case "$host" in
    ""|unix)
      if [ ! -S "/tmp/.X11-unix/X$number" ]; then
        echo "DISPLAY=$DISPLAY is set, but no X server answers there (no socket /tmp/.X11-unix/X$number)"
        return 1
      fi ;;
    *)
      if ! timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null; then
        echo "DISPLAY=$DISPLAY is set, but no X server answers at $host port $((6000 + number))"
        return 1
      fi ;;
  esac
}

if ! problem="$(display_problem)"; then
  echo "run.sh: the game needs a display to open its window on: $problem." >&2
  echo "        Run it on a desktop, or under a virtual one: xvfb-run -s '-screen 0 768x1382x24' ./run.sh" >&2
  exit 1
fi
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" game
exec "$root/build/game/game/vantorel" "$@"
