#!/usr/bin/env bash
# Wraps a raw application image into an update image file (.bup) that
# `tarvik-cli update` loads: a 24-byte header, all numbers little-endian
# (hardware version, 4 unused bytes, start address, image size, magic number,
# 16-bit checksum = low 16 bits of the sum of the image bytes, 2 unused
# bytes), then the image.
#
#   examples/make-bup.sh IMAGE.bin OUT.bup HARDWARE START MAGIC
#   examples/make-bup.sh app.bin app.bup 2 0x00104000 0x1234
set -euo pipefail
if [ "$#" -ne 5 ]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
image=$1 out=$2 hardware=$(($3)) start=$(($4)) magic=$(($5))
size=$(stat -c %s "$image")
if [ "$size" -eq 0 ]; then
    echo "make-bup: $image is empty" >&2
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
