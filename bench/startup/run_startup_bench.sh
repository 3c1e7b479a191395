#!/usr/bin/env bash
# Start-up of the real host against a minimal Qt 6 window, on Xvfb, interleaved in one run:
#   bench/startup/run_startup_bench.sh BUILD_DIR [RUNS]
# BUILD_DIR is a Release build with the benchmarks (VelmoraAI, data/app.so, tests/first_pixels,
# tests/minimal_window, tests/bench_document). Each round starts, in turn, the minimal window, the host over the
# ten-year notebook and the host over a one-year notebook, each in a data folder of its own (a copy of the same
# document every time, sync state "guest" so the notebook opens, services on a closed loopback port so the rate
# refresh fails as offline). Reports the medians of RUNS rounds (default 9): start to first pixels, the window's
# map to first pixels, start to the first frame's image put to the X server (the minimal window puts it to its
# window once mapped, so it shows at once; the host puts its first frame to a picture the window shows from its
# map), and the resident memory 2 s after the first pixels; and the machine's load.
# BENCH_DOCUMENT names another bench_document to write the notebooks with (to measure an older build).
# BENCH_RATES_URL points the rate refresh elsewhere, e.g. at a loopback TLS server whose certificate fails, to
# measure a start whose refresh reaches a service (its TLS set up) instead of finding it offline.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-9}
for f in VelmoraAI data/app.so tests/first_pixels tests/minimal_window tests/bench_document; do
    [[ -e "$build/$f" ]] || { echo "missing $build/$f" >&2; exit 1; }
done

work=$(mktemp -d /tmp/velmora-startup-XXXXXX)
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=
for n in $(seq 140 199); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.05; done
export DISPLAY=$display
unset QT_QPA_PLATFORM
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

writer=${BENCH_DOCUMENT:-$build/tests/bench_document}
"$writer" --write-heavy "$work/ten.json" 10 >/dev/null
"$writer" --write-heavy "$work/one.json" 1 >/dev/null

# A fresh profile holding the document: data folder, config folder, sync state "guest".
profile() {
    local dir=$work/profile-$1
    rm -rf "$dir"
    mkdir -p "$dir/appdata/Tarnwick" "$dir/config" "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$work/$1.json" "$dir/appdata/Tarnwick/notebook_data.json"
    printf '{"mode": "guest"}' >"$dir/appdata/Tarnwick/sync_state.json"
    echo "$dir"
}

run() { # run NAME COMMAND...: appends "map pixels rss put" to $work/NAME (put -1 from a watcher without it)
    local name=$1
    shift
    local out
    if ! out=$("$build/tests/first_pixels" --rss-after-ms 2000 -- "$@"); then
        echo "$name: no first frame (not counted)" >&2
        echo x >>"$work/$name.failed"
        return 0
    fi
    echo "$out" | awk '{for (i = 1; i <= NF; i++) {split($i, kv, "="); v[kv[1]] = kv[2]}
                       print v["map"], v["pixels"], v["rss_kb"], ("put" in v) ? v["put"] : -1}' >>"$work/$name"
}

host() { # host NAME DOCUMENT: the host over a fresh profile holding that document (made before the clock starts)
    local dir
    dir=$(profile "$2")
    run "$1" env APPDATA="$dir/appdata" HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
        XDG_DATA_HOME="$dir/appdata" VELMORA_RATES_URL="${BENCH_RATES_URL:-https://127.0.0.1:9}" VELMORA_SYNC_URL=https://127.0.0.1:9 \
        VELMORA_UPDATE_MANIFEST_URL=https://127.0.0.1:9/version.json "$build/VelmoraAI"
}

echo "load before: $(uptime)"
for round in $(seq 1 "$runs"); do
    run minimal "$build/tests/minimal_window"
    host ten ten
    host one one
done
echo "load after:  $(uptime)"

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
col() { awk -v c="$2" '{print $c}' "$work/$1" | median; }
gap() { awk '{print $2 - $1}' "$work/$1" | median; }
minimal=$(col minimal 2)
printf '%-34s %10s %10s %12s %12s\n' "median of $runs" "start→px" "map→px" "RSS +2 s" "start→put"
for name in minimal ten one; do
    printf '%-34s %8.1f ms %8.1f ms %9.1f MiB %9.1f ms' "$name" "$(col $name 2)" "$(gap $name)" \
        "$(echo "$(col $name 3) / 1024" | bc -l)" "$(col $name 4)"
    [[ $name != minimal ]] && printf '   (%.2f× the minimal window)' "$(echo "$(col $name 2) / $minimal" | bc -l)"
    [[ -e "$work/$name.failed" ]] && printf '   (%d runs without a frame)' "$(wc -l <"$work/$name.failed")"
    printf '\n'
done
