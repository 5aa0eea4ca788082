#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan and runs each in
# turn for SECONDS (default 180), or until RUNS executions when a second
# argument gives them, one at a time, starting from its checked-in corpus.
# Optional further arguments name the targets to run (default: all). New
# inputs go to build-fuzz/corpus/<target> and each run's log to
# build-fuzz/<target>.log; copy the inputs worth keeping (and every
# reproducer) into fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-180}"
runs="${2:-}"
shift $(($# > 2 ? 2 : $#))
build="$root/build-fuzz"
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_BUILD_FUZZERS=ON -DTARVIK_BUILD_TESTS=OFF -DTARVIK_SANITIZE=address,undefined
cmake --build "$build"

# Options beyond the defaults, per target.
declare -A options=(
    [fuzz_symbol_archive]="-max_len=160000"
    [fuzz_wardpost_profile]="-dict=$root/fuzz/wardpost_profile.dict -max_len=4096"
    [fuzz_session_bytes]="-max_len=256"
    [fuzz_capture_reader]="-max_len=4096"
)
if (($#)); then
    targets=("$@")
else
    targets=()
    for target in "$build"/fuzz/fuzz_*; do
        name="$(basename "$target")"
        case "$name" in *_replay) ;; *) targets+=("$name") ;; esac
    done
fi
for name in "${targets[@]}"; do
    target="$build/fuzz/$name"
    mkdir -p "$build/corpus/$name"
    # -jobs writes its log, fuzz-0.log, into the current directory.
    cd "$build"
    # shellcheck disable=SC2086
    status=0
    "$target" -jobs=1 -workers=1 -max_total_time="$seconds" -print_final_stats=1 ${runs:+-runs=$runs} \
        -artifact_prefix="$build/$name-" ${options[$name]:-} \
        "$build/corpus/$name" "$root/fuzz/corpus/$name" || status=$?
    cp fuzz-0.log "$build/$name.log"
    tail -n 20 "$build/$name.log"
    if ((status)); then echo "$name: stopped with status $status, see $build/$name.log"; fi
done
