#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. With
# CI set (as .ci/run sets it), a compiler warning fails the build. When a
# Qt for Windows can be found (QT_WINDOWS_DIR, or the archive in
# ../shared/windows-qt/), the Windows build is made too and the Wine tests run
# it; otherwise they report themselves skipped, with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)"
cmake --build build
if [ -n "${QT_WINDOWS_DIR:-}" ] || ls ../shared/windows-qt/qt-*-mingw-w64-x86_64.tar.xz >/dev/null 2>&1; then
  bash scripts/build-windows.sh
else
  echo "== no Qt for Windows here: the Windows build is not made and the Wine tests are skipped"
fi
ctest --test-dir build --output-on-failure
