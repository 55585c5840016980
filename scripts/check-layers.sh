#!/usr/bin/env bash
# Fails when a folder includes a header of a layer it may not use, or when a
# folder of the panel's logic includes Qt. Each layer may include only the
# layers below it:
#
#   core  <  control  <  routines  <  panel        (no Qt)
#   core  <  link, sound  <  ui                    (Qt)
#   everything  <  app                             (the composition root)
#
# Tests follow the folder they test. The build enforces most of this too (a
# target sees only the headers of what it links); this names the offence.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A may_use=(
  [core]=""
  [control]="core"
  [routines]="core control"
  [panel]="core control routines"
  [link]="core"
  [sound]="core"
  [ui]="core sound"
  [app]="core control routines panel link sound ui"
  [tools]="core"
  [bench]="core control routines panel ui"
  [tests/support]="core control routines panel"
  [tests/core]="core support"
  [tests/control]="core control support"
  [tests/routines]="core control routines support"
  [tests/panel]="core control routines panel support"
  [tests/link]="core link"
  [tests/sound]="core sound"
  [tests/ui]="core control routines panel sound ui"
  [tests/app]="core panel support app"
  [fuzz]="core link sound app"
  [tests/e2e]="core ui"
  [tests/wine/helpers]="sound"
)
qt_free=(core control routines panel tools tests/support tests/core tests/control tests/routines
         tests/panel)
layers=(core control routines panel link sound ui app)

# Which layer a header belongs to, by its file name.
declare -A layer_of=()
for layer in "${layers[@]}"; do
  while IFS= read -r header; do
    layer_of[$(basename "$header")]=$layer
  done < <(find "$layer" -name '*.h')
done
while IFS= read -r header; do
  layer_of[$(basename "$header")]=support
done < <(find tests/support -name '*.h')

failures=0
offence() {
  echo "check-layers: $1" >&2
  failures=$((failures + 1))
}

for folder in "${!may_use[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r file; do
    while IFS=: read -r line text; do
      header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
      owner=${layer_of[$(basename "$header")]:-}
      # Headers of the folder itself and of no layer (generated, local) pass.
      [ -n "$owner" ] || continue
      [ "$owner" = "${folder#tests/}" ] && continue
      [ "$owner" = "$folder" ] && continue
      case " ${may_use[$folder]} " in
        *" $owner "*) ;;
        *) offence "$file:$line includes $header from $owner/, which $folder/ may not use" ;;
      esac
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$folder" -name '*.cpp' -o -name '*.h')
done

for folder in "${qt_free[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    offence "$hit: Qt in $folder/, which must build without it"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$folder" \
             --include='*.cpp' --include='*.h' || true)
done

if ((failures)); then
  echo "check-layers: $failures offence(s)" >&2
  exit 1
fi
echo "check-layers: every include within its layer's bounds"
