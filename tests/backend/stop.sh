#!/usr/bin/env bash
# Stops what start.sh STATE_DIR started and removes its temporary files.
# Safe to run twice, or when start.sh failed half way.
set -uo pipefail

state="${1:?usage: stop.sh STATE_DIR}"
pids="$state/backend.pids"
[ -f "$pids" ] || exit 0

work="$(sed -n 's/^work=//p' "$pids" | tail -n 1)"
pgbin="$(sed -n 's/^pgbin=//p' "$pids" | tail -n 1)"

# Only the processes this state file names are stopped, and only while they
# still are our server (after a reboot the number may belong to another).
for pid in $(sed -n 's/^server_pid=//p' "$pids"); do
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'node server.js' || continue
  kill -TERM "$pid" 2>/dev/null || continue
  for _ in $(seq 1 100); do # up to ~10 s, ending as soon as it is gone
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
done

for pid in $(sed -n 's/^redis_pid=//p' "$pids"); do
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'redis-server' || continue
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
done

case "$work" in
  /tmp/vantorel-backend.*)
    if [ -f "$work/pg/postmaster.pid" ] && [ -n "$pgbin" ]; then
      if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/pg" -m immediate -w -t 30 stop >/dev/null 2>&1
      else
        "$pgbin/pg_ctl" -D "$work/pg" -m immediate -w -t 30 stop >/dev/null 2>&1
      fi
    fi
    rm -rf "$work"
    ;;
esac
rm -f "$pids" "$state/backend.settings"
echo "test backend stopped"
