#!/usr/bin/env bash
# Installs the build dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite, then runs the tests
# of the transport and the command line again under ThreadSanitizer, and
# cross-builds for Windows to run the tests of what needs no Qt under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The history's tests run on PostgreSQL too, on a throwaway cluster that
# scripts/with-postgres.sh starts for each run: a server that is missing
# fails them here instead of skipping them.
export TARVIK_REQUIRE_POSTGRES=1
# The Wardpost dissector's test needs tshark: a missing one fails it
# here instead of skipping it.
export TARVIK_REQUIRE_TSHARK=1
scripts/check-layers.sh
cmake -S . -B build-test -G Ninja -DTARVIK_SANITIZE=address,undefined
cmake --build build-test
scripts/with-postgres.sh ctest --test-dir build-test --output-on-failure

# The transport's two threads, the command line that traces from both and the
# event loops the receive thread posts to, once more under ThreadSanitizer;
# the command line's history runs on PostgreSQL too.
cmake -S . -B build-tsan -G Ninja -DTARVIK_SANITIZE=thread
cmake --build build-tsan --target ring_stress_tests transport_tests windows_backend_tests \
    cli_tests terminal_prompt_tests capture_tests loop_table_tests
scripts/with-postgres.sh ctest --test-dir build-tsan -L tsan --output-on-failure

# The .deb, installed and checked as a technician's administrator would.
scripts/check-package.sh

# What needs no Qt, cross-built for Windows and tested under wine.
scripts/test-windows.sh
