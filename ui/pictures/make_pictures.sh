#!/usr/bin/env bash
# Draws the panel's pictures with ImageMagick: the icons and the splash logo.
# The main window's background is painted by the program itself
# (ui/shutter_bank_picture.cpp). Run from anywhere; writes beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The icon: an open shutter, a yellow eye in a dark housing. The window uses
# the 16 x 16 one; the larger ones are installed for desktops and menus.
icon() {
  local size=$1 c=$(($1 / 2))
  convert -size ${size}x${size} xc:none -fill '#2b3038' -draw "circle $c,$c $c,0" \
    -fill '#ffff00' -draw "circle $c,$c $c,$((size / 4))" -colors 256 \
    -define png:exclude-chunks=date,time "PNG8:$2"
}
icon 16 "$here/icon.png"
icon 48 "$here/icon-48.png"
icon 256 "$here/icon-256.png"

# The splash logo: 147 x 131, 256 colours, six shutter eyes in two rows.
logo="-fill '#1a2a44' -draw 'roundrectangle 2,2 144,128 12,12'"
for xy in "34,44" "73,44" "112,44" "34,88" "73,88" "112,88"; do
  x=${xy%,*}; y=${xy#*,}
  logo+=" -fill '#ffd200' -stroke '#8c96a0' -strokewidth 2 -draw 'circle $x,$y $((x+14)),$y'"
done
eval convert -size 147x131 xc:black $logo -colors 256 "PNG8:$here/logo.png"
