#!/usr/bin/env bash
# Runs the whole test suite of a build folder again and again while two busy
# loops take the processor, and stops at the first run that fails: timing
# faults that a quiet machine hides show up here.
# Usage: repeat-tests.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-20}

busy() { while :; do :; done; }
busy &
first=$!
busy &
second=$!
trap 'kill "$first" "$second" 2>/dev/null || true' EXIT

for run in $(seq 1 "$runs"); do
    start=$(date +%s)
    if ! ctest --test-dir "$build" -j2 --output-on-failure >"$build/repeat-$run.log" 2>&1; then
        echo "run $run of $runs failed; see $build/repeat-$run.log" >&2
        grep -E '\(Failed\)|\(Timeout\)|\(SEGFAULT\)|Exception' "$build/repeat-$run.log" >&2 || true
        exit 1
    fi
    echo "run $run of $runs passed ($(grep -o 'tests passed, 0 tests failed out of [0-9]*' "$build/repeat-$run.log" | tail -1), $(($(date +%s) - start)) s)"
    rm -f "$build/repeat-$run.log"
done
echo "The whole suite passed $runs times in a row under two busy loops."
