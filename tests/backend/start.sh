#!/usr/bin/env bash
# Starts the test backend: a throw-away PostgreSQL cluster, the game's own
# server (server/ at the top of the repository: the REST server with the
# game's cloud functions) and a Redis server (for tests that start more
# server processes sharing rate limits), all on 127.0.0.1 with free ports,
# and writes how to reach them into STATE_DIR/backend.settings (engine
# Settings format). Every key and password is drawn fresh for this run;
# none is real.
#
# Usage: start.sh STATE_DIR      (stop.sh STATE_DIR undoes it)
# Works as root (PostgreSQL then runs as the "postgres" user) and as a plain
# user. Needs PostgreSQL's server binaries, node and server/node_modules
# (scripts/setup.d/backend.sh installs them), and redis-server (without it
# the tests that need Redis are skipped, and fail under CI=true).
set -euo pipefail

state="${1:?usage: start.sh STATE_DIR}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server="$(cd "$here/../.." && pwd)/server"
started=$(date +%s%N)

# Bounds for the waits below (each is a polling loop, not a sleep).
pg_wait_s=60
server_wait_ms=60000

mkdir -p "$state"
state="$(cd "$state" && pwd)"
# A run that died without stopping leaves its servers behind: clear them.
if [ -f "$state/backend.pids" ]; then
  bash "$here/stop.sh" "$state" || true
fi

pgbin=""
for candidate in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then pgbin="$candidate"; break; fi
done
if [ -z "$pgbin" ]; then
  echo "start.sh: PostgreSQL server binaries not found (install the postgresql package)" >&2
  exit 1
fi
# Without a new enough Node.js the server cannot run at all (Debian 12's own
# nodejs is too old). That is a property of the machine, not a fault of the
# game: say so where the tests can read it, and they skip with that reason.
rm -f "$state/backend.unavailable"
unavailable() {
  echo "start.sh: $1; the tests that need the backend are skipped (under CI=true they fail)" >&2
  echo "$1" >"$state/backend.unavailable"
  exit 0
}
# shellcheck source=../../scripts/node.sh
source "$here/../../scripts/node.sh"
use_node_runtime
if ! command -v node >/dev/null; then
  unavailable "no Node.js on this machine (the test backend needs 20.19 or newer)"
fi
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  unavailable "Node.js $(node --version) is too old for the test backend (needs 20.19 or newer)"
fi
if [ ! -d "$server/node_modules/parse-server" ]; then
  echo "start.sh: $server/node_modules is missing; run scripts/setup.sh --tests (npm ci)" >&2
  exit 1
fi

secret() { # N characters of letters and digits from the OS random source
  LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c "$1" || true
}
free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'
}

work="$(mktemp -d /tmp/vantorel-backend.XXXXXX)"
chmod 700 "$work"
as_db() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  # PostgreSQL refuses to run as root.
  if ! id postgres >/dev/null 2>&1; then
    echo "start.sh: running as root needs the postgres user (postgresql package)" >&2
    exit 1
  fi
  chown postgres: "$work"
  as_db() { runuser -u postgres -- "$@"; }
fi

db_user=vantorel
db_password="$(secret 32)"
app_id="$(secret 40)"
rest_key="$(secret 40)"
master_key="$(secret 40)"

# Everything the stop script needs, written before anything starts.
cat >"$state/backend.pids" <<EOF
work=$work
pgbin=$pgbin
EOF

printf '%s\n' "$db_password" >"$work/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres: "$work/pwfile"
as_db "$pgbin/initdb" -D "$work/pg" -U "$db_user" --pwfile="$work/pwfile" -A scram-sha-256 \
  -E UTF8 --locale=C --no-sync >"$work/initdb.log" 2>&1 || {
  cat "$work/initdb.log" >&2
  exit 1
}
rm -f "$work/pwfile"

pg_port=""
for attempt in 1 2 3 4 5; do
  port="$(free_port)"
  if as_db "$pgbin/pg_ctl" -D "$work/pg" -l "$work/postgres.log" -w -t "$pg_wait_s" \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$work -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null 2>&1; then
    pg_port="$port"
    break
  fi
done
if [ -z "$pg_port" ]; then
  echo "start.sh: PostgreSQL did not start" >&2
  cat "$work/postgres.log" >&2 || true
  exit 1
fi
echo "pg_port=$pg_port" >>"$state/backend.pids"
as_db env PGPASSWORD="$db_password" "$pgbin/createdb" -h 127.0.0.1 -p "$pg_port" -U "$db_user" vantorel

api_port=""
for attempt in 1 2 3 4 5; do
  port="$(free_port)"
  (
    cd "$server"
    BACKEND_PORT="$port" BACKEND_APP_ID="$app_id" BACKEND_REST_KEY="$rest_key" \
      BACKEND_MASTER_KEY="$master_key" BACKEND_LOGS_DIR="$work/logs" \
      BACKEND_DATABASE_URI="postgres://$db_user:$db_password@127.0.0.1:$pg_port/vantorel" \
      exec setsid node server.js </dev/null >"$work/server.log" 2>&1
  ) &
  pid=$!
  echo "server_pid=$pid" >>"$state/backend.pids"
  if node "$here/wait.js" "http://127.0.0.1:$port/1/health" "$server_wait_ms" "$pid"; then
    api_port="$port"
    break
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
if [ -z "$api_port" ]; then
  echo "start.sh: the REST server did not start" >&2
  cat "$work/server.log" >&2 || true
  exit 1
fi

# Redis, for the rate limits that several server processes share. Without
# it only the tests that need it are skipped.
redis_port=""
redis_bin="$(command -v redis-server || true)"
if [ -n "$redis_bin" ]; then
  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    (
      cd "$work"
      exec setsid "$redis_bin" --bind 127.0.0.1 --port "$port" --save '' --appendonly no \
        --dir "$work" </dev/null >"$work/redis.log" 2>&1
    ) &
    pid=$!
    echo "redis_pid=$pid" >>"$state/backend.pids"
    for _ in $(seq 1 100); do # up to ~5 s, ending as soon as it answers
      if redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG; then redis_port="$port"; break; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$redis_port" ] && break
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -z "$redis_port" ]; then
    echo "start.sh: Redis did not start" >&2
    cat "$work/redis.log" >&2 || true
    exit 1
  fi
fi

umask 077
cat >"$state/backend.settings" <<EOF
# The test backend of this build, written by tests/backend/start.sh.
# Test-only values drawn for this run; they die with stop.sh.
backend.rootUrl = http://127.0.0.1:$api_port/
backend.host = 127.0.0.1:$api_port
backend.applicationId = $app_id
backend.restApiKey = $rest_key
backend.masterKey = $master_key
backend.databaseUri = postgres://$db_user:$db_password@127.0.0.1:$pg_port/vantorel
backend.node = $(command -v node)
EOF
if [ -n "$redis_port" ]; then
  echo "backend.redisUrl = redis://127.0.0.1:$redis_port" >>"$state/backend.settings"
fi

elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
echo "test backend up in ${elapsed_ms} ms: REST root http://127.0.0.1:$api_port/ (PostgreSQL on 127.0.0.1:$pg_port)"
echo "settings (backend.rootUrl, backend.host, backend.applicationId, backend.restApiKey, backend.masterKey): $state/backend.settings"
