#!/usr/bin/env bash
# Draws resources/windows/tarvik.ico after resources/tarvik.svg, shape for
# shape, with ImageMagick's own drawing (Debian's ImageMagick reads no SVG),
# in the sizes Windows asks for. Run by hand when the icon changes; the
# result is kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
magick=$(command -v convert-im6.q16 || command -v convert)
"$magick" -size 256x256 xc:none \
    -draw "scale 4,4 fill #6b7280 roundrectangle 22,2 42,12 2,2" \
    -draw "scale 4,4 fill #e5e7eb rectangle 26,5 30,9" \
    -draw "scale 4,4 fill #e5e7eb rectangle 34,5 38,9" \
    -draw "scale 4,4 fill #1f4e79 roundrectangle 8,12 56,60 8,8" \
    -draw "scale 4,4 fill #d9f99d roundrectangle 14,18 50,36 3,3" \
    -draw "scale 4,4 fill #f59e0b circle 22,48 27,48" \
    -draw "scale 4,4 fill #10b981 circle 42,48 47,48" \
    -font Liberation-Sans-Bold -pointsize 52 -fill "#1a2e05" \
    -gravity North -annotate +0+80 0042 \
    -depth 8 -define icon:auto-resize=256,48,32,16 resources/windows/tarvik.ico
