#!/usr/bin/env bash
# Installs what building and testing Tarvik needs on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    libgtest-dev libgmock-dev nlohmann-json3-dev \
    qt6-base-dev libqt6svg6 fonts-liberation2 libudev-dev umockdev libumockdev-dev
