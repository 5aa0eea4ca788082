#!/usr/bin/env bash
# tarvik-cli's bash completion, called as bash calls it on Tab: the words of
# the line split as readline splits them (an "=" is a word of its own), in a
# folder with one file of each kind the commands take.
set -uo pipefail
completion=$1
source /usr/share/bash-completion/bash_completion || {
    echo "bash-completion is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
}
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir profiles
touch device.json image.bup settings.mod notes.txt

# What Tab offers at the end of LINE, one word a line.
offers() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=()
    local word
    for word in $COMP_LINE; do
        while [[ $word == *=* ]]; do
            [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
            COMP_WORDS+=("=")
            word=${word#*=}
        done
        [[ -n $word ]] && COMP_WORDS+=("$word")
    done
    [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarvik_cli tarvik-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}"
}

failures=0
check() {  # LINE WANTED UNWANTED: each a word that must, or must not, be offered
    local line=$1 wanted=$2 unwanted=$3 got word
    got=$(offers "$line")
    for word in $wanted; do
        if ! grep -qx -- "$word" <<<"$got"; then
            echo "'$line<Tab>' does not offer $word; it offers: $(echo $got)" >&2
            failures=$((failures + 1))
        fi
    done
    for word in $unwanted; do
        if grep -qx -- "$word" <<<"$got"; then
            echo "'$line<Tab>' offers $word" >&2
            failures=$((failures + 1))
        fi
    done
}

check "tarvik-cli " "info set-features settings --simulate=" ""
check "tarvik-cli set-features --p" "--pulse-width --password" ""
check "tarvik-cli --simulate set-features --key" "--key-sensor --key-blink-count --key-blink-pause" ""
check "tarvik-cli set-features --key-sensor " "on off" "--pulse-width"
check "tarvik-cli --simulate=" "device.json profiles" "image.bup settings.mod notes.txt info"
check "tarvik-cli --simulate=dev" "device.json" "info"
check "tarvik-cli --simulate " "info set-features" "device.json"
check "tarvik-cli --simulate=device.json readout --" "--dir --clear" "--pulse-width"
check "tarvik-cli update " "image.bup" "settings.mod"
check "tarvik-cli visit --no-c" "--no-clear --no-clock" "--no-login"
check "tarvik-cli visit --template " "device.json profiles" "image.bup notes.txt"
check "tarvik-cli modify " "settings.mod" "image.bup"
check "tarvik-cli history " "devices events import push pull" "info"
check "tarvik-cli history events WP1 --" "--from --to --by --type --csv --json" "--older-than"
check "tarvik-cli history events WP1 --by " "day week month" "--csv"
check "tarvik-cli history import " "notes.txt" "image.bup settings.mod"
check "tarvik-cli history export --" "--csv --out --json" "--by"
check "tarvik-cli history prune --" "--older-than --yes" "--csv"
check "tarvik-cli history devices --" "--due --battery-below --csv --json" "--older-than"
check "tarvik-cli history devices --due " "" "--battery-below devices"
check "tarvik-cli history show WP1 --" "--csv" "--due --battery-below"
check "tarvik-cli settings " "save diff apply" "info device.json"
check "tarvik-cli settings diff " "device.json" "image.bup notes.txt --force"
check "tarvik-cli settings save --" "--force --json" "--no-verify"
check "tarvik-cli settings apply --" "--no-verify --password" "--force"
check "tarvik-cli sn" "snapshot" "settings"
check "tarvik-cli snapshot --" "--events --dir --out --force --include-password --json" "--clear"
check "tarvik-cli snapshot --out " "device.json profiles" "--events"
check "tarvik-cli info --h" "--history --help" ""
check "tarvik-cli --no-" "--no-history" ""
exit $((failures > 0))
