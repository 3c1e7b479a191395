#!/usr/bin/env bash
# Starts or stops the PostgreSQL that the server tests use:  pg_fixture.sh start|stop STATE_DIR
# start: initdb into a fresh temporary folder, run postgres on a free loopback port, write the connection URL
#        to STATE_DIR/url. As root the server runs as the "postgres" system user (initdb refuses root).
# stop:  stops that server by its PID and removes its folder.
set -euo pipefail
action=$1
state=$2
mkdir -p "$state"

bindir=${VELMORA_PG_BINDIR:-}
if [ -z "$bindir" ]; then
    for candidate in /usr/lib/postgresql/*/bin; do
        [ -x "$candidate/initdb" ] && bindir=$candidate
    done
fi
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] || { echo "pg_fixture: no PostgreSQL binaries found" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_server() {
    [ -f "$state/pgdir" ] || return 0
    local dir pid
    dir=$(cat "$state/pgdir")
    if [ -f "$dir/data/postmaster.pid" ]; then
        pid=$(head -1 "$dir/data/postmaster.pid")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -INT "$pid"  # fast shutdown
            for _ in $(seq 1 300); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
        fi
    fi
    rm -rf "$dir"
    rm -f "$state/pgdir" "$state/url"
}

case "$action" in
start)
    stop_server  # a folder left by an interrupted run
    dir=$(mktemp -d /tmp/velmora-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    echo "$dir" > "$state/pgdir"
    user=$(if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi)
    as_owner "$bindir/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    for attempt in $(seq 1 20); do
        port=$((20000 + RANDOM % 30000))
        if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
            -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300 -c shared_buffers=64MB" \
            >/dev/null 2>&1; then
            echo "postgresql://$user@127.0.0.1:$port/postgres" > "$state/url"
            echo "pg_fixture: PostgreSQL on 127.0.0.1:$port (pid $(head -1 "$dir/data/postmaster.pid"))"
            exit 0
        fi
    done
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
