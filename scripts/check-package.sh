#!/usr/bin/env bash
# Builds the two .deb packages, installs the command line alone and then the
# window as an administrator would, checks what they installed with the
# distribution's own tools, and removes them again.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
scripts/install-deps.sh
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    lintian desktop-file-utils appstream man-db >&2

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BUILD_TESTS=OFF
cmake --build build-package
rm -f build-package/tarvik*.deb
(cd build-package && cpack -G DEB)
cli_package=$(ls build-package/tarvik-cli_*.deb)
window_package=$(ls build-package/tarvik_*.deb)

# The command line alone first, as a bench without a desktop installs it:
# nothing it needs, however far down, may be Qt.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "./$cli_package"
/usr/bin/tarvik-cli --simulate info
qt_needed=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances tarvik-cli | grep -v '^ ' | grep -i 'qt' || true)
if [ -n "$qt_needed" ]; then
    echo "tarvik-cli pulls in Qt: $qt_needed" >&2
    exit 1
fi
if ldd /usr/bin/tarvik-cli | grep -i 'qt'; then
    echo "tarvik-cli loads a Qt library" >&2
    exit 1
fi
man -w tarvik-cli

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "./$window_package"
# The window's dialog units are measured on Liberation Sans, which nothing
# else would pull in.
dpkg-query -W -f='${Depends}\n' tarvik | grep -q 'fonts-liberation2' ||
    { echo "the package does not depend on fonts-liberation2" >&2; exit 1; }
tarvik-cli --version
man -w tarvik
# The Wireshark dissector the man page names loads into tshark (-G goes first).
tshark -G protocols -X lua_script:/usr/share/tarvik/wireshark/wardpost.lua 2>/dev/null |
    grep '^Wardpost protocol' >/dev/null || { echo "tshark does not load the Wardpost dissector" >&2; exit 1; }
desktop-file-validate /usr/share/applications/tarvik.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.tarvik.tarvik.metainfo.xml
# initial-upload-closes-no-bugs: the package is not uploaded to Debian, so no
# bug of Debian's asks for it.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$cli_package" "$window_package"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y tarvik tarvik-cli
if [ -e /usr/bin/tarvik ] || [ -e /usr/bin/tarvik-cli ] ||
    [ -e /usr/lib/udev/rules.d/70-wardpost.rules ] || [ -e /usr/share/tarvik ]; then
    echo "the packages left files behind after their removal" >&2
    exit 1
fi
echo "The packages install, work and go again."
