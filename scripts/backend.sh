#!/usr/bin/env bash
# Starts or stops a private backend for tests and local play: PostgreSQL 15 in
# a data folder of its own and Parse Server (server/), both on 127.0.0.1 only,
# on free ports. Keys are made fresh for each start; the master key is written
# only to DIR/env for the set-up of tests, never handed to the game client.
#
#   scripts/backend.sh start DIR   # prints DIR/env's path once the server answers
#   scripts/backend.sh stop DIR
#
# DIR/env holds TERN_SERVER_URL, TERN_APP_ID, TERN_CLIENT_KEY, TERN_MASTER_KEY.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
PGBIN=/usr/lib/postgresql/15/bin

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
key() { head -c 30 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 40; }
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -d "$root/server/node_modules/parse-server" ] || (cd "$root/server" && npm install --silent >/dev/null)
  pgport=$(free_port)
  mkdir -p "$dir/pg"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir" "$dir/pg"
  as_postgres "$PGBIN/initdb" -D "$dir/pg/data" -U postgres -A trust >/dev/null
  as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$pgport -k $dir/pg -c fsync=off" start >/dev/null
  as_postgres "$PGBIN/createdb" -h 127.0.0.1 -p "$pgport" -U postgres tern
  port=$(free_port)
  appid=$(key); client=$(key); master=$(key)
  cat > "$dir/env" <<ENV
TERN_SERVER_URL=http://127.0.0.1:$port/parse
TERN_APP_ID=$appid
TERN_CLIENT_KEY=$client
TERN_MASTER_KEY=$master
ENV
  chmod 600 "$dir/env"
  ( cd "$dir" && TERN_DATABASE_URI="postgres://postgres@127.0.0.1:$pgport/tern" \
      TERN_APP_ID="$appid" TERN_CLIENT_KEY="$client" TERN_MASTER_KEY="$master" \
      TERN_PORT="$port" exec node "$root/server/index.js" ) > "$dir/server.log" 2>&1 &
  echo $! > "$dir/server.pid"
  for _ in $(seq 1 150); do
    if curl -sf "http://127.0.0.1:$port/health" >/dev/null 2>&1; then break; fi
    if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then cat "$dir/server.log" >&2; exit 1; fi
    sleep 0.2
  done
  curl -sf "http://127.0.0.1:$port/health" >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  ( set -a; . "$dir/env"; cd "$root/server"; node setup.js ) >/dev/null
  echo "$dir/env"
  ;;
stop)
  [ -f "$dir/server.pid" ] && kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  [ -d "$dir/pg/data" ] && as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
