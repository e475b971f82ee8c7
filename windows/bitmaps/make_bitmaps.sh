#!/usr/bin/env bash
# Draws the one-bit pictures of vorix's windows with ImageMagick and writes each as a C++
# header of XBM bits (least significant bit first). Run from this folder after changing a
# picture; the headers are committed, so the build does not need ImageMagick.
set -eu
cd "$(dirname "$0")"
FONT=NimbusSans-Bold
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# picture NAME WIDTH HEIGHT COMMENT -- convert drawing arguments...
picture() {
  local name=$1 width=$2 height=$3 comment=$4
  shift 5
  convert -size "${width}x${height}" xc:white -fill black -stroke none +antialias "$@" \
    -threshold 50% "$tmp/$name.xbm"
  {
    echo "// $comment (${width} x ${height}, made by make_bitmaps.sh)"
    echo "#pragma once"
    echo
    echo "inline const unsigned char ${name}_bits[] = {"
    sed -n '/{/,/}/p' "$tmp/$name.xbm" | sed -e '1d' -e 's/};//' -e '/^ *$/d'
    echo "};"
  } >"$name.h"
}

caption() { echo -font $FONT -pointsize "$1" -gravity south -annotate +0+"$2" "$3" -gravity northwest; }

# Control bar buttons: a picture above the caption.
picture run 48 48 "Run button: two triangles above the word Run" -- \
  -draw "polygon 7,5 23,16 7,27" -draw "polygon 24,5 40,16 24,27" $(caption 12 3 Run)
picture step 48 48 "Step button: one triangle and a bar above the word Step" -- \
  -draw "polygon 13,5 29,16 13,27" -draw "rectangle 31,5 35,27" $(caption 12 3 Step)
picture pause 48 48 "Pause button: a filled square above the word Pause" -- \
  -draw "rectangle 13,5 34,26" $(caption 12 3 Pause)
picture restart 48 48 "Restart button: a zig-zag arrow above the word Restart" -- \
  -stroke black -strokewidth 3 -fill none -draw "line 5,24 13,9" -draw "line 13,9 21,24" -draw "line 21,24 29,9" -draw "line 29,9 33,16" \
  -stroke none -fill black -draw "polygon 38,25 28,19 38,13" $(caption 11 3 Restart)

# Glyphs of the file chooser's rows.
picture filebm 16 16 "File chooser glyph: a plain file" -- \
  -stroke black -strokewidth 1 -fill none -draw "polyline 3,1 10,1 13,4 13,14 3,14 3,1" \
  -draw "polyline 10,1 10,4 13,4"
picture dirbm 16 16 "File chooser glyph: a directory" -- \
  -stroke black -strokewidth 1 -fill none -draw "polyline 1,3 6,3 7,5 14,5 14,13 1,13 1,3" \
  -draw "line 1,6 14,6"
picture updirbm 16 16 "File chooser glyph: the parent directory" -- \
  -stroke black -strokewidth 1 -fill none -draw "polyline 1,5 5,5 6,7 14,7 14,14 1,14 1,5" \
  -stroke none -fill black -draw "polygon 7,0 3,4 11,4" -draw "rectangle 6,4 8,9"
picture cspbm 16 16 "File chooser glyph: a CSP file" -- \
  -stroke black -strokewidth 1 -fill none -draw "polyline 3,1 10,1 13,4 13,14 3,14 3,1" \
  -stroke none -fill black -draw "circle 6,8 6,6" -draw "circle 10,11 10,9" \
  -stroke black -draw "line 6,8 10,11"

# Icons of the windows.
picture iconmain 64 64 "Main window icon: a small network above the name VORIX" -- \
  -stroke black -strokewidth 1 -fill none -draw "rectangle 1,1 62,62" \
  -draw "line 14,10 10,26" -draw "line 14,10 32,26" -draw "line 32,10 32,26" \
  -draw "line 50,10 54,26" -draw "line 50,10 32,26" \
  -fill black -draw "circle 14,10 14,7" -draw "circle 32,10 32,7" -draw "circle 50,10 50,7" \
  -draw "circle 10,28 10,25" -draw "circle 32,28 32,25" -draw "circle 54,28 54,25" \
  -stroke none $(caption 14 6 VORIX)
picture iconconbar 64 64 "Control bar icon: run triangles above the words Control Bar" -- \
  -stroke black -strokewidth 1 -fill none -draw "rectangle 1,1 62,62" \
  -stroke none -fill black -draw "polygon 12,8 30,19 12,30" -draw "polygon 32,8 50,19 32,30" \
  $(caption 11 16 Control) $(caption 11 4 Bar)
picture iconchart 64 64 "Progress window icon: an energy curve over its axes" -- \
  -stroke black -strokewidth 1 -fill none -draw "rectangle 1,1 62,62" \
  -draw "polyline 8,6 8,44 58,44" \
  -fill black -draw "polygon 8,44 8,12 16,20 24,16 32,30 40,27 48,38 56,41 56,44" \
  -stroke none $(caption 11 3 Energy)
picture iconfile 64 64 "File chooser icon: a folder above the word Files" -- \
  -stroke black -strokewidth 2 -fill none -draw "polyline 8,10 24,10 28,16 56,16 56,44 8,44 8,10" \
  -draw "line 8,20 56,20" -stroke none -fill black $(caption 12 4 Files)
