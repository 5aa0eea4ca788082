#!/usr/bin/env bash
# Installs what is missing, builds the tools and opens the window on the
# built-in virtual Wardpost. With arguments, runs tarvik-cli with them instead.
# Without a display it falls back to the command line's login readout.
# Building talks on standard error only: standard output is the tools' own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja >&2
cmake --build build --target tarvik tarvik-cli >&2
if [ "$#" -gt 0 ]; then
    exec build/cli/tarvik-cli "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: showing the virtual Wardpost's login readout on the command line instead." >&2
    exec build/cli/tarvik-cli --simulate info
fi
exec build/src/tarvik --simulate
