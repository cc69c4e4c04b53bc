#!/usr/bin/env bash
# Starts or stops a private backend for tests and local play: PostgreSQL 15 in
# a data folder of its own (password authentication, a fresh password) and
# Parse Server (server/) under its supervisor, all on 127.0.0.1 only, on free
# ports. With N > 1, N Parse Server instances share the database and the
# uploaded files (DIR/files) behind HAProxy, which clients reach instead.
# Keys are made fresh for each start; the master key is written only to
# DIR/env for the set-up of tests, never handed to the game client.
#
#   scripts/backend.sh start DIR [N]   # prints DIR/env's path once the server answers
#   scripts/backend.sh stop DIR        # lets requests in flight finish, then stops
#   scripts/backend.sh pause DIR       # stops Parse Server only (the database stays)
#   scripts/backend.sh resume DIR      # starts it again on the same ports and keys
#
# DIR/env holds TERN_SERVER_URL, TERN_APP_ID, TERN_CLIENT_KEY, TERN_MASTER_KEY.
# Each instance logs to DIR/server.log (DIR/server-I.log with N > 1), rotated by size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|pause|resume DIR [N]" >&2; exit 2; }
PGBIN=/usr/lib/postgresql/15/bin

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
key() { head -c 30 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 40; }
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
database_uri() { echo "postgres://postgres:$(cat "$dir/dbpass")@127.0.0.1:$(cat "$dir/pgport")/tern"; }
public_port() { local port=${TERN_SERVER_URL#http://127.0.0.1:}; echo "${port%%/*}"; }
log_of() { if [ "$(wc -w < "$dir/ports")" -gt 1 ]; then echo "$dir/server-$1.log"; else echo "$dir/server.log"; fi; }

wait_health() {  # URL PIDFILE LOG
  for _ in $(seq 1 300); do
    if curl -sf "$1" >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$(cat "$2")" 2>/dev/null; then cat "$3" >&2; exit 1; fi
    sleep 0.2
  done
  cat "$3" >&2
  exit 1
}

# Starts every Parse Server instance of DIR/ports under its supervisor and
# waits until each answers.
serve() {
  set -a; . "$dir/env"; set +a
  local i=0 port proxy=""
  # Behind the balancer the instances take the client's address from it.
  [ "$(wc -w < "$dir/ports")" -gt 1 ] && proxy=127.0.0.1
  for port in $(cat "$dir/ports"); do
    i=$((i + 1))
    ( cd "$dir" && TERN_DATABASE_URI="$(database_uri)" TERN_PORT="$port" TERN_DATA_DIR="$dir" \
        TERN_PUBLIC_URL="$TERN_SERVER_URL" TERN_TRUST_PROXY="$proxy" \
        exec node "$root/server/supervise.js" "$(log_of $i)" -- node "$root/server/index.js" ) >/dev/null 2>&1 &
    echo $! > "$dir/server-$i.pid"
  done
  i=0
  for port in $(cat "$dir/ports"); do
    i=$((i + 1))
    wait_health "http://127.0.0.1:$port/health" "$dir/server-$i.pid" "$(log_of $i)"
  done
}

# HAProxy in front of the instances, set as an operator sets it:
# - time-outs for every phase, so that slow or silent clients hold nothing
#   for long (a request's head must arrive within 10 s);
# - at most 64 connections at once from one address (more are refused);
# - the client's address handed on in X-Forwarded-For, replacing whatever
#   the client sent there (the instances trust this proxy's header only);
# - a player's requests (by session token) go to one instance, whose caches
#   then serve them (the player's session, the run file its row names) and
#   whose limits count all of them; requests without a session go round
#   robin, and a player moves to another instance when one goes or comes;
# - at most 64 requests at once on an instance, the rest wait in line (up
#   to 30 s) rather than pile onto it;
# - a health check that keeps a slow instance in: it goes after 3 failed
#   checks in a row (each may take 5 s), checked every 2 s, twice as often
#   while it changes state; a stopping instance answers 503 to the check
#   and refuses new connections, whose requests go to another instance.
balance() {
  set -a; . "$dir/env"; set +a
  {
    cat <<CFG
global
  maxconn 8000
defaults
  mode http
  timeout connect 5s
  timeout http-request 10s
  timeout http-keep-alive 5s
  timeout client 30s
  timeout server 30s
  timeout queue 30s
  timeout check 5s
  option http-server-close
frontend game
  bind 127.0.0.1:$(public_port)
  stick-table type ip size 200k expire 60s store conn_cur
  tcp-request connection track-sc0 src
  tcp-request connection reject if { sc0_conn_cur gt 64 }
  http-request set-header X-Forwarded-For %[src]
  default_backend parse
backend parse
  balance hdr(X-Parse-Session-Token)
  option httpchk GET /health
  http-check expect status 200
  retry-on conn-failure empty-response 503
  retries 2
  option redispatch
CFG
    local i=0 port
    for port in $(cat "$dir/ports"); do
      i=$((i + 1))
      echo "  server parse$i 127.0.0.1:$port maxconn 64 check inter 2s fastinter 500ms fall 3 rise 2"
    done
  } > "$dir/haproxy.cfg"
  haproxy -q -f "$dir/haproxy.cfg" -D -p "$dir/haproxy.pid"
  for _ in $(seq 1 200); do
    if curl -sf "http://127.0.0.1:$(public_port)/health" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
}

stop_pid() {  # PIDFILE
  [ -f "$1" ] || return 0
  local pid; pid=$(cat "$1")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$1"
}

stop_servers() {
  local file
  for file in "$dir"/server-*.pid; do stop_pid "$file" & done
  wait
}

case "$cmd" in
start)
  instances=${3:-1}
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -d "$root/server/node_modules/parse-server" ] || (cd "$root/server" && npm install --silent >/dev/null)
  pgport=$(free_port)
  echo "$pgport" > "$dir/pgport"
  # The database asks everyone for its password, local users too.
  key > "$dir/dbpass"
  chmod 600 "$dir/dbpass"
  mkdir -p "$dir/pg"
  install -m 600 "$dir/dbpass" "$dir/pg/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir" "$dir/pg" "$dir/pg/pwfile"; fi
  as_postgres "$PGBIN/initdb" -N -D "$dir/pg/data" -U postgres -A scram-sha-256 --pwfile="$dir/pg/pwfile" >/dev/null
  rm -f "$dir/pg/pwfile"
  as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$pgport -k $dir/pg -c fsync=off" start >/dev/null
  PGPASSWORD=$(cat "$dir/dbpass") "$PGBIN/createdb" -h 127.0.0.1 -p "$pgport" -U postgres tern
  cat > "$dir/env" <<ENV
TERN_SERVER_URL=http://127.0.0.1:$(free_port)/parse
TERN_APP_ID=$(key)
TERN_CLIENT_KEY=$(key)
TERN_MASTER_KEY=$(key)
ENV
  chmod 600 "$dir/env"
  set -a; . "$dir/env"; set +a
  if [ "$instances" -gt 1 ]; then
    for _ in $(seq 1 "$instances"); do free_port; done | tr '\n' ' ' > "$dir/ports"
  else
    public_port > "$dir/ports"
  fi
  serve
  [ "$instances" -gt 1 ] && balance
  ( cd "$root/server" && TERN_DATABASE_URI="$(database_uri)" node setup.js ) >/dev/null
  echo "$dir/env"
  ;;
pause)
  stop_servers
  ;;
resume)
  dir=$(cd "$dir" && pwd)
  serve
  ;;
stop)
  stop_pid "$dir/haproxy.pid"
  stop_servers
  if [ -d "$dir/pg/data" ]; then
    as_postgres "$PGBIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*) echo "usage: $0 start|stop|pause|resume DIR [N]" >&2; exit 2 ;;
esac
