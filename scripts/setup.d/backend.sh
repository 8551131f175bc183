#!/usr/bin/env bash
# Installs the game server's node packages (server/, which the test backend
# runs) from the committed lock file, when they are missing or the lock file
# has changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server="$root/server"
stamp="$server/node_modules/.installed-lock.sha256"

# The backend's tests are skipped on a machine without Node.js 20.19 or newer
# (tests/backend/start.sh says why); everything else still runs.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup: no Node.js/npm here; the tests that need the test backend will be skipped (under CI=true they fail)" >&2
  exit 0
fi
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: Node.js $(node --version) is older than 20.19; the tests that need the test backend will be skipped (under CI=true they fail)" >&2
  exit 0
fi

want="$(sha256sum "$server/package-lock.json" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -d "$server/node_modules/parse-server" ]; then
  exit 0
fi
echo "setup: installing the game server's node packages (server/)"
(cd "$server" && npm ci --no-audit --no-fund --loglevel=error)
echo "$want" >"$stamp"
