#!/usr/bin/env bash
# Installs whatever the project needs that the machine lacks (Debian 12):
# the game's packages (the [game] part of apt-packages.txt), and with --tests
# the test packages too and the hooks in scripts/setup.d/, which prepare the
# services some tests need (playing the game needs none of them).
# Safe to run again: it installs only what is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The [game] part always; the [tests] part too with --tests.
parts="game"
[ "${1:-}" = "--tests" ] && parts="game tests"
mapfile -t wanted < <(awk -v parts=" $parts " '
  /^[[:space:]]*(#|$)/ { next }
  /^\[.*\]$/ { part = substr($0, 2, length($0) - 2); next }
  index(parts, " " part " ") { print $1 }' "$here/apt-packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

[ "${1:-}" = "--tests" ] || exit 0
for hook in "$here"/setup.d/*.sh; do
  [ -e "$hook" ] || continue
  bash "$hook"
done
