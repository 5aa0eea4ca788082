#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan and runs each in
# turn for SECONDS (default 180), one at a time, starting from its checked-in
# corpus. New inputs go to build-fuzz/corpus/<target>; copy the ones worth
# keeping (and every reproducer) into fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-180}"
build="$root/build-fuzz"
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_BUILD_FUZZERS=ON -DTARVIK_BUILD_TESTS=OFF -DTARVIK_SANITIZE=address,undefined
cmake --build "$build"

# Options beyond the defaults, per target.
declare -A options=(
    [fuzz_symbol_archive]="-max_len=160000"
    [fuzz_wardpost_profile]="-dict=$root/fuzz/wardpost_profile.dict -max_len=4096"
    [fuzz_session_bytes]="-max_len=256"
)
for target in "$build"/fuzz/fuzz_*; do
    name="$(basename "$target")"
    case "$name" in *_replay) continue ;; esac
    mkdir -p "$build/corpus/$name"
    # -jobs writes its log, fuzz-0.log, into the current directory.
    cd "$build"
    # shellcheck disable=SC2086
    "$target" -jobs=1 -workers=1 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/$name-" ${options[$name]:-} \
        "$build/corpus/$name" "$root/fuzz/corpus/$name"
    tail -n 20 fuzz-0.log
done
