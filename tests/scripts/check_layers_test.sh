#!/usr/bin/env bash
# The layer check passes on the project as it is, and fails, naming the file,
# on a copy of it where a core file includes Qt or a front end.
set -euo pipefail
project=$1
check=$project/scripts/check-layers.sh
"$check" "$project" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_refused() {  # FILE LINE WHAT
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -r "$project/src" "$project/cli" "$project/sim" "$project/frontend" "$work/tree/"
    printf '%s\n' "$2" >>"$work/tree/$1"
    if "$check" "$work/tree" 2>"$work/errors" >/dev/null; then
        echo "not refused: $1 with $2" >&2
        exit 1
    fi
    if ! grep -q "$1.*$3" "$work/errors"; then
        echo "refused without saying why for $1:" >&2
        cat "$work/errors" >&2
        exit 1
    fi
}

expect_refused src/engine/sequence_engine.cpp '#include <QTimer>' 'may not include Qt'
expect_refused src/app/tarvik_session.h '#include <QtCore/QObject>' 'may not include Qt'
expect_refused src/device/counters.cpp '#include "window/tarvik_dlg.h"' 'may not depend on window'
expect_refused src/app/tarvik_session.cpp '#include "loop/session_loop.h"' 'may not depend on loop'
expect_refused src/protocol/command_table.cpp '#include "engine/sequence_engine.h"' 'may not depend on engine'
echo "The layer check passes the project and refuses each bad include."
