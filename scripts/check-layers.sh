#!/usr/bin/env bash
# Fails when a file includes a project header from a folder that its own folder
# may not depend on, so that the layers keep pointing one way:
#   interfaces <- protocol <- engine <- device, update, modification <- app
#   (the toolkit-free core), then loop (the event loops: Qt Core's, and
#   standalone Asio's for programs without Qt) and window
#   (the Qt window) above it, and the command line at the top; usb and its
#   backends beside the core, knowing only the interfaces and the protocol's
#   frames; capture (USB captures written and read) over usb's interface and
#   the device folder's files that are never overwritten; the
#   virtual device beside usb, replaying captures too; files (reading a file the
#   technician names) beside interfaces; history (the device history on SQLite
#   and libpq, free of Qt) above the core, below the front ends; frontend (what both front ends
#   share: their device options, HID services and the files they read) above
#   usb, the virtual device and the device's data; wireshark (the program that
#   writes the Wireshark dissector from the command table) on the protocol.
# The core folders and the history must also stay free of Qt: they build and
# run without it.
#
# Usage: check-layers.sh [ROOT]   (ROOT defaults to the project's folder)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Folder: the folders its files may include from (its own always allowed).
declare -A allowed=(
    [src/interfaces]=""
    [src/files]=""
    [src/protocol]="interfaces"
    [src/engine]="interfaces protocol"
    [src/device]="interfaces protocol engine files"
    [src/update]="interfaces protocol engine files"
    [src/modification]="interfaces protocol engine files"
    [src/app]="interfaces protocol engine device update modification files"
    [src/usb]="interfaces protocol"
    [src/capture]="interfaces protocol usb device"
    [src/history]="interfaces protocol engine device update modification app files"
    [src/loop]="interfaces protocol engine device update modification app usb"
    [src/window]="interfaces protocol engine device update modification app usb capture loop frontend files history"
    [sim]="interfaces protocol usb capture"
    [frontend]="interfaces protocol engine device usb capture sim files"
    [cli]="interfaces protocol engine device update modification app usb capture loop frontend files history"
    [wireshark]="interfaces protocol"
)
core_folders="src/interfaces src/files src/protocol src/engine src/device src/update src/modification src/app"

status=0
for folder in "${!allowed[@]}"; do
    own=${folder#src/}
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' file; do
        # Only quoted includes of the form "folder/file.h" name project headers.
        while IFS= read -r target; do
            dependency=${target%%/*}
            [ "$target" = "$dependency" ] && continue  # a header beside the file
            [ "$dependency" = "$own" ] && continue
            case " ${allowed[$folder]} " in
            *" $dependency "*) ;;
            *)
                echo "$file includes \"$target\": $own may not depend on $dependency" >&2
                status=1
                ;;
            esac
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done < <(find "$folder" -maxdepth 1 -name '*.h' -print0 -o -maxdepth 1 -name '*.cpp' -print0)
done

# The history, too, builds without Qt: tarvik-cli links it.
for folder in $core_folders src/history; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
        echo "$line: ${folder#src/} may not include Qt" >&2
        status=1
    done < <(grep -nE '^#include <Q[A-Za-z]*(/[A-Za-z]+)?>' -r --include='*.h' --include='*.cpp' "$folder" || true)
done

# The platform backends live in folders of their own under usb.
if [ -d src/usb ]; then
    while IFS= read -r -d '' file; do
        while IFS= read -r target; do
            case "${target%%/*}" in
            usb | interfaces | protocol) ;;
            *)
                if [ "$target" != "${target%%/*}" ]; then
                    echo "$file includes \"$target\": a usb backend may not depend on ${target%%/*}" >&2
                    status=1
                fi
                ;;
            esac
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done < <(find src/usb -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) -print0)
fi

# The session composes the layers; its members are defined beside it only.
if [ -d src ] && grep -rnE --include='*.cpp' '^([A-Za-z].* )?CTarvikSession::' src | grep -v '^src/app/'; then
    echo "CTarvikSession members are defined outside src/app" >&2
    status=1
fi

if [ "$status" -eq 0 ]; then
    echo "Includes point one way; the core and the history are free of Qt; the session is defined in one folder."
fi
exit "$status"
