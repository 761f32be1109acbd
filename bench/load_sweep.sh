#!/usr/bin/env bash
# Server capacity under tumblerun-load: for each player count, fresh servers pinned one per core,
# the generator pinned to cores of its own, full rooms of 20 streaming placement at 20 Hz; prints
# each run's summary and the load average it ran at. With SERVERS=2 the servers share a room
# directory in a Redis started here on a free port.
#   bench/load_sweep.sh BUILD_DIR "3000 4000"   (SERVERS=1|2 CORES="10 11" LOAD_CORES=11-13 THREADS=3
#                                                SECONDS_PER_RUN=22 TICK_MS=5 REPEAT=1)
set -euo pipefail
build=${1:?build directory}
counts=${2:-"1000 2000"}
servers=${SERVERS:-1}
cores=(${CORES:-10 11})
if [ "$servers" -gt 1 ]; then load_cores=${LOAD_CORES:-12-13}; threads=${THREADS:-4}
else load_cores=${LOAD_CORES:-11-13}; threads=${THREADS:-3}; fi
seconds=${SECONDS_PER_RUN:-22}
ramp=${RAMP:-8}
repeat=${REPEAT:-1}

redis_pid=""
cleanup() {
  for p in ${server_pids:-}; do kill "$p" 2>/dev/null || true; done
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ "$servers" -gt 1 ]; then
  redis_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  taskset -c "$load_cores" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no >/dev/null &
  redis_pid=$!
  sleep 0.5
fi

for n in $counts; do for ((r = 1; r <= repeat; r++)); do
  server_pids=""
  load_args=()
  for ((i = 0; i < servers; i++)); do
    port=$((27100 + i))
    extra=()
    [ "$servers" -gt 1 ] && extra=(--redis "127.0.0.1:$redis_port" --public-address "127.0.0.1:$port")
    taskset -c "${cores[$i]}" "$build/bin/tumblerun-server" --port "$port" --max-peers 4095 --stats-interval 60 \
      --min-tick-ms "${TICK_MS:-5}" "${extra[@]}" >"${LOG_DIR:-/tmp}/load_sweep_server_$i.log" &
    server_pids="$server_pids $!"
    load_args+=(--server "127.0.0.1:$port" --server-pid "$!")
  done
  sleep 0.5
  echo "== $n players on $servers server(s), run $r, load $(cut -d' ' -f1-3 /proc/loadavg)"
  taskset -c "$load_cores" "$build/bin/tumblerun-load" "${load_args[@]}" --clients "$n" --room-size 20 --send-rate 20 \
    --seconds "$seconds" --ramp "$ramp" --threads "$threads" | tail -n 6
  for p in $server_pids; do kill "$p"; wait "$p" 2>/dev/null || true; done
  server_pids=""
done; done
