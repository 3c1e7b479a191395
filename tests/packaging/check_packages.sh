#!/usr/bin/env bash
# Checks the two Debian packages that scripts/package made: Debian's own tools on the packages and their files
# (lintian, desktop-file-validate, appstreamcli, systemd-analyze), then the programs unpacked into temporary
# roots (never installed): the app starts from there on the offscreen platform and writes its first-run
# document, its window carries the desktop entry's window class, and the server answers /healthz over TLS.
#   tests/packaging/check_packages.sh [PACKAGES_DIR]      (default build/packages)
set -euo pipefail
src=$(realpath "$(dirname "$0")/../..")
packages=$(realpath "${1:-$src/build/packages}")

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

version=$(sed -n 's/^project(VelmoraAI VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
app_deb=$(ls "$packages"/velmora-ai_*.deb)
server_deb=$(ls "$packages"/velmora-server_*.deb)
[ "$(echo "$app_deb" | wc -l)" -eq 1 ] && [ "$(echo "$server_deb" | wc -l)" -eq 1 ] || fail "expected one package each"

step "package fields"
for deb in "$app_deb" "$server_deb"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: version is not $version"
    echo "$(dpkg-deb -f "$deb" Package) $(stat -c %s "$deb") bytes; Depends: $(dpkg-deb -f "$deb" Depends)"
done
# Only dpkg-shlibdeps can have found the Qt libraries; the fonts and OpenSSL (opened at run time) are named by hand.
for dep in libqt6widgets6 libqt6network6 fonts-noto-core fonts-noto-color-emoji libssl3; do
    dpkg-deb -f "$app_deb" Depends | grep -q "$dep" || fail "velmora-ai does not depend on $dep"
done
dpkg-deb -f "$server_deb" Depends | grep -q libssl3 || fail "velmora-server does not depend on libssl3"

step "lintian"
lintian --fail-on error --display-level ">=warning" "$app_deb" "$server_deb" 2>&1 |
    grep -v "running with root privileges" || true
lintian --fail-on error "$app_deb" "$server_deb" >/dev/null 2>&1 || fail "lintian reports errors"

app=$tmp/app-root
server=$tmp/server-root
dpkg-deb -x "$app_deb" "$app"
dpkg-deb -x "$server_deb" "$server"

step "desktop entry and icons"
desktop=$app/usr/share/applications/velmora-ai.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$app/usr/bin/$(entry Exec)" ] || fail "Exec=$(entry Exec) is not the installed launcher"
for size in 16 22 24 32 48 64 128 256 512; do
    icon=$app/usr/share/icons/hicolor/${size}x${size}/apps/$(entry Icon).png
    [ "$(identify -format %wx%h "$icon")" = "${size}x${size}" ] || fail "icon $size missing or of another size"
done
grep -q "<svg" "$app/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" || fail "no scalable icon"

step "appstream metainfo"
metainfo=$(ls "$app"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">velmora-ai.desktop</launchable>" "$metainfo" || fail "launchable"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
for shot in $(grep -o '/screenshots/[^<]*' "$metainfo" | sed 's#.*/##'); do
    [ -f "$src/docs/screenshots/$shot" ] || fail "screenshot $shot is not in docs/screenshots"
done

step "systemd unit"
unit=$server/lib/systemd/system/velmora-server.service
exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
[ -x "$server$exec_start" ] || fail "ExecStart $exec_start is not in the package"
# The unit as shipped, only with its program pointing into the unpacked root; any message fails, since
# systemd-analyze reports unknown settings without failing.
# The man page it names is checked by lintian (the package is not installed here).
sed "s#^ExecStart=$exec_start#ExecStart=$server$exec_start#" "$unit" >"$tmp/velmora-server.service"
report=$(systemd-analyze verify --man=no "$tmp/velmora-server.service" 2>&1) || fail "systemd-analyze verify: $report"
[ -z "$report" ] || fail "systemd-analyze verify: $report"
for key in User= StateDirectory= ProtectSystem=strict NoNewPrivileges=yes PrivateTmp=yes Restart= \
    EnvironmentFile=-/etc/default/velmora-server; do
    grep -q "^$key" "$unit" || fail "the unit has no $key"
done
# Every option of the server can be set in the options file (the unit sets the data folder itself).
for variable in $("$server/usr/bin/velmora-server" --help | grep -o 'VELMORA_SERVER_[A-Z_]*' | sort -u); do
    [ "$variable" = VELMORA_SERVER_DATA ] && continue
    grep -q "^#\?$variable=" "$server/etc/default/velmora-server" || fail "the options file lacks $variable"
done
grep -q "^/etc/default/velmora-server$" <(dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles) ||
    fail "the options file is not a conffile"

step "versions"
[ "$("$app/usr/bin/velmora-ai" --version)" = "VelmoraAI $version" ] || fail "velmora-ai --version"
[ "$("$server/usr/bin/velmora-server" --version)" = "velmora-server $version" ] || fail "velmora-server --version"

# The app's environment: a home of its own, nothing from the build or the test run.
app_env() {
    local home=$1
    run_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share"
        XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
        TMPDIR="$home/tmp" VELMORA_RATES_URL=https://127.0.0.1:9 VELMORA_SYNC_URL=https://127.0.0.1:9)
}
new_home() {
    mkdir -p "$1/run" "$1/tmp" "$1/.local/share/Tarnwick"
    chmod 700 "$1/run"
    # Local use already chosen, so the notebook (not the welcome screen) opens and writes its document.
    printf '{"mode":"guest"}' >"$1/.local/share/Tarnwick/sync_state.json"
}
stop_app() {
    kill -TERM "$1"
    local rc=0
    wait "$1" || rc=$?
    [ "$rc" -eq 0 ] || { cat "$2" >&2; fail "the app ended with $rc after SIGTERM"; }
}

step "app from the unpacked package, offscreen"
home=$tmp/home
new_home "$home"
app_env "$home"
"${run_env[@]}" QT_QPA_PLATFORM=offscreen "$app/usr/bin/velmora-ai" >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
doc=$home/.local/share/Tarnwick/notebook_data.json
for _ in $(seq 1 200); do
    [ -s "$doc" ] && break
    kill -0 "$app_pid" 2>/dev/null || { cat "$tmp/app.log" >&2; fail "the app ended early"; }
    sleep 0.1
done
[ -s "$doc" ] || { cat "$tmp/app.log" >&2; fail "no first-run document after 20 s"; }
cmp -s "$doc" "$src/tests/app/core/data/first_run.json" || fail "the first-run document differs"
stop_app "$app_pid" "$tmp/app.log"

# Where the app registers itself to start with the system, the entry names the installed program.
autostart=$home/.config/autostart/Tarnwick.desktop
if [ -f "$autostart" ]; then
    command=$(sed -n 's/^Exec="\([^"]*\)" --tray$/\1/p' "$autostart")
    [ -n "$command" ] && [ "$(realpath "$command")" = "$(realpath "$app/usr/bin/velmora-ai")" ] ||
        fail "autostart entry does not start the installed program: $(grep ^Exec "$autostart")"
fi

step "app window class under X"
# Xvfb takes a free display number itself and writes it.
Xvfb -displayfd 3 -screen 0 1366x820x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq 1 100); do grep -q . "$tmp/display" 2>/dev/null && break || sleep 0.1; done
display=:$(head -1 "$tmp/display")
home=$tmp/home-x
new_home "$home"
for _ in $(seq 1 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break || sleep 0.1; done
app_env "$home"
"${run_env[@]}" DISPLAY="$display" "$app/usr/bin/velmora-ai" >"$tmp/app-x.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wanted=$(entry StartupWMClass)
found=""
for _ in $(seq 1 100); do
    for id in $(xwininfo -display "$display" -root -children | grep -o '^ *0x[0-9a-f]*'); do
        xwininfo -display "$display" -id "$id" | grep -q "IsViewable" || continue
        class=$(xprop -display "$display" -id "$id" WM_CLASS | sed -n 's/.*= "[^"]*", "\(.*\)"$/\1/p')
        [ -n "$class" ] && found=$class
    done
    [ -n "$found" ] && break
    sleep 0.2
done
[ -n "$found" ] || { cat "$tmp/app-x.log" >&2; fail "no app window appeared"; }
[ "$found" = "$wanted" ] || fail "window class \"$found\", desktop entry says StartupWMClass=$wanted"
stop_app "$app_pid" "$tmp/app-x.log"
kill -TERM "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
echo "window class: $found"

step "server from the unpacked package"
data=$tmp/server-data
env -i PATH=/usr/bin:/bin HOME="$tmp/server-home" "$server/usr/bin/velmora-server" --data "$data" \
    --listen 127.0.0.1 --port 0 >"$tmp/server.log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
port=""
for _ in $(seq 1 100); do
    port=$(grep -o 'listening on https://127.0.0.1:[0-9]*' "$tmp/server.log" | sed 's/.*://' || true)
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$tmp/server.log" >&2; fail "the server ended early"; }
    sleep 0.1
done
[ -n "$port" ] || { cat "$tmp/server.log" >&2; fail "the server did not start listening"; }
answer=$(curl --silent --show-error --max-time 10 --cacert "$data/cert.pem" "https://127.0.0.1:$port/healthz")
[ "$answer" = '{"ok":true}' ] || fail "/healthz answered: $answer"
kill -TERM "$server_pid"
rc=0
wait "$server_pid" || rc=$?
[ "$rc" -eq 0 ] || { cat "$tmp/server.log" >&2; fail "the server ended with $rc after SIGTERM"; }

echo "package checks passed"
