#!/usr/bin/env bash
# Runs a command on a desktop of its own, as a user's session would give it:
# a virtual X display (Xvfb), a private D-Bus session with the accessibility
# bus that screen readers use, and with --window-manager a window manager that
# draws the windows' title bars. The command finds the display in DISPLAY;
# everything started here ends with it, and its exit status is returned.
#
#   scripts/virtual-desktop.sh [--window-manager] COMMAND [ARGUMENT...]
set -euo pipefail

if [ -z "${TARVIK_DESKTOP_BUS:-}" ]; then
    # A private session bus, ended by dbus-run-session when the command ends.
    exec dbus-run-session -- env TARVIK_DESKTOP_BUS=1 "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
unset TARVIK_DESKTOP_BUS

windowManager=false
if [ "${1:-}" = "--window-manager" ]; then
    windowManager=true
    shift
fi

pids=()
work=$(mktemp -d)
running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }
stop() {
    # Asked first; a program that does not listen yet (openbox just started)
    # is killed after two seconds.
    kill "$1" 2>/dev/null || true
    for _ in $(seq 40); do
        running "$1" || break
        sleep 0.05
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
shell=$BASHPID
cleanup() {
    # Only this shell's own exit: a child shell killed before it runs its
    # program would run the trap too.
    [ "$BASHPID" = "$shell" ] || return 0
    # The last started first: the clients before the display they draw on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[i]}"
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A screen large enough for the window at 200 %. Xvfb picks a free display
# number and writes it once it takes connections. Without -noreset it resets
# whenever its last client leaves (the accessibility bus launcher connects
# only for a moment), and a program connecting just then is refused.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 2560x1600x24 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The accessibility bus and its registry; applications find them through the
# session bus, so AT_SPI_BUS_ADDRESS stays unset (Qt 6.4 would not register).
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
        grep -q 'boolean true' && break
    sleep 0.05
done
/usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
pids+=($!)

if $windowManager; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    # Windows mapped before it manages the screen would have no title bars.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi

"$@"
