#!/usr/bin/env bash
# The window started where no window can open: one line on standard error
# that says why, and exit status 1, never Qt's abort.
set -uo pipefail
tarvik=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
expect() {  # WHAT SAYS -- ENVIRONMENT...
    local what=$1 says=$2
    shift 3
    env -i "$@" "$tarvik" --simulate >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    if [[ $status -ne 1 ]]; then
        echo "$what: exit status $status, not 1" >&2
        failures=$((failures + 1))
    fi
    if [[ $(wc -l <"$work/err") -ne 1 ]] || ! grep -q -- "$says" "$work/err"; then
        echo "$what: standard error is not the one line that says \"$says\":" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    fi
}

expect "an empty environment" "needs a display for its window" --
expect "X chosen, no display" "needs a display for its window" -- QT_QPA_PLATFORM=xcb
# No X server answers on display 65000.
expect "a display that is not there" "the window system did not start" -- DISPLAY=:65000
exit $((failures > 0))
