#!/usr/bin/env bash
# Wireshark's tshark reads a capture that tarvik-cli wrote of a session on the
# virtual Wardpost: every record a USB packet, the device and its endpoints
# known from the descriptors at the start. Skipped (77) without tshark.
# Usage: tshark_reads_capture.sh TARVIK_CLI
set -euo pipefail
cli=$1
if ! command -v tshark >/dev/null; then
    echo "tshark is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
capture=$work/info.pcapng

"$cli" --simulate --capture "$capture" info >/dev/null
tshark -r "$capture" -V >"$work/details" 2>"$work/errors"

fail() {
    echo "FAIL: $1" >&2
    cat "$work/errors" >&2
    exit 1
}
# Debian's tshark warns when run as root; anything else is a complaint.
if grep -qv '^Running as user' "$work/errors"; then
    fail "tshark complained"
fi
for shown in 'idVendor: .*(0x1209)' 'idProduct: .*(0x0002)' 'bInterfaceClass: HID (0x03)' \
    'bEndpointAddress: 0x81  IN  Endpoint:1' 'bEndpointAddress: 0x01  OUT  Endpoint:1' \
    'URB transfer type: URB_INTERRUPT (0x01)'; do
    grep -q "$shown" "$work/details" || fail "tshark does not show \"$shown\""
done
if grep -qi 'malformed' "$work/details"; then
    fail "tshark finds malformed packets"
fi
# Each report a submit and a complete: an even number of packets, none of
# them other than USB.
packets=$(tshark -r "$capture" -T fields -e frame.protocols 2>/dev/null)
[ "$(grep -cv '^usb' <<<"$packets")" -eq 0 ] || fail "packets that are not USB"
[ $(($(wc -l <<<"$packets") % 2)) -eq 0 ] || fail "an odd number of packets"
echo "tshark reads the capture: $(wc -l <<<"$packets") packets"
