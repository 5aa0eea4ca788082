#!/usr/bin/env bash
# Installs the build dependencies, builds tarvik-cli and runs it with the given
# arguments (by default the login readout of the built-in virtual Wardpost).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target tarvik-cli
if [ "$#" -eq 0 ]; then set -- --simulate info --json; fi
exec build/cli/tarvik-cli "$@"
