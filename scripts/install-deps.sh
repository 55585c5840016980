#!/usr/bin/env bash
# Installs the Debian packages the panel and its tests need.
set -euo pipefail
packages=(qt6-base-dev qt6-base-private-dev qt6-serialport-dev libsndfile1-dev libpulse-dev
          libgtest-dev cmake ninja-build g++ fonts-liberation2 xvfb openbox xdotool x11-utils
          x11-xserver-utils imagemagick pulseaudio pulseaudio-utils sox pipewire-bin pipewire-pulse
          libxcb1-dev libxcb-xkb-dev libxdamage-dev scdoc lintian desktop-file-utils appstream
          dbus at-spi2-core python3-pyatspi libwayland-dev qt6-wayland weston clang-format
          # The static analysis (scripts/check-static.sh) and the fuzz targets (scripts/fuzz.sh).
          clang-tidy cppcheck clang-14 libfuzzer-14-dev
          # The Windows build (scripts/build-windows.sh) and its tests under Wine.
          g++-mingw-w64-x86-64-posix qt6-base-dev-tools nsis wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
