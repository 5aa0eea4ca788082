#!/usr/bin/env bash
# Builds the .deb, installs it as an administrator would, checks what it
# installed with the distribution's own tools, and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
scripts/install-deps.sh
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    lintian desktop-file-utils appstream man-db >&2

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BUILD_TESTS=OFF
cmake --build build-package
rm -f build-package/tarvik_*.deb
(cd build-package && cpack -G DEB)
package=$(ls build-package/tarvik_*.deb)

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "./$package"
/usr/bin/tarvik-cli --simulate info
# The window's dialog units are measured on Liberation Sans, which nothing
# else would pull in.
dpkg-query -W -f='${Depends}\n' tarvik | grep -q 'fonts-liberation2' ||
    { echo "the package does not depend on fonts-liberation2" >&2; exit 1; }
tarvik-cli --version
man -w tarvik-cli
man -w tarvik
# The Wireshark dissector the man page names loads into tshark (-G goes first).
tshark -G protocols -X lua_script:/usr/share/tarvik/wireshark/wardpost.lua 2>/dev/null |
    grep '^Wardpost protocol' >/dev/null || { echo "tshark does not load the Wardpost dissector" >&2; exit 1; }
desktop-file-validate /usr/share/applications/tarvik.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.tarvik.tarvik.metainfo.xml
# initial-upload-closes-no-bugs: the package is not uploaded to Debian, so no
# bug of Debian's asks for it.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$package"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y tarvik
if [ -e /usr/bin/tarvik-cli ] || [ -e /usr/lib/udev/rules.d/70-wardpost.rules ] ||
    [ -e /usr/share/tarvik ]; then
    echo "tarvik left files behind after its removal" >&2
    exit 1
fi
echo "The package installs, works and goes again."
