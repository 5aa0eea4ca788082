#!/usr/bin/env bash
# Installs what building and testing Tarvik needs on Debian 12, or the
# packages named as arguments instead: only those that are missing, asking
# for root rights only then. Everything it prints goes to standard error, so
# that a command's output stays clean.
set -euo pipefail
exec 1>&2
packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev
    # Standalone Asio, header-only: the event loop of programs without Qt.
    libasio-dev
    qt6-base-dev libqt6svg6 fonts-liberation2 libudev-dev umockdev libumockdev-dev
    # The window on a virtual desktop: read over the accessibility bus as a
    # screen reader reads it (Debian's own python3 with pyatspi), and the
    # README's screenshots with the title bars a window manager draws.
    xvfb xauth dbus at-spi2-core python3-pyatspi x11-utils imagemagick openbox
    # The History window's screenshot: service visits weeks apart, each run
    # of the window on a PC clock of its own.
    faketime
    # The device history: SQLite's and PostgreSQL's client libraries, and a
    # PostgreSQL server that the tests start a throwaway cluster of.
    libsqlite3-dev libpq-dev postgresql-15
    # The test of tarvik-cli's completion runs it on bash-completion's helpers.
    bash-completion
    # The Wardpost dissector read with Wireshark's command line on the
    # captures the programs write.
    tshark
)
if [ "$#" -gt 0 ]; then
    packages=("$@")
fi
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# Wireshark's package would ask whether users who are not root may capture
# traffic: no, nothing here captures from the system.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update
# Through env: sudo would not pass the variable on.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
