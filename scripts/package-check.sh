#!/usr/bin/env bash
# Builds the Debian package from build/ and holds it to Debian's rules: no
# lintian error or warning, a valid desktop entry and valid AppStream
# metadata. Then installs it with dpkg, checks its files, runs the installed
# panel against the installed simulator under Xvfb (splash, SHUTTER1 once, END
# PROGRAM), removes the package and checks that its files are gone. Needs root
# or sudo; a package left installed by an earlier run is simply replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pkg=kelvoria-shutter-display
desktop_id=com.example.kelvoria.shutter_display
doc=/usr/share/doc/$pkg
sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
files=(/usr/bin/kelvoria-shutter-display /usr/bin/kelvoria-controller-sim
       /usr/share/applications/$desktop_id.desktop
       /usr/share/metainfo/$desktop_id.metainfo.xml
       /usr/share/man/man1/kelvoria-shutter-display.1.gz
       /usr/share/man/man1/kelvoria-controller-sim.1.gz
       $doc/copyright $doc/changelog.gz
       /usr/share/icons/hicolor/16x16/apps/$pkg.png
       /usr/share/icons/hicolor/48x48/apps/$pkg.png
       /usr/share/icons/hicolor/256x256/apps/$pkg.png
       /usr/libexec/$pkg/kelvoria-sound-player)

fail() { echo "package check FAILED: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; }

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=\([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' build/CMakeCache.txt)
arch=$(dpkg --print-architecture)
deb=$root/build/${pkg}_${version}_${arch}.deb
rm -f "$deb"
(cd build && cpack -G DEB)
[ -f "$deb" ] || fail "cpack made no $deb"
echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Priority Depends

# Any error or warning fails; the informational tags are shown, not counted.
echo "== lintian"
lintian --info --display-info --pedantic "$deb" | tee "$root/build/lintian.txt"
if grep -E '^[EW]: ' "$root/build/lintian.txt"; then fail "lintian reports errors or warnings"; fi
# The metadata together with the desktop entry and icons it names, as the
# package holds them.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate-tree --no-net "$tree" || fail "AppStream metadata and desktop entry do not agree"

if installed; then
  echo "== $pkg is installed from an earlier run; removing it first"
  $sudo dpkg -r "$pkg" >/dev/null
fi
if ! $sudo dpkg -i "$deb"; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -f -y -q
fi
installed || fail "$pkg is not installed after dpkg -i"

for f in "${files[@]}"; do [ -f "$f" ] || fail "$f is missing"; done
for f in /usr/bin/kelvoria-routine-bench /usr/bin/routines_tests; do
  [ ! -e "$f" ] || fail "$f must not be installed"
done
if dpkg -L "$pkg" | grep -E -i 'bench|test|gtest|/include/'; then fail "the package holds more than the panel"; fi
if ldd /usr/bin/kelvoria-shutter-display "/usr/libexec/$pkg/kelvoria-sound-player" | grep "not found"; then
  fail "libraries missing"
fi
grep -qx "Exec=kelvoria-shutter-display" "${files[2]}" || fail "desktop entry does not start the panel"
desktop-file-validate "${files[2]}" || fail "desktop entry is not valid"
appstreamcli validate --no-net "${files[3]}" || fail "AppStream metadata is not valid"
for page in kelvoria-shutter-display kelvoria-controller-sim; do
  man --warnings=all "$page" 2>&1 >/dev/null | grep . && fail "manual page $page has formatting warnings"
  man "$page" | grep -q "EXIT STATUS" || fail "manual page $page has no EXIT STATUS"
done
for size in 16 48 256; do
  got=$(identify -format '%wx%h' "/usr/share/icons/hicolor/${size}x${size}/apps/$pkg.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

# The installed programs, driven as the end-to-end tests drive the built ones.
echo "== running the installed panel"
(
  PANEL=$(command -v kelvoria-shutter-display) SIM=$(command -v kelvoria-controller-sim)
  DESCRIBE_BANK=$root/build/tests/e2e/kelvoria-describe-bank
  [ "$PANEL" = /usr/bin/kelvoria-shutter-display ] || fail "kelvoria-shutter-display resolves to $PANEL"
  source "$root/tests/e2e/lib.sh"
  e2e_start_display
  e2e_start_sim
  # A start-up sound, so that the installed sound player is found and started.
  mkdir -p "$KELVORIA_DRIVE_C/My Music"
  sox -n -r 44100 -c 2 -b 24 "$KELVORIA_DRIVE_C/My Music/aamra[1].wav" synth 5 sine 440 vol 0.5
  e2e_start_panel
  W=$(window_of "KELVORIA 2001")
  click_at "$W" ${SHUTTER[1]}
  expect_bytes "80"
  click_at "$W" $END_PROGRAM
  expect_exit 0
  expect_bytes "80"
  if grep "sound player" "$WORK/panel.err"; then fail "the installed panel has no sound player"; fi
)

$sudo dpkg -r "$pkg"
installed && fail "$pkg is still installed after dpkg -r"
for f in "${files[@]}"; do [ ! -e "$f" ] || fail "$f is left after dpkg -r"; done
echo "== package check passed: built, installed, ran, removed"
