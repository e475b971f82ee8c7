#!/usr/bin/env bash
# Makes the README's pictures, docs/screenshots/vorix.png and docs/screenshots/mkprob.png, from
# the programs built in build/ (or the build directory given), on a private Xvfb:
#   vorix  with random-hard.csp after 60 Steps: the network view with red nodes, the control
#          bar and the progress chart with its curve, the windows side by side;
#   mkprob with its parameters filled in.
# Needs xdotool and ImageMagick (import, convert).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
  SCREENSHOTS_ON_XVFB=1 exec "$top/scripts/with-xvfb.sh" "$0" "$build"
fi
out="$top/docs/screenshots"
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cp "$top"/data/vorix.info "$top"/data/mkprob.info "$top"/data/manual.doc "$work"/
cp -r "$top/CSPFiles" "$work/CSPFiles"

# The id of the shown window with exactly this title (waits up to 20 s).
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
# Clicks entry $1 of the $2 entries of the pop-up menu that is shown (3-pixel border).
popup_entry() {
  local geometry=""
  for _ in $(seq 100); do
    geometry=$(xwininfo -root -children | awk '/^ +0x/ && /has no name/ && $6 !~ /^1x1\+/ {print $6; exit}')
    [ -n "$geometry" ] && break
    sleep 0.05
  done
  local w=${geometry%%x*} rest=${geometry#*x}
  local h=${rest%%+*} x=${rest#*+}; x=${x%%+*}
  local y=${geometry##*+}
  local row=$(( (h - 6) / $2 ))
  xdotool mousemove $(( x + w / 2 )) $(( y + 3 + row * $1 + row / 2 )) click 1
  sleep 0.2
}
# Waits until the trace file has a line that begins with the text.
traced() {
  for _ in $(seq 200); do
    grep -q "^$1" "$work/trace.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "make_screenshots: no \"$1\" in the trace" >&2
  return 1
}

# --- vorix ------------------------------------------------------------------------------
(cd "$work" && VORIX_TRACE="$work/trace.log" exec "$build/windows/vorix") &
pids+=($!)
main=$(window "VORIX V1.0")
bar=$(window "VORIX:Control Bar")
progress=$(window "VORIX:Progress Window")
# No window covers another: the main window a little lower than at start, the control bar
# and the progress window under it.
xdotool windowsize "$main" 850 600 windowmove "$main" 0 0
xdotool windowmove "$progress" 0 610 windowmove "$bar" 530 610
sleep 0.3

# File > Open..., the name typed into the Filename field, OK.
xdotool windowraise "$main"
click "$main" 38 20
popup_entry 0 5  # "Open..." 
chooser=$(window "VORIX:Open File")
xdotool windowraise "$chooser"
click "$chooser" 230 50
xdotool type --delay 20 "random-hard.csp" 2>/dev/null
click "$chooser" 30 283
traced "title: VORIX V1.0 - random-hard.csp"

# Sixty Steps: a long way into the run, some constraints still violated.
xdotool windowraise "$bar"
xdotool mousemove --window "$bar" 101 36 click --repeat 60 --delay 40 1
sleep 0.5
import -window root "$work/vorix-full.png"
convert "$work/vorix-full.png" -crop 850x910+0+0 +repage -strip "$out/vorix.png"
xdotool windowraise "$main"
click "$main" 38 20
popup_entry 4 5  # "Quit"
notice=$(window "Notice")
xdotool windowraise "$notice"
xdotool mousemove --window "$notice" 20 20 key Return 2>/dev/null  # "Yes", the default
wait "${pids[0]}" || true

# --- mkprob -----------------------------------------------------------------------------
(cd "$work" && exec "$build/generator/mkprob") &
pids+=($!)
generator=$(window "Random CSP Generator")
xdotool windowmove "$generator" 0 0
sleep 0.3
field() { # replaces a numeric field's text
  click "$generator" "$1" "$2"
  xdotool key End BackSpace BackSpace BackSpace BackSpace 2>/dev/null
  xdotool type --delay 20 "$3" 2>/dev/null
}
slider() { # a slider at 0 moved right by one step a key
  click "$generator" "$1" "$2"
  for _ in $(seq "$3"); do xdotool key Right 2>/dev/null; done
}
field 182 50 12
field 364 50 4
slider 147 112 30
slider 454 112 25
click "$generator" 79 342   # Include Binary
sleep 0.3
geometry=$(xdotool getwindowgeometry "$generator" | awk '/Geometry/ {print $2}')
import -window root "$work/mkprob-full.png"
convert "$work/mkprob-full.png" -crop "${geometry}+0+0" +repage -strip "$out/mkprob.png"
ls -l "$out"/vorix.png "$out"/mkprob.png
