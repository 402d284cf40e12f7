#!/usr/bin/env bash
# Installs the Debian packages Linkwright needs to build and test (Qt 6 Widgets for the window,
# its offscreen platform for the window tests, Xvfb and xdotool to try the real window). Asks apt only for what is
# missing, so a machine that has everything is left alone.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev
  nlohmann-json3-dev libcli11-dev libsodium-dev
  liblnk-utils
  iproute2
  qt6-base-dev libqt6gui6 fonts-dejavu-core
  # The window tests open the results' Excel export with a real reader.
  python3 python3-openpyxl
  xvfb xauth xdotool
  clang libclang-rt-14-dev
  # The SMB backend (libsmbclient) and the Samba machines its tests run against.
  libsmbclient-dev samba smbclient
  # The packages: dpkg-shlibdeps finds the Debian package's dependencies (it needs file).
  dpkg-dev file
  # The live update's tests go through an authenticating proxy.
  tinyproxy-bin
  # The Windows build: MinGW-w64 (posix threads, for std::thread), GoogleTest's source, and Wine
  # to run the programs and tests.
  g++-mingw-w64-x86-64-posix googletest wine wine64
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
