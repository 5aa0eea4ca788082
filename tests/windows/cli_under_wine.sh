#!/usr/bin/env bash
# tarvik-cli.exe end to end under wine, on the virtual Wardpost: the login
# readout as text and as JSON, a readout file equal byte for byte to the one
# the Linux build makes from the same profile, an update, a modification
# file, a profile's faults, the history of a build without one, Ctrl-C
# through the console's control handler, and the program's own version block.
#   cli_under_wine.sh TARVIK_CLI_EXE SOURCE_DIR WINE CONSOLE_CTRL_C_EXE
set -uo pipefail
cli=$1
root=$2
wine=$3
ctrl_c=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
# A path of the build machine as the program takes it: wine's drive Z: is /.
windows_path() {
    printf 'Z:%s' "$1"
}
# Runs the program with these arguments; its output in out and err, without
# the carriage returns of Windows' text mode.
run() {
    "$wine" "$cli" "$@" >out.crlf 2>err.crlf </dev/null
    status=$?
    tr -d '\r' <out.crlf >out
    tr -d '\r' <err.crlf >err
}
expect_status() {  # WHAT STATUS
    if [[ $status -ne $2 ]]; then
        fail "$1: exit status $status, not $2"
        cat err >&2
    fi
}
expect_in() {  # WHAT FILE TEXT
    grep -qF -- "$3" "$2" || fail "$1: $2 does not hold \"$3\""
}

profile=$(windows_path "$root/examples/profile.json")
fixtures=$root/tests/fixtures/windows

run --simulate info
expect_status "info" 0
expect_in "info" out "Serial number          WD004711"

run --simulate --json info
expect_status "--json info" 0
expect_in "--json info" out '"loggedIn": true'
expect_in "--json info" out '"ok": true'

run "--simulate=$profile" info
expect_status "info on the example profile" 0
cmp -s out "$fixtures/profile.info.txt" || fail "info on the example profile differs from Linux's"

mkdir readouts
run "--simulate=$profile" readout --dir readouts
expect_status "readout" 0
files=(readouts/*)
if [[ ${#files[@]} -ne 1 || ! ${files[0]} =~ ^readouts/WD001234_[0-9]{8}_[0-9]{6}\.txt$ ]]; then
    fail "readout: not one file named by serial number and time: ${files[*]}"
else
    # The PC's time on the "Readout Date" line is this run's own.
    sed -E '1s/^(Readout Date\s+)[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/\1{pc time}/' \
        "${files[0]}" >readout.txt
    cmp readout.txt "$fixtures/profile.readout.txt" || fail "readout: the file differs from Linux's"
fi

run --simulate update "$(windows_path "$root/tests/fixtures/replay/update.bup")" \
    --boot-password 271828 --magic 4660
expect_status "update" 0
expect_in "update" out "Update loaded from"

run "--simulate=$profile" modify "$(windows_path "$root/examples/settings.mod")"
expect_status "modify" 0
expect_in "modify" out "4 modifications sent from"

echo '{"faults": [{"on": "VR", "fault": "error-report", "number": 4}]}' >faults.json
run --simulate=faults.json info
expect_status "a profile's fault" 1
expect_in "a profile's fault" err "Invalid checksum"

run history devices
expect_status "history" 2
expect_in "history" err "This build of tarvik-cli has no device history."
run --simulate --history history.sqlite counters
expect_status "--history" 0
expect_in "--history" err "This build of tarvik-cli has no device history: nothing is recorded"
[[ ! -e history.sqlite ]] || fail "--history: a history file was made"

# Ctrl-C during a readout: it winds down as the progress window's Cancel
# does, and the file keeps every event read. Twenty events, and every WA
# answer comes late, so that the readout lasts while Ctrl-C comes.
echo "{\"events\": [$(seq -s, 16384 16384 327680)]," \
    '"faults": [{"on": "WA", "fault": "late", "ms": 500, "repeat": true}]}' >late.json
interrupted_readout=(--simulate=late.json --verbose readout --dir)
expect_readout_interrupted() {  # WHAT FOLDER, after the run
    tr -d '\r' <err.crlf >err
    expect_status "$1" 130
    expect_in "$1" err "Events readout cancelled."
    expect_in "$1" err "is incomplete: it holds"
    files=("$2"/*)
    if [[ ${#files[@]} -ne 1 || $(tail -c 2 "${files[0]}" | od -An -tx1) != " 0d 0a" ]]; then
        fail "$1: not one readout file of whole lines: ${files[*]}"
    fi
}

# As wine delivers a Ctrl-C typed into the terminal it runs in: SIGINT to
# the process calls the console's control handlers.
wait_for() {  # FILE TEXT: as long as the program runs, at most 30 seconds
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        grep -qF -- "$2" "$1" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -qF -- "$2" "$1"
}
mkdir by-signal
"$wine" "$cli" "${interrupted_readout[@]}" by-signal >out.crlf 2>err.crlf </dev/null &
pid=$!
if wait_for err.crlf "Send: WA"; then
    kill -INT "$pid"
fi
wait "$pid"
status=$?
expect_readout_interrupted "SIGINT during a readout" by-signal

# As Windows delivers Ctrl-C pressed on a console, sent by a program on the
# same console. Wine gives programs a console only when they start from a
# terminal: script(1) makes one.
mkdir by-console
script -qec "$(printf '%q ' "$wine" "$ctrl_c" err.crlf "Send: WA" \
    "$(windows_path "$cli") ${interrupted_readout[*]} by-console")" /dev/null \
    >console.txt 2>&1 </dev/null
status=$?
[[ $status -ne 125 ]] || cat console.txt >&2
expect_readout_interrupted "Ctrl-C on the console during a readout" by-console

# The version block of tarvik-cli.exe itself.
names=$(x86_64-w64-mingw32-strings -el "$cli" | grep -A1 -x -e OriginalFilename -e InternalName | grep -vx -- --)
[[ $names == $'InternalName\ntarvik-cli.exe\nOriginalFilename\ntarvik-cli.exe' ]] ||
    fail "version block: $names"

exit $((failures > 0))
