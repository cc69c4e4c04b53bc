#!/usr/bin/env bash
# Starts or stops a private backend for tests and local play: PostgreSQL 15 in
# a data folder of its own and Parse Server (server/), both on 127.0.0.1 only,
# on free ports. Keys are made fresh for each start; the master key is written
# only to DIR/env for the set-up of tests, never handed to the game client.
#
#   scripts/backend.sh start DIR    # prints DIR/env's path once the server answers
#   scripts/backend.sh stop DIR
#   scripts/backend.sh pause DIR    # stops Parse Server only (the database stays)
#   scripts/backend.sh resume DIR   # starts it again on the same port and keys
#
# DIR/env holds TERN_SERVER_URL, TERN_APP_ID, TERN_CLIENT_KEY, TERN_MASTER_KEY.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|pause|resume DIR" >&2; exit 2; }
PGBIN=/usr/lib/postgresql/15/bin

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
key() { head -c 30 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 40; }
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

# Starts Parse Server with DIR/env and DIR/pgport and waits until it answers.
serve() {
  set -a; . "$dir/env"; set +a
  local port=${TERN_SERVER_URL#http://127.0.0.1:}
  port=${port%%/*}
  ( cd "$dir" && TERN_DATABASE_URI="postgres://postgres@127.0.0.1:$(cat "$dir/pgport")/tern" \
      TERN_PORT="$port" exec node "$root/server/index.js" ) >> "$dir/server.log" 2>&1 &
  echo $! > "$dir/server.pid"
  for _ in $(seq 1 150); do
    if curl -sf "http://127.0.0.1:$port/health" >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then cat "$dir/server.log" >&2; exit 1; fi
    sleep 0.2
  done
  cat "$dir/server.log" >&2
  exit 1
}

stop_server() {
  [ -f "$dir/server.pid" ] || return 0
  kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  while kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; do sleep 0.1; done
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -d "$root/server/node_modules/parse-server" ] || (cd "$root/server" && npm install --silent >/dev/null)
  pgport=$(free_port)
  echo "$pgport" > "$dir/pgport"
  mkdir -p "$dir/pg"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir" "$dir/pg"; fi
  as_postgres "$PGBIN/initdb" -D "$dir/pg/data" -U postgres -A trust >/dev/null
  as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$pgport -k $dir/pg -c fsync=off" start >/dev/null
  as_postgres "$PGBIN/createdb" -h 127.0.0.1 -p "$pgport" -U postgres tern
  cat > "$dir/env" <<ENV
TERN_SERVER_URL=http://127.0.0.1:$(free_port)/parse
TERN_APP_ID=$(key)
TERN_CLIENT_KEY=$(key)
TERN_MASTER_KEY=$(key)
ENV
  chmod 600 "$dir/env"
  serve
  ( cd "$root/server" && node setup.js ) >/dev/null
  echo "$dir/env"
  ;;
pause)
  stop_server
  ;;
resume)
  dir=$(cd "$dir" && pwd)
  serve
  ;;
stop)
  stop_server
  if [ -d "$dir/pg/data" ]; then
    as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*) echo "usage: $0 start|stop|pause|resume DIR" >&2; exit 2 ;;
esac
