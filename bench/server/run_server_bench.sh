#!/usr/bin/env bash
# Builds Release in build-bench/ and runs the server benchmarks against SQLite and PostgreSQL (started and
# stopped here by tests/server/pg_fixture.sh). Loopback only; about six minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target bench_server_sync bench_server_load bench_server_hostile velmora-server
state=build-bench/pg-bench
trap 'bash tests/server/pg_fixture.sh stop "$state"' EXIT
bash tests/server/pg_fixture.sh start "$state"
export VELMORA_TEST_PG_URL_FILE=$PWD/$state/url
for store in sqlite postgres; do
    echo "== $store"
    VELMORA_TEST_STORE=$store build-bench/tests/bench_server_sync
    VELMORA_TEST_STORE=$store build-bench/tests/bench_server_load "${SECONDS_PER_LOAD_RUN:-30}" 50 200
    # Latencies under the hostile load follow the machine's load: print it around the run.
    uptime
    VELMORA_TEST_STORE=$store build-bench/tests/bench_server_hostile "${SECONDS_PER_HOSTILE_RUN:-60}"
    uptime
done
