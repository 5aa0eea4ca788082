#!/usr/bin/env bash
# Wraps a raw application image into an update image file (.bup) that
# `tarvik-cli update` loads: a 24-byte header, all numbers little-endian
# (hardware version, 4 unused bytes, start address, image size, magic number,
# 16-bit checksum = low 16 bits of the sum of the image bytes, 2 unused
# bytes), then the image. Numbers are decimal or 0x hexadecimal: HARDWARE
# 0 to 255 (the boot loader reports one byte), START 0 to 0xffffffff, MAGIC
# 0 to 2147483647 (what `tarvik-cli update --magic` takes).
#
#   examples/make-bup.sh IMAGE.bin OUT.bup HARDWARE START MAGIC
#   examples/make-bup.sh app.bin app.bup 2 0x00104000 0x1234
set -euo pipefail
if [ "$#" -ne 5 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi

# Checks that the text is a number from 0 to max, decimal or 0x hexadecimal,
# and sets the variable `name` to its value. Nothing else reaches shell
# arithmetic, which would run commands hidden in the text.
number() {
    local name=$1 text=$2 max=$3 digits base width
    if [[ $text =~ ^0[xX]([0-9a-fA-F]+)$ ]]; then
        digits=${BASH_REMATCH[1]} base=16 width=8
    elif [[ $text =~ ^[0-9]+$ ]]; then
        digits=$text base=10 width=10
    else
        digits="" base=0 width=0
    fi
    # Leading zeros say nothing (and would make 010 octal).
    while [ "${#digits}" -gt 1 ] && [ "${digits:0:1}" = 0 ]; do
        digits=${digits:1}
    done
    if [ "$base" -eq 0 ] || [ "${#digits}" -gt "$width" ] || (("$base#$digits" > max)); then
        echo "make-bup: $name must be a number from 0 to $max, decimal or 0x hexadecimal," \
            "not '$text'" >&2
        exit 2
    fi
    printf -v "$name" '%d' "$(("$base#$digits"))"
}

image=$1 out=$2
number HARDWARE "$3" 255
number START "$4" 4294967295
number MAGIC "$5" 2147483647
hardware=$HARDWARE start=$START magic=$MAGIC
size=$(stat -c %s "$image")
if [ "$size" -eq 0 ]; then
    echo "make-bup: $image is empty" >&2
    exit 1
fi
if [ "$size" -gt 4294967295 ]; then
    echo "make-bup: $image is larger than the 4294967295 bytes an update image can hold" >&2
    exit 1
fi
checksum=$(od -An -v -tu1 "$image" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s % 65536 }')

# The bytes of a number, least significant first, as printf escapes.
le() {
    local value=$1 width=$2 bytes="" i
    for ((i = 0; i < width; i++)); do
        bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 0xff)))
    done
    printf '%s' "$bytes"
}

{
    printf "$(le "$hardware" 4)$(le 0 4)$(le "$start" 4)$(le "$size" 4)$(le "$magic" 4)"
    printf "$(le "$checksum" 2)$(le 0 2)"
    cat "$image"
} >"$out"
echo "$out: $size image bytes for hardware $hardware at $(printf '0x%08x' "$start"), checksum $(printf '0x%04x' "$checksum")"
