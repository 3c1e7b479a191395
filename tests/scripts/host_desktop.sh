#!/usr/bin/env bash
# The host on a real X display with a window manager (openbox) and a tray (trayer): the window appears
# centred, the tray icon is docked, the × button hides to the tray and remembers the hint, a second start
# shows the window and ends with 0 (silently with --tray), the placement survives a restart, and the tray
# menu quits. VELMORA_SHOT_DIR, when set, receives screenshots of the steps.
set -euo pipefail
build=$(realpath "$1")
for tool in Xvfb openbox trayer xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/setup installs it)" >&2; exit 1; }
done
tmp=$(mktemp -d)
xvfb_pid="" wm_pid="" tray_pid="" host_pid=""
cleanup() {
    [ -n "$host_pid" ] && kill -KILL "$host_pid" 2>/dev/null || true
    [ -n "$tray_pid" ] && kill -KILL "$tray_pid" 2>/dev/null || true # trayer ignores SIGTERM
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$tmp/host.log" ] && cat "$tmp/host.log" >&2
    exit 1
}
shot() { [ -n "${VELMORA_SHOT_DIR:-}" ] && import -window root "$VELMORA_SHOT_DIR/desktop-$1.png" || true; }

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_RUNTIME_DIR="$tmp/runtime" APPDATA="$tmp/appdata"
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$APPDATA/Tarnwick" && mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '{"mode":"guest"}' > "$APPDATA/Tarnwick/sync_state.json"
doc="$APPDATA/Tarnwick/notebook_data.json"
registry="$XDG_CONFIG_HOME/Tarnwick/registry.ini"

# Xvfb takes a free display number itself and writes it: two test runs at once never share a display.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.1; done
grep -q . "$tmp/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!
trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 --SetDockType true \
    --transparent false --tint 0x444444 >/dev/null 2>&1 &
tray_pid=$!
sleep 1

window() { xdotool search --onlyvisible --name '^Velmora AI$' 2>/dev/null | head -1; }
wait_for() { # wait_for SECONDS COMMAND...: true once the command succeeds
    local limit=$(($1 * 10)); shift
    for _ in $(seq 1 "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
visible() { [ -n "$(window)" ]; }
hidden() { [ -z "$(window)" ]; }
geometry() { xdotool getwindowgeometry "$(window)" | tr -s ' \n' ' '; }
start_host() {
    "$build/VelmoraAI" "$@" >"$tmp/host.log" 2>&1 &
    host_pid=$!
}
stop_host() { # SIGTERM as at the end of a session: exit 0
    kill -TERM "$host_pid"
    local rc=0
    wait "$host_pid" || rc=$?
    host_pid=""
    [ "$rc" -eq 0 ] || fail "host ended with $rc"
}
second_start() { # the second instance ends by itself with 0
    local rc=0
    timeout 30 "$build/VelmoraAI" "$@" >/dev/null 2>&1 || rc=$?
    [ "$rc" -eq 0 ] || fail "second start $* ended with $rc"
}
tray_icon_docked() { xwininfo -root -tree | grep -A4 '"panel"' | grep -Eq '\(\)  [0-9]{2}x[0-9]{2}\+'; }

# 1. First start: shown centred at 1366x820, the tray icon docked.
start_host
wait_for 60 visible || fail "window never shown"
geometry | grep -q "Geometry: 1366x820" || fail "first start not 1366x820: $(geometry)"
wait_for 10 tray_icon_docked || fail "tray icon not docked"
shot 1-first-start

# 2. The × button hides to the tray; the hint is remembered in the document.
read -r x y < <(xdotool getwindowgeometry --shell "$(window)" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
# The pointer settles on the button before the click (a click in the same instant as the move is sometimes lost).
xdotool mousemove $((x + 1366 - 25)) $((y + 28))
sleep 0.3
for attempt in 1 2 3; do
    xdotool click 1
    wait_for 5 hidden && break
    [ "$attempt" -lt 3 ] || fail "× did not hide the window"
done
shot 2-hidden-with-hint
wait_for 10 grep -q '"trayHintShown": true' "$doc" || fail "hint not remembered"
kill -0 "$host_pid" || fail "host ended on close"

# 3. A second start shows the running window and ends; with --tray it ends without a word.
second_start
wait_for 10 visible || fail "second start did not show the window"
second_start --tray
visible || fail "window gone after a tray start"

# 4. The placement survives a restart.
xdotool windowmove "$(window)" 150 120
# The record's normal rectangle starts at offset 28: left 150 (96000000), top 120 (78000000).
wait_for 10 grep -q "Placement=2c000000000000000100000[0-9a-f]*96000000780000" "$registry" ||
    fail "placement not saved: $(cat "$registry")"
stop_host
start_host
wait_for 60 visible || fail "window not shown after restart"
geometry | grep -q "Position: 150,120" || fail "placement not restored: $(geometry)"
shot 3-restored

# 5. Alt+F4 hides; the tray menu's quit ends the program with 0.
# Alt+F4 is the window manager's key: it must reach the server as a real key press while the window has the focus
# (a key sent to the window itself bypasses the window manager).
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(window)" ]; }
for attempt in 1 2 3; do
    xdotool windowactivate "$(window)" 2>/dev/null || true
    wait_for 10 active || true
    xdotool key alt+F4
    wait_for 5 hidden && break
    [ "$attempt" -lt 3 ] || fail "Alt+F4 did not hide the window"
done
wait_for 10 tray_icon_docked || fail "tray icon gone"
read -r ix iy < <(xwininfo -root -tree | grep -A4 '"panel"' | grep -Eo '\(\)  [0-9]{2}x[0-9]{2}\+[0-9]+\+[0-9]+  \+[0-9]+\+[0-9]+' |
    head -1 | sed -E 's/.*  \+([0-9]+)\+([0-9]+)$/\1 \2/')
# The menu is the program's one visible window at least 40 pixels high while the main window is hidden (the
# docked icon and its tool tip are smaller); its last item quits.
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^VelmoraAI$' 2>/dev/null || true); do
        [ "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^HEIGHT=//p')" -ge 40 ] && echo "$w" && return 0
    done
    return 1
}
menu_shown() { menu_window >/dev/null; }
xdotool mousemove $((ix + 8)) $((iy + 8))
sleep 0.3
for attempt in 1 2 3 4 5; do
    xdotool click 3
    wait_for 5 menu_shown && break
    [ "$attempt" -lt 5 ] || fail "the tray menu never opened"
done
shot 4-tray-menu
eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 14))
sleep 0.3
xdotool click 1
rc=0
wait_for 15 bash -c "! kill -0 $host_pid 2>/dev/null" || fail "tray quit did not end the program"
wait "$host_pid" || rc=$?
host_pid=""
[ "$rc" -eq 0 ] || fail "tray quit ended with $rc"
echo "host desktop checks passed"
