#!/usr/bin/env bash
# Installs the build dependencies, builds tarvik-cli and runs it with the given
# arguments (by default it encodes the command "PR 260").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target tarvik-cli
if [ "$#" -eq 0 ]; then set -- encode "PR 260"; fi
exec build/cli/tarvik-cli "$@"
