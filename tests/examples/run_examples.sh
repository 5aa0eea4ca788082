#!/usr/bin/env bash
# The README's examples, as a technician would paste them, against the
# virtual Wardpost. Fails at the first that does not work.
set -euo pipefail
cli=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"

"$cli" --simulate=examples/profile.json info >/dev/null
"$cli" modify --check examples/settings.mod >/dev/null
"$cli" --simulate=examples/profile.json --password bench001 set-features --key-sensor on >/dev/null
"$cli" --simulate=examples/profile.json modify examples/settings.mod >/dev/null 2>&1
head -c 300 /dev/urandom >"$work/app.bin"
examples/make-bup.sh "$work/app.bin" "$work/app.bup" 2 0x00104000 0x1234 >/dev/null
"$cli" --simulate=examples/profile.json update "$work/app.bup" --boot-password 271828 \
    --magic 4660 >/dev/null 2>&1
"$cli" --simulate readout --dir "$work" --clear --yes >/dev/null 2>&1
"$cli" --simulate --password wardp0st send "PR 260" "SR" >/dev/null
"$cli" --simulate --capture "$work/login.pcapng" info >/dev/null
echo "README examples work."
