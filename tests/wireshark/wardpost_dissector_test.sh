#!/usr/bin/env bash
# The Wardpost dissector in tshark. On captures tarvik-cli writes of the
# virtual Wardpost, the frames of a readout and an update (each with its
# login) come out named as the session traced them, in the order it sent and
# received them, every check byte valid; a device on another vendor ID is
# found by the heuristic; an answer sent with a wrong check byte is flagged,
# and only that one. On a capture made by hand, reports are scanned as the
# receive parser reads them.
#
# Usage: wardpost_dissector_test.sh TARVIK_CLI WARDPOST_LUA
# Exits 77 (skipped) where tshark is not installed, unless
# TARVIK_REQUIRE_TSHARK is set.
set -uo pipefail
cli=$1
dissector=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if ! command -v tshark >/dev/null; then
    if [ -n "${TARVIK_REQUIRE_TSHARK:-}" ]; then
        echo "tshark is not installed (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
    echo "tshark is not installed: skipped" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# Neither tshark nor the tool reads or writes the settings of whoever runs this.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
# Kept in a file: a failure inside $(...) counts too.
fail() {
    echo "FAIL: $*" | tee -a "$work/failures" >&2
}

# The fields of each packet FILTER matches, one line per packet, values of a
# field that occurs more than once separated by commas.
fields() {  # CAPTURE FILTER FIELD...
    local capture=$1 filter=$2
    shift 2
    local arguments=()
    for field in "$@"; do
        arguments+=(-e "$field")
    done
    if ! tshark -X "lua_script:$dissector" -r "$capture" -Y "$filter" -T fields \
        "${arguments[@]}" 2>"$work/tshark.err"; then
        fail "tshark on $capture: $(cat "$work/tshark.err")"
    fi
    # A script that does not load is only a message to tshark.
    if grep -qi 'lua' "$work/tshark.err"; then
        fail "tshark on $capture: $(cat "$work/tshark.err")"
    fi
}

# One line per frame of the capture, in order: its direction, command name
# and whether its check byte is valid (1), as "Request SR 1".
frames() {  # CAPTURE
    fields "$1" wardpost wardpost.direction wardpost.command wardpost.check.valid |
        awk -F'\t' '{ n = split($2, name, ","); split($3, valid, ",")
                      for (i = 1; i <= n; i++) print $1, name[i], valid[i] }'
}

# Runs tarvik-cli with a capture and its traces, and checks that the
# dissector names the frames it traced, in order, and finds every check byte
# valid.
check_session() {  # NAME TARVIK-CLI-ARGUMENTS...
    local name=$1
    shift
    "$cli" --no-history --capture "$name.pcapng" -v "$@" >"$name.out" 2>"$name.trace" ||
        fail "$name: tarvik-cli $* ended with status $?: $(tail -n 3 "$name.trace")"
    sed -n 's/^Send: \([^ ]*\).*/\1/p' "$name.trace" >"$name.sent"
    sed -n 's/^Receive: \([^ ]*\).*/\1/p' "$name.trace" >"$name.received"
    [ -s "$name.sent" ] || fail "$name: the trace names no request"
    frames "$name.pcapng" >"$name.frames"
    awk '$1 == "Request" { print $2 }' "$name.frames" >"$name.requests"
    awk '$1 == "Answer" { print $2 }' "$name.frames" >"$name.answers"
    diff -u "$name.sent" "$name.requests" >&2 ||
        fail "$name: the requests in the capture are not those the session sent"
    diff -u "$name.received" "$name.answers" >&2 ||
        fail "$name: the answers in the capture are not those the session received"
    ! awk '$3 != "1"' "$name.frames" | grep . >&2 ||
        fail "$name: check bytes found invalid (above)"
}

head -c 300 /dev/urandom >app.bin
"$root/examples/make-bup.sh" app.bin app.bup 2 0x00104000 0x1234 >/dev/null ||
    fail "no update image"
mkdir readouts
# The readout and the update each begin with a login.
check_session readout --simulate readout --dir readouts
check_session update --simulate="$root/examples/profile.json" update app.bup \
    --boot-password 271828 --magic 4660
# Another vendor ID: the capture's descriptors name it, so only the heuristic
# on interrupt transfers can find the device's frames.
check_session other-vendor --simulate --vendor-id 0x1234 info

# The device answers VR with a wrong check byte: the session waits in vain,
# and the capture shows that answer, and no other, flagged.
printf '{"faults": [{"on": "VR", "fault": "bad-check"}]}\n' >bad-check.json
"$cli" --no-history --capture bad-check.pcapng --simulate=bad-check.json info >/dev/null 2>&1
flagged=$(frames bad-check.pcapng | awk '$3 != "1"')
[ "$flagged" = "Answer VR 0" ] || fail "bad check: flagged '$flagged', not the answer VR"
expert=$(fields bad-check.pcapng 'wardpost.check.bad' wardpost.command)
[ "$expert" = "VR" ] || fail "bad check: expert info on '$expert', not on VR"

# Reports laid out by hand: command names, check bytes, continued frames and
# the bytes outside a frame, per report.
python3 "$here/make_report_capture.py" reports.pcapng || fail "no capture made by hand"
got=$(fields reports.pcapng wardpost wardpost.command wardpost.check.valid wardpost.continued \
    wardpost.outside _ws.col.Info)
padding() { printf '%0*d' $(($1 * 2)) 0; }
expected=$(
    printf 'SR,TR\t1,1\t\t%s\tAnswer SR, TR\n' "$(padding 43)"
    printf 'RO,RF\t1\t1\t0500\tAnswer RO, RF\n'
    printf '\t\t\t09090909090903bd%s\tAnswer (no frame)\n' "$(padding 56)"
    printf 'SR\t1\t\t012500010112000400,%s\tAnswer SR\n' "$(padding 50)"
    printf 'VR\t0\t\t%s\tAnswer VR\n' "$(padding 55)"
)
[ "$got" = "$expected" ] || fail "reports made by hand:
$got
expected:
$expected"

if [ -s "$work/failures" ]; then
    exit 1
fi
echo "tshark reads the captures with the Wardpost dissector as the session sent them."
