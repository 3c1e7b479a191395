#!/usr/bin/env bash
# The host's start and stop: exit 1 without a usable app library, the library found beside the
# executable (not in the current folder), the first-run document written, exit 0 on a normal stop.
set -euo pipefail
build=$(realpath "$1")
src=${VELMORA_SOURCE_DIR:-$(dirname "$0")/../..}
golden="$src/tests/app/core/data/first_run.json"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
tmp=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
# The host keeps its placement, autostart entry and single-instance lock per user: all in the temp folder.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. No data/app.so beside the executable → exit 1, even with one in the current folder.
mkdir -p "$tmp/alone" "$tmp/cwd/data"
cp "$build/VelmoraAI" "$tmp/alone/"
cp "$build/data/app.so" "$tmp/cwd/data/"
rc=0; (cd "$tmp/cwd" && APPDATA="$tmp/appdata1" "$tmp/alone/VelmoraAI" >/dev/null 2>&1) || rc=$?
[ "$rc" -eq 1 ] || fail "missing library: exit $rc, expected 1"

# 2. A file that is not a library → exit 1.
mkdir -p "$tmp/broken/data"
cp "$build/VelmoraAI" "$tmp/broken/"
echo "not a library" > "$tmp/broken/data/app.so"
rc=0; APPDATA="$tmp/appdata2" "$tmp/broken/VelmoraAI" >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "broken library: exit $rc, expected 1"

# 3. First run with local use chosen: the document appears, equal to the first-run document.
mkdir -p "$tmp/appdata3/Tarnwick"
printf '{"mode":"guest"}' > "$tmp/appdata3/Tarnwick/sync_state.json"
(cd "$tmp" && APPDATA="$tmp/appdata3" exec "$build/VelmoraAI" >"$tmp/host.log" 2>&1) &
app_pid=$!
doc="$tmp/appdata3/Tarnwick/notebook_data.json"
if [ -f "$golden" ]; then
    for _ in $(seq 1 200); do
        [ -s "$doc" ] && break
        kill -0 "$app_pid" 2>/dev/null || { cat "$tmp/host.log" >&2; fail "host ended early"; }
        sleep 0.1
    done
    [ -s "$doc" ] || fail "no document after 20 s"
    cmp -s "$doc" "$golden" || { diff "$golden" "$doc" >&2 || true; fail "first-run document differs"; }
else
    sleep 2
fi
kill -0 "$app_pid" 2>/dev/null || { cat "$tmp/host.log" >&2; fail "host ended early"; }

# 4. A normal stop ends with exit code 0.
kill -TERM "$app_pid"
rc=0; wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { cat "$tmp/host.log" >&2; fail "normal stop: exit $rc, expected 0"; }
echo "host start checks passed"
