#!/usr/bin/env bash
# Cross-builds for 64-bit Windows what needs no Qt (the core, the transport,
# the virtual Wardpost, the Windows HID backend, the event loop on Asio, the
# front ends' options and platform choice, tarvik-cli.exe, the tests and the
# programs' resources) with mingw-w64, and runs the tests under wine: the
# backend's logic against a fake of the Win32 calls, the real calls against
# wine's own HID class, device set-up and device notice services, and
# tarvik-cli.exe end to end on the virtual Wardpost.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${TARVIK_WINDOWS_BUILD:-build-windows}")
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

scripts/install-deps.sh cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    wine wine64 googletest nlohmann-json3-dev libcli11-dev libasio-dev

# GoogleTest from Debian's source package, built with the cross compiler.
gtest=$build/googletest-install
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest"
    cmake --build "$build/googletest"
    cmake --install "$build/googletest"
fi

# No SQLite or libpq for mingw here: tarvik-cli.exe is built without the
# device history.
cmake -S . -B "$build/tarvik" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTARVIK_BUILD_QT=OFF -DGTest_DIR="$gtest/lib/cmake/GTest"
cmake --build "$build/tarvik"

# A wine of its own for this run: its own prefix, no display, no offer to
# install Mono or Gecko, and a server started here and stopped here, so that
# none lingers after the run.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
    wineserver -k || true
    wineserver -w || true
}
trap stop_wine EXIT
# The server and the services wineboot starts outlive the commands that start
# them: they must not hold on to this script's output, or whoever reads it
# waits for them.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >>"$build/wine.log" 2>&1
wineboot -i </dev/null >>"$build/wine.log" 2>&1
# Each suite is one test here. Wine now and then fails to start a process,
# or stalls in its own device services: a suite gets a second run, and a
# suite that fails twice fails the run.
ctest --test-dir "$build/tarvik" --output-on-failure -j2 --timeout 300 --repeat until-pass:2
