#!/usr/bin/env bash
# Installs the test backend's node packages (tests/backend/server) from the
# committed lock file, when they are missing or the lock file has changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server="$root/tests/backend/server"
stamp="$server/node_modules/.installed-lock.sha256"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup: node and npm are needed for the test backend (Node.js 20.19 or newer)" >&2
  exit 1
fi
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: the test backend needs Node.js 20.19 or newer, found $(node --version)" >&2
  exit 1
fi

want="$(sha256sum "$server/package-lock.json" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -d "$server/node_modules/parse-server" ]; then
  exit 0
fi
echo "setup: installing the test backend's node packages"
(cd "$server" && npm ci --no-audit --no-fund --loglevel=error)
echo "$want" >"$stamp"
