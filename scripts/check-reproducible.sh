#!/usr/bin/env bash
# Builds the Debian package (or, with --windows, the Windows zip and
# installer) twice from one commit, in two folders of different names and at
# different times, and fails unless the two are the same byte for byte. What makes them so: SOURCE_DATE_EPOCH from the commit
# (the package's file times, the resources' times), the build folders mapped
# out of the binaries (-ffile-prefix-map), the source files' times fixed to
# the commit's, and a fixed umask and locale. When they differ, diffoscope
# (if installed) shows where, else the differing members are listed.
#
#   scripts/check-reproducible.sh            HEAD, with uncommitted changes to
#                                            tracked files (git stash create)
#   scripts/check-reproducible.sh COMMIT     that commit
#   scripts/check-reproducible.sh --windows [COMMIT]
#                                            the zip and the installer, made by
#                                            scripts/build-windows.sh; the
#                                            linker leaves out its time stamp
# The two packages are left in build-repro/ as a.* and b.*.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
windows=no
if [ "${1:-}" = --windows ]; then
  windows=yes
  shift
fi
rev=${1:-$(git stash create)}
rev=${rev:-HEAD}
commit=$(git rev-parse --verify "$rev^{commit}")
export SOURCE_DATE_EPOCH
# The time of the last commit (the one uncommitted changes sit on).
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "${1:-HEAD}")
export LC_ALL=C.UTF-8 TZ=UTC
umask 022
out=$root/build-repro
rm -rf "$out"
mkdir -p "$out"
work=$out/work

# One build of the package in $1 (a folder of its own): the commit's files,
# configured and built without ccache, packed by cpack.
build_deb() {
  local dir=$1 src=$1/src bld=$1/build
  mkdir -p "$src"
  git archive --format=tar "$commit" | tar -x -C "$src"
  # git archive gives every file the commit's time already; said here so that
  # it does not rest on that.
  find "$src" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local map="-ffile-prefix-map=$src=/usr/src/kelvoria-shutter-display -ffile-prefix-map=$bld=/usr/src/kelvoria-shutter-display/build"
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVORIA_BUILD_TESTS=OFF -DKELVORIA_BUILD_BENCHMARK=OFF \
    -DCMAKE_CXX_FLAGS="$map" >/dev/null
  cmake --build "$bld" -j"${REPRO_JOBS:-2}" >/dev/null
  (cd "$bld" && cpack -G DEB >/dev/null)
  ls "$bld"/*.deb
}

# One build of the Windows zip and installer in $1, through the build script
# of the copy; the Qt for Windows is this tree's (QT_WINDOWS_DIR or the one
# build-windows.sh unpacked here). CMake takes its first flags from CXXFLAGS
# and LDFLAGS.
build_windows() {
  local dir=$1 src=$1/src
  mkdir -p "$src"
  git archive --format=tar "$commit" | tar -x -C "$src"
  find "$src" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local qt=${QT_WINDOWS_DIR:-$(ls -d "$root"/build-windows/qt/qt-*-mingw-w64-x86_64 | tail -n1)}
  QT_WINDOWS_DIR=$qt CXXFLAGS="-ffile-prefix-map=$src=/src" \
    LDFLAGS="-Wl,--no-insert-timestamp" bash "$src/scripts/build-windows.sh" >/dev/null
  ls "$src"/build-windows/*-win64.zip "$src"/build-windows/*-win64.exe
}

if [ "$windows" = yes ]; then
  start=$SECONDS
  echo "== reproducible Windows packages: $(git log -1 --format='%h %s' "$commit" | cut -c1-60)"
  mapfile -t first < <(build_windows "$work/first")
  mapfile -t second < <(build_windows "$work/second-build-elsewhere")
  status=0
  for i in "${!first[@]}"; do
    ext=${first[$i]##*.}
    cp "${first[$i]}" "$out/a.$ext"
    cp "${second[$i]}" "$out/b.$ext"
    if cmp -s "$out/a.$ext" "$out/b.$ext"; then
      echo "   .$ext: the same byte for byte ($(sha256sum <"$out/a.$ext" | cut -c1-16))"
    else
      echo "   .$ext: DIFFERENT" >&2
      status=1
      if command -v diffoscope >/dev/null; then
        diffoscope --text "$out/diff-$ext.txt" "$out/a.$ext" "$out/b.$ext" || true
        head -n 100 "$out/diff-$ext.txt"
      elif [ "$ext" = zip ]; then
        diff <(unzip -Z -l -T "$out/a.zip") <(unzip -Z -l -T "$out/b.zip") | head -n 40 || true
      else
        cmp -l "$out/a.$ext" "$out/b.$ext" | head -n 20 || true
      fi
    fi
  done
  echo "== $((SECONDS - start)) s"
  [ "$status" = 0 ] && rm -rf "$work"
  exit $status
fi

start=$SECONDS
echo "== reproducible package: $(git log -1 --format='%h %s' "$commit" | cut -c1-70)"
echo "   SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +%FT%TZ))"
cp "$(build_deb "$work/first")" "$out/a.deb"
# A longer, different folder name, and a later time, for the second build.
cp "$(build_deb "$work/second-build-elsewhere")" "$out/b.deb"
sum_a=$(sha256sum <"$out/a.deb" | cut -d' ' -f1)
sum_b=$(sha256sum <"$out/b.deb" | cut -d' ' -f1)
echo "   first:  $sum_a"
echo "   second: $sum_b"
if [ "$sum_a" = "$sum_b" ]; then
  echo "== the two packages are the same byte for byte ($((SECONDS - start)) s)"
  rm -rf "$work"
  exit 0
fi
echo "check-reproducible: the two packages differ" >&2
if command -v diffoscope >/dev/null; then
  diffoscope --text "$out/diff.txt" "$out/a.deb" "$out/b.deb" || true
  head -n 200 "$out/diff.txt"
else
  # Without diffoscope: the members and the files that differ.
  for side in a b; do
    mkdir -p "$out/$side" && dpkg-deb -R "$out/$side.deb" "$out/$side"
    (cd "$out/$side" && find . -type f -exec sha256sum {} + | sort -k2) >"$out/$side.sums"
    dpkg-deb --fsys-tarfile "$out/$side.deb" | tar -tv --full-time >"$out/$side.list"
  done
  diff "$out/a.list" "$out/b.list" || true
  diff "$out/a.sums" "$out/b.sums" || true
fi
exit 1
