#!/usr/bin/env bash
# Installs what building, testing and running the launcher need on Debian (12 or later).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-liberation fonts-dejavu-core \
  libcurl4-openssl-dev libzip-dev libsodium-dev \
  netpbm \
  arj zip unzip python3 python3-dbf python3-dbfread libdbd-xbase-perl \
  python3-aiosmtpd openssl locales \
  clang libclang-rt-dev xvfb xauth openbox xdotool libxcb1-dev >/dev/null
# A workstation locale with a decimal comma, for the tests that keys and numbers do not follow it.
$SUDO localedef -i pt_BR -c -f UTF-8 pt_BR.UTF-8
