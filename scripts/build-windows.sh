#!/usr/bin/env bash
# Cross-builds the panel for 64-bit Windows on Debian 12 with MinGW-w64
# (g++-mingw-w64-x86-64-posix), against a Qt 6 built for x86_64-w64-mingw32:
# the one QT_WINDOWS_DIR names, or else the archive in ../shared/windows-qt/
# beside this tree, unpacked once into build-windows/qt/. Makes, in
# build-windows/:
#   kelvoria-shutter-display/                   a folder that runs on its own
#   kelvoria-shutter-display-<version>-win64.zip  the same files, zipped
#   kelvoria-shutter-display-<version>-win64.exe  the installer (NSIS)
# With --folder, only the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
only_folder=no
[ "${1:-}" = --folder ] && only_folder=yes

# The Qt for MinGW: the folder that holds lib/cmake/Qt6/qt.toolchain.cmake.
find_windows_qt() {
  local archive
  if [ -n "${QT_WINDOWS_DIR:-}" ]; then
    [ -f "$QT_WINDOWS_DIR/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
      echo "QT_WINDOWS_DIR=$QT_WINDOWS_DIR holds no lib/cmake/Qt6/qt.toolchain.cmake:" \
        "it must name a Qt 6 built for x86_64-w64-mingw32" >&2
      return 1
    }
    echo "$QT_WINDOWS_DIR"
    return 0
  fi
  archive=$(ls "$root"/../shared/windows-qt/qt-*-mingw-w64-x86_64.tar.xz 2>/dev/null | tail -n1) || true
  if [ -z "$archive" ]; then
    cat >&2 <<MSG
No Qt for Windows was found. Either
  - set QT_WINDOWS_DIR to a Qt 6.4 or later (Core, Gui, Widgets, SerialPort) built for
    x86_64-w64-mingw32 with Debian's g++-mingw-w64-x86-64-posix, or
  - put its archive, qt-<version>-mingw-w64-x86_64.tar.xz, in $(realpath -m "$root/../shared/windows-qt")/
    (build-qt-mingw.sh beside it makes one in about an hour).
MSG
    return 1
  fi
  local name
  name=$(basename "$archive" .tar.xz)
  if [ ! -f "$out/qt/$name/lib/cmake/Qt6/qt.toolchain.cmake" ] || [ "$archive" -nt "$out/qt/$name" ]; then
    echo "== unpacking $(basename "$archive") into build-windows/qt/" >&2
    rm -rf "$out/qt/$name"
    mkdir -p "$out/qt"
    tar -xJf "$archive" -C "$out/qt"
    touch "$out/qt/$name"
  fi
  echo "$out/qt/$name"
}

bash scripts/install-deps.sh
qt=$(find_windows_qt) || exit 2
echo "== Qt for Windows: $qt"
cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DQT_HOST_PATH=/usr >/dev/null
cmake --build "$out/cmake" -j2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=\([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$out/cmake/CMakeCache.txt")
folder=$out/kelvoria-shutter-display
rm -rf "$folder"
cmake --install "$out/cmake" --strip --prefix "$folder" >/dev/null

# Every library a file of the folder imports is either beside it or one of
# Windows' own (Qt's and MinGW's names start with Qt6 or lib).
missing=0
while IFS= read -r file; do
  while IFS= read -r dll; do
    if ! ls "$folder" | grep -qixF "$dll" && grep -qiE '^(qt6|lib)' <<<"$dll"; then
      echo "${file#"$folder"/} imports $dll, which is not in the folder" >&2
      missing=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p')
done < <(find "$folder" -iname '*.exe' -o -iname '*.dll')
[ "$missing" = 0 ] || { echo "the folder does not run on its own" >&2; exit 1; }
echo "== folder: build-windows/kelvoria-shutter-display ($(du -sb "$folder" | cut -f1) bytes)"
[ "$only_folder" = yes ] && exit 0

(cd "$out/cmake" && cpack -G "ZIP;NSIS" >/dev/null)
for ext in zip exe; do
  file=kelvoria-shutter-display-$version-win64.$ext
  mv -f "$out/cmake/$file" "$out/$file"
  echo "== $file ($(stat -c %s "$out/$file") bytes)"
done
