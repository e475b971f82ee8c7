#!/usr/bin/env bash
# Draws the desktop icons of vorix and mkprob from the 64 x 64 one-bit icons their windows
# carry: a scalable SVG (one square per pixel, so it stays sharp at any size) and PNGs of
# 48 x 48 and 256 x 256 for the hicolor theme. Run from anywhere after changing a window icon;
# the results are committed, so the build does not need ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# icon NAME HEADER ARRAY: the header's bytes are XBM bits, least significant bit first.
icon() {
  local name=$1 header=$2 array=$3
  sed -n "/${array}\[\] = {/,/};/p" "$header" | sed '1d;$d' >"$tmp/$name.bytes"
  {
    echo "#define ${name}_width 64"
    echo "#define ${name}_height 64"
    echo "static unsigned char ${name}_bits[] = {"
    cat "$tmp/$name.bytes"
    echo "};"
  } >"$tmp/$name.xbm"
  # 256: every pixel four times as wide and high; 48: averaged, so thin lines turn grey.
  convert "$tmp/$name.xbm" -scale 400% -strip "PNG24:$here/$name-256.png"
  convert "$tmp/$name.xbm" -filter Box -resize 48x48 -strip "PNG24:$here/$name-48.png"
  tr -c '0-9A-Fa-fx' ' ' <"$tmp/$name.bytes" | tr -s ' ' '\n' | grep '^0x' |
    while read -r b; do echo $((b)); done |
    awk -v title="$name" '
      BEGIN {
        print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
        print "<title>" title "</title>"
        print "<rect width=\"64\" height=\"64\" fill=\"#fff\"/>"
        printf "<path fill=\"#000\" d=\""
      }
      { byte[n++] = $1 }
      END {
        for (y = 0; y < 64; y++) {
          run = -1
          for (x = 0; x <= 64; x++) {
            on = x < 64 && int(byte[y * 8 + int(x / 8)] / 2 ^ (x % 8)) % 2
            if (on && run < 0) run = x
            if (!on && run >= 0) { printf "M%d %dh%dv1h-%dz", run, y, x - run, x - run; run = -1 }
          }
        }
        print "\"/>"
        print "</svg>"
      }' >"$here/$name.svg"
}

icon vorix "$top/windows/bitmaps/iconmain.h" iconmain_bits
icon mkprob "$top/mkprob/mkprob_icon.h" mkprob_icon_bits
