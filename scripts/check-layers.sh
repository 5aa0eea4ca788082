#!/usr/bin/env bash
# Fails when a file includes a project header from a folder that its own folder
# may not depend on, so that the layers keep pointing one way:
#   interfaces <- protocol <- engine <- device, update, modification, dialogs
#   <- app <- loop (the runtime on Qt's event loop) <- front ends; usb and
#   its backends beside, knowing only the interfaces and the protocol's
#   frames; the virtual device beside usb; files (reading a file the
#   technician names) beside interfaces.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder: the folders its files may include from (its own always allowed).
# The window's files live beside the core files of their folder and may use
# resources (dialog templates and the widgets built from them), and the main
# window owns the runtime in loop; the progress windows show the update's text
# progress bar.
declare -A allowed=(
    [src/interfaces]=""
    [src/files]=""
    [src/protocol]="interfaces"
    [src/engine]="interfaces protocol"
    [src/resources]="interfaces"
    [src/device]="interfaces protocol engine resources"
    [src/update]="interfaces protocol engine resources files"
    [src/modification]="interfaces protocol engine resources files"
    [src/dialogs]="interfaces protocol engine resources update"
    [src/app]="interfaces protocol engine device update modification dialogs resources usb frontend files loop"
    [src/loop]="interfaces usb app"
    [src/usb]="interfaces protocol"
    [sim]="interfaces protocol usb"
    [frontend]="interfaces protocol usb sim files"
)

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
# The platform backends live in folders of their own under usb.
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

# The session composes the layers; its members are defined beside it only.
if grep -rnE --include='*.cpp' '^([A-Za-z].* )?CTarvikSession::' src | grep -v '^src/app/'; then
    echo "CTarvikSession members are defined outside src/app" >&2
    status=1
fi

if [ "$status" -eq 0 ]; then
    echo "Includes point one way; the session is defined in one folder."
fi
exit "$status"
