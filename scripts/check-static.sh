#!/usr/bin/env bash
# Static analysis of the product's own sources: clang-tidy 14 with the root
# .clang-tidy, then cppcheck with Qt's, POSIX's and the project's library
# descriptions (scripts/cppcheck-project.cfg). Any finding fails.
#
# What is covered: every .cpp of the panel, its layers, the sound player and
# the controller simulator (app, control, core, link, panel, routines, sound,
# ui, tools) that the Linux build compiles, read through build/'s
# compile_commands.json; with them, the project headers they include. Not
# covered: the generated moc, rcc and ui files, the tests and the benchmark,
# and the files that are compiled only for Windows (*_win.cpp, *_other.cpp):
# they have no compile database here.
#
#   scripts/check-static.sh                 both tools over every covered file
#   scripts/check-static.sh FILE...         both tools over the named files
#   STATIC_TOOLS=tidy|cppcheck ...          one tool only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${STATIC_BUILD_DIR:-build}
tools=${STATIC_TOOLS:-tidy cppcheck}
jobs=${STATIC_JOBS:-2}

if [ ! -f "$build/compile_commands.json" ] || [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The generated moc and ui headers the sources include must exist.
cmake --build "$build" --target kelvoria-shutter-display kelvoria-controller-sim kelvoria-sound-player \
  -- -j"$jobs" >/dev/null

if (($#)); then
  files=("$@")
else
  # Every product file the compile database knows, in a stable order.
  mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" <<'EOF'
import json, os, re, sys
root = sys.argv[2]
keep = re.compile(r"^(app|control|core|link|panel|routines|sound|ui|tools)/[^/]+\.cpp$")
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if keep.match(path):
        seen.add(path)
print("\n".join(sorted(seen)))
EOF
  )
fi
((${#files[@]})) || { echo "check-static: no files to check" >&2; exit 1; }
status=0

if [[ " $tools " == *" tidy "* ]]; then
  echo "== clang-tidy $(clang-tidy --version | sed -n 's/.*version \([0-9.]*\).*/\1/p') over ${#files[@]} files"
  start=$SECONDS
  # One process per file, two at a time; the output of each is kept whole.
  out=$build/clang-tidy
  rm -rf "$out"
  mkdir -p "$out"
  printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
    'clang-tidy --quiet -p "$1" "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1 || echo "$2" >>"$3/failed"' \
    _ "$build" {} "$out"
  if [ -f "$out/failed" ]; then
    for f in $(sort "$out/failed"); do cat "$out/$(echo "$f" | tr / _).log"; done
    echo "check-static: clang-tidy finds faults in: $(sort "$out/failed" | tr '\n' ' ')" >&2
    status=1
  else
    echo "clang-tidy: no finding ($((SECONDS - start)) s)"
  fi
fi

if [[ " $tools " == *" cppcheck "* ]]; then
  echo "== $(cppcheck --version) over ${#files[@]} files"
  start=$SECONDS
  # The project's headers by their folders; Qt's and the system's through the
  # library descriptions rather than their sources.
  includes=()
  for d in app control core link panel routines sound ui; do includes+=(-I "$d"); done
  # Left out, and why:
  # - missingIncludeSystem: the system's and Qt's headers are described by
  #   --library, not read.
  # - unmatchedSuppression: the inline suppressions below apply to some runs
  #   (a subset of files) and not others.
  # - useStlAlgorithm: a style preference; a plain loop is kept where it reads
  #   as the rule it states.
  # - constParameter: asks for main's argv as const; the command line keeps
  #   main's own type, which QApplication(argc, argv) takes too.
  # - getpwuidCalled, getgrgidCalled: called on the main thread only (the
  #   port's messages, the home folder before the sound thread is asked); the
  #   sound thread calls none of them. As concurrency-mt-unsafe in .clang-tidy.
  if ! cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability,style --inline-suppr \
    --library=scripts/cppcheck-project.cfg --library=qt --library=posix --library=gnu \
    -D__linux__ -D__GNUC__ -DQ_OS_UNIX -DQ_OS_LINUX -DKELVORIA_APP_NAME='"x"' \
    -DKELVORIA_SHORT_VERSION='"1.0.0"' -DKELVORIA_VERSION='"1.0.0.0"' \
    --suppress=missingIncludeSystem --suppress=unmatchedSuppression --suppress=useStlAlgorithm \
    --suppress=constParameter --suppress=getpwuidCalled --suppress=getgrgidCalled \
    -j "$jobs" "${includes[@]}" "${files[@]}"; then
    echo "check-static: cppcheck finds the faults above" >&2
    status=1
  else
    echo "cppcheck: no finding ($((SECONDS - start)) s)"
  fi
fi
exit $status
