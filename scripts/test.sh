#!/usr/bin/env bash
# Installs the build dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DTARVIK_SANITIZE=address,undefined
cmake --build build-test
ctest --test-dir build-test --output-on-failure
