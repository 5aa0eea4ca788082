#!/usr/bin/env bash
# examples/make-bup.sh: the header it writes, and arguments it refuses before
# any of them reaches shell arithmetic.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

printf '\x01\x02\xff' >app.bin  # checksum 0x0102

# HARDWARE START MAGIC, then the header's first 24 bytes as hex.
while read -r hardware start magic header; do
    rm -f app.bup
    if ! "$root/examples/make-bup.sh" app.bin app.bup "$hardware" "$start" "$magic" >/dev/null; then
        fail "refused $hardware $start $magic"
        continue
    fi
    got=$(od -An -v -tx1 -N24 app.bup | tr -d ' \n')
    [ "$got" = "$header" ] || fail "$hardware $start $magic: header $got, not $header"
done <<'CASES'
2 0x00104000 0x1234 020000000000000000401000030000003412000002010000
0 0 0 000000000000000000000000030000000000000002010000
255 0xFFFFFFFF 2147483647 ff00000000000000ffffffff03000000ffffff7f02010000
010 0x0000000000000001 00042 0a0000000000000001000000030000002a00000002010000
CASES

# Each refused with a usage error naming the argument; no file is written and
# nothing in the argument is run.
while read -r hardware start magic; do
    rm -f app.bup ran
    err=$("$root/examples/make-bup.sh" app.bin app.bup "$hardware" "$start" "$magic" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "$hardware $start $magic: exit $status, not 2"
    [[ $err == *"must be a number from 0 to"* ]] || fail "$hardware $start $magic: said '$err'"
    [ ! -e app.bup ] || fail "$hardware $start $magic: wrote app.bup"
    [ ! -e ran ] || fail "$hardware $start $magic: ran a command from an argument"
done <<'CASES'
SECONDS[$(touch${IFS}ran)] 0 0
2 a[$(touch${IFS}ran)] 0
2 0 x[$(touch${IFS}ran)]
256 0 0
2 0x100000000 0
2 4294967296 0
2 0 2147483648
2 0 0x80000000
2 -1 0
2 0x 0
2 1e3 0
2 99999999999999999999999 0
2 0 1+1
CASES

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "make-bup.sh checks pass."
