#!/usr/bin/env bash
# Records a replay fixture: runs a tarvik-cli command on a device (the real
# one, or the virtual Wardpost with --simulate) with --capture, and keeps the
# capture, the command and its --json output under tests/fixtures/replay,
# where the replay_fixtures tests replay it in every CI run.
#
#   scripts/record-replay-fixture.sh NAME [DEVICE OPTIONS...] -- COMMAND [ARGUMENTS...]
#
# In the command, {dir} stands for a scratch folder (readout --dir {dir}) and
# {fixtures} for the fixtures' folder (an update image kept there). The PC's
# time in a readout file's name and on its "Readout Date" line is kept as
# {pc time}, the scratch folder as {dir}: a replay cannot repeat them.
# TARVIK_CLI names the program (default: build/cli/tarvik-cli).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${TARVIK_CLI:-$root/build/cli/tarvik-cli}
usage() {
    sed -n '7p' "$0" | sed 's/^#  *//' >&2
    exit 2
}
[ $# -ge 3 ] || usage
name=$1
shift
case $name in
*[!A-Za-z0-9_-]* | -*) echo "NAME takes letters, digits, - and _ only: $name" >&2; exit 2 ;;
esac
device=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    device+=("$1")
    shift
done
[ $# -ge 2 ] || usage
shift
command=("$@")

folder=$root/tests/fixtures/replay
base=$folder/$name
for file in "$base".{pcapng,args,json,readout.txt}; do
    if [ -e "$file" ]; then
        echo "$file exists: remove the fixture $name first" >&2
        exit 2
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=()
for word in "${command[@]}"; do
    word=${word//\{dir\}/$work}
    args+=("${word//\{fixtures\}/$folder}")
done

status=0
"$cli" "${device[@]}" --capture "$base.pcapng" --no-history --json "${args[@]}" \
    >"$work/output.json" || status=$?
printf '%s\n' "${command[@]}" >"$base.args"
sed -e "s#\"$work/#\"{dir}/#" -e 's/_[0-9]\{8\}_[0-9]\{6\}\.txt"/_{pc time}.txt"/' \
    "$work/output.json" >"$base.json"
for readout in "$work"/*.txt; do
    [ -e "$readout" ] || continue
    sed 's/^\(Readout Date[[:space:]]*\)[0-9-]\{10\} [0-9:]\{8\}/\1{pc time}/' \
        "$readout" >"$base.readout.txt"
done
echo "Recorded $name: exit status $status; check $base.json before you commit it." >&2
