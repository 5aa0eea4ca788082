#!/usr/bin/env bash
# Installs what is missing, builds tarvik-cli and runs it with the given
# arguments (by default the login readout of the built-in virtual Wardpost).
# Building talks on standard error only: standard output is the tool's own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja >&2
cmake --build build --target tarvik-cli >&2
if [ "$#" -eq 0 ]; then set -- --simulate info --json; fi
exec build/cli/tarvik-cli "$@"
