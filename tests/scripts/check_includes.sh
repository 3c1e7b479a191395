#!/usr/bin/env bash
# The include rules between the rooms of app/: the checkout keeps them, and scripts/check-includes catches
# each kind of break in a small planted tree (both include spellings).
set -euo pipefail
src=$(realpath "${VELMORA_SOURCE_DIR:-$(dirname "$0")/../..}")
check="$src/scripts/check-includes"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$src" || fail "the checkout breaks the include rules"

# A tree of five rooms that keeps the rules: shell on top, planner and wallet on core, sync on planner.
plant() {
    rm -rf "$tmp/app"
    mkdir -p "$tmp/app"/{core/ui,planner/ui,wallet,sync,shell/ui,platform}
    echo '#include "core/records.h"' >"$tmp/app/planner/tasks.cpp"
    echo '#include <core/ui/paper_theme.h>' >"$tmp/app/wallet/ui_less.cpp"
    echo '#include "planner/hour_slots.h"' >"$tmp/app/sync/apply.cpp"
    printf '#include "planner/ui/spread.h"\n#include "wallet/spread.h"\n' >"$tmp/app/shell/ui/screen.cpp"
    echo '#include "shell/ui/app_root.h"' >"$tmp/app/app_entry.cpp"
    echo '#include "core/clock.h"' >"$tmp/app/core/ui/frame.cpp"
    echo '#include "platform/safe_file.h"' >"$tmp/app/core/storage.cpp"
}
# Runs the check on the planted tree; it must fail and say $1.
expect_failure() {
    local out rc=0
    out=$("$check" "$tmp" 2>&1) || rc=$?
    [ "$rc" -eq 1 ] || fail "$2: exit $rc, expected 1 ($out)"
    grep -qF -- "$1" <<<"$out" || fail "$2: no \"$1\" in: $out"
}

plant
"$check" "$tmp" || fail "a tree that keeps the rules was refused"

plant
echo '#include "wallet/rates.h"' >>"$tmp/app/core/ui/frame.cpp"
expect_failure "app/core/ui/frame.cpp:2: core includes wallet/" "core including a domain"

plant
echo '  #  include <sync/state.h>' >"$tmp/app/core/storage.h"
expect_failure "app/core/storage.h:1: core includes sync/" "core including a domain, angle brackets"

plant
echo '#include "core/records.h"' >"$tmp/app/platform/safe_file_unix.cpp"
expect_failure "app/platform/safe_file_unix.cpp:1: platform includes core/" "platform including core"

plant
echo '#include "shell/ui/frame_hooks.h"' >"$tmp/app/sync/link.cpp"
expect_failure "app/sync/link.cpp:1: sync includes shell/" "a domain including the shell"

plant
echo '#include <wallet/ui/notice.h>' >"$tmp/app/planner/ui/page.cpp"
"$check" "$tmp" || fail "an include in one direction only was refused"
echo '#include "planner/day_keys.h"' >"$tmp/app/wallet/installments.cpp"
expect_failure "in a cycle" "planner and wallet including each other"

plant
echo '#include "wallet/x.h"' >"$tmp/app/sync/y.cpp"
echo '#include "sync/z.h"' >"$tmp/app/wallet/y.cpp"
echo '#include "wallet/x.h"' >>"$tmp/app/planner/tasks.cpp"
"$check" "$tmp" 2>"$tmp/out" && fail "a cycle through three rooms passed"
grep -q 'sync' "$tmp/out" && grep -q 'wallet' "$tmp/out" || fail "the cycle's rooms are not named: $(cat "$tmp/out")"
echo "include rules: ok"
