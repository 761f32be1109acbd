#!/usr/bin/env bash
# Server capacity under tumblerun-load: for each player count, fresh servers pinned one to a core,
# full rooms of 20 streaming placement at 20 Hz; prints each run's summary. With SERVERS=2 the
# servers share a room directory in a Redis started here on a free port.
#   bench/load_sweep.sh BUILD_DIR "1000 2000 3000"        (SERVERS=1|2 CORES="14 13" THREADS=10 SECONDS_PER_RUN=25 TICK_MS=0)
set -euo pipefail
build=${1:?build directory}
counts=${2:-"1000 2000"}
servers=${SERVERS:-1}
cores=(${CORES:-14 13})
threads=${THREADS:-10}
seconds=${SECONDS_PER_RUN:-25}
ramp=${RAMP:-8}

redis_pid=""
cleanup() {
  for p in ${server_pids:-}; do kill "$p" 2>/dev/null || true; done
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null || true
}
trap cleanup EXIT

redis_args=()
if [ "$servers" -gt 1 ]; then
  redis_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no >/dev/null &
  redis_pid=$!
  sleep 0.5
fi

for n in $counts; do
  server_pids=""
  load_args=()
  for ((i = 0; i < servers; i++)); do
    port=$((27100 + i))
    extra=()
    [ "$servers" -gt 1 ] && extra=(--redis "127.0.0.1:$redis_port" --public-address "127.0.0.1:$port")
    taskset -c "${cores[$i]}" "$build/bin/tumblerun-server" --port "$port" --max-peers 4095 --stats-interval 60 \
      --min-tick-ms "${TICK_MS:-0}" "${extra[@]}" >"${LOG_DIR:-/tmp}/load_sweep_server_$i.log" &
    server_pids="$server_pids $!"
    load_args+=(--server "127.0.0.1:$port" --server-pid "$!")
  done
  sleep 0.5
  echo "== $n players on $servers server(s), load $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/bin/tumblerun-load" "${load_args[@]}" --clients "$n" --room-size 20 --send-rate 20 --seconds "$seconds" \
    --ramp "$ramp" --threads "$threads" | tail -n 8
  for p in $server_pids; do kill "$p"; wait "$p" 2>/dev/null || true; done
  server_pids=""
done
