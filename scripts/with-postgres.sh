#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster of its own: its data
# and its Unix socket in a new temporary folder, no TCP, trust for local
# users. The command finds it through TARVIK_TEST_POSTGRES, a URI for the
# socket. The cluster is stopped and its folder removed however the command
# ends. PostgreSQL refuses to run as root: root runs it as the postgres user,
# anyone else as themselves.
#
#   scripts/with-postgres.sh ctest --test-dir build -R history
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

bindir=$(pg_config --bindir 2>/dev/null || true)
for candidate in "$bindir" /usr/lib/postgresql/*/bin; do
    if [[ -n "$candidate" && -x "$candidate/initdb" ]]; then
        bindir=$candidate
    fi
done
if [[ ! -x "$bindir/initdb" ]]; then
    echo "$0: PostgreSQL's initdb was not found (Debian: postgresql-15)" >&2
    exit 1
fi

as_owner=()
owner=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
    owner=postgres
    as_owner=(runuser -u postgres --)
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-postgres.XXXXXX")
chmod 755 "$folder"
mkdir "$folder/data" "$folder/socket"
chown "$owner" "$folder/data" "$folder/socket"

stop() {
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT

"${as_owner[@]}" "$bindir/initdb" -D "$folder/data" -A trust -U "$owner" >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
touch "$folder/server.log"
chown "$owner" "$folder/server.log"
# The log file keeps the server off this script's output, which a caller
# may be waiting on to close.
"${as_owner[@]}" "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "-k $folder/socket -c listen_addresses=''" start >/dev/null ||
    { cat "$folder/server.log" >&2; exit 1; }

export TARVIK_TEST_POSTGRES="postgresql:///postgres?host=$folder/socket&user=$owner"
"$@"
