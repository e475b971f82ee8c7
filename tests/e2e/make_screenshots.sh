#!/usr/bin/env bash
# Makes the README's pictures, docs/screenshots/vorix.png, zoom.png and mkprob.png, from the
# programs built in build/ (or the build directory given), on a private Xvfb; names after the
# build directory make only those pictures (make_screenshots.sh build zoom):
#   vorix  with random-hard.csp after 60 Steps: the network view with red nodes, the control
#          bar and the progress chart with its curve, the windows side by side;
#   zoom   vorix's main window alone with queens20.csp after one Step, zoomed in to 2x: the
#          whole picture enlarged, the constraint cells coloured by the share of their nodes
#          violated above the label clusters, and the scroll bars;
#   mkprob with its parameters filled in.
# Needs xdotool and ImageMagick (import, convert).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
if [ $# -gt 0 ]; then pictures=("$@"); else pictures=(vorix zoom mkprob); fi
for picture in "${pictures[@]}"; do
  case "$picture" in
    vorix | zoom) program=windows/vorix ;;
    mkprob) program=mkprob/mkprob ;;
    *) echo "make_screenshots: no picture \"$picture\" (vorix, zoom, mkprob)" >&2; exit 2 ;;
  esac
  if [ ! -x "$build/$program" ]; then
    echo "make_screenshots: the picture $picture needs $build/$program (ninja -C $build ${program#*/})" >&2
    exit 2
  fi
done
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
  SCREENSHOTS_ON_XVFB=1 exec "$top/scripts/with-xvfb.sh" "$0" "$build" "${pictures[@]}"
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
# The size of a window, WIDTHxHEIGHT.
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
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

# Starts vorix with a fresh trace and finds its three windows.
start_vorix() {
  rm -f "$work/trace.log"
  (cd "$work" && VORIX_TRACE="$work/trace.log" XDG_CONFIG_HOME="$work/.config" exec "$build/windows/vorix") &
  pids+=($!)
  main=$(window "VORIX V1.0")
  bar=$(window "VORIX:Control Bar")
  progress=$(window "VORIX:Progress Window")
}
# File > Open..., the name typed into the Filename field, OK.
open_problem() {
  xdotool windowraise "$main"
  click "$main" 38 20
  popup_entry 0 7  # "Open..."
  local chooser
  chooser=$(window "VORIX:Open File")
  xdotool windowraise "$chooser"
  click "$chooser" 230 50
  xdotool type --delay 20 "$1" 2>/dev/null
  click "$chooser" 30 314  # OK, under the "Show:" row of file types and the list
  traced "title: VORIX V1.0 - $1"
}
# File > Quit, "Yes" to the question, and the process $1 gone.
quit_vorix() {
  xdotool windowraise "$main"
  click "$main" 38 20
  popup_entry 6 7  # "Quit"
  local notice
  notice=$(xdotool search --sync --onlyvisible --classname "^vorix-notice\$" | head -n1)
  xdotool windowraise "$notice"
  xdotool mousemove --window "$notice" 20 20 key Return 2>/dev/null  # "Yes", the default
  wait "$1" || true
}

# --- vorix ------------------------------------------------------------------------------
make_vorix_picture() {
  start_vorix
  # No window covers another: the main window a little lower than at start, the progress
  # window under it and the control bar right of that.
  xdotool windowsize "$main" 850 600 windowmove "$main" 0 0
  local progress_size bar_size
  progress_size=$(size_of "$progress")
  bar_size=$(size_of "$bar")
  local bar_left=$(( ${progress_size%x*} + 10 ))
  local width=$(( bar_left + ${bar_size%x*} > 850 ? bar_left + ${bar_size%x*} : 850 ))
  local height=$(( 610 + ${progress_size#*x} ))  # the whole progress window, chart included
  xdotool windowmove "$progress" 0 610 windowmove "$bar" "$bar_left" 610
  sleep 0.3

  open_problem random-hard.csp

  # Sixty Steps: a long way into the run, some constraints still violated.
  xdotool windowraise "$bar"
  xdotool mousemove --window "$bar" 101 36 click --repeat 60 --delay 40 1
  sleep 0.5
  import -window root "$work/vorix-full.png"
  convert "$work/vorix-full.png" -crop "${width}x${height}+0+0" +repage -strip "$out/vorix.png"
  quit_vorix "${pids[-1]}"
}

# --- vorix zoomed ------------------------------------------------------------------------
make_zoom_picture() {
  # A fresh start, so the run is seed 1's again. One Step: the labels are set and 25 of the
  # constraints are violated (a second Step leaves only two, rarely in sight).
  start_vorix
  xdotool windowmove "$main" 0 0 windowmove "$progress" 0 770 windowmove "$bar" 530 770
  sleep 0.3
  open_problem queens20.csp
  xdotool windowraise "$bar"
  xdotool mousemove --window "$bar" 101 36 click 1  # Step
  sleep 0.5
  # View > Zoom In twice: 1.5 and 2 times the window; the menu keeps the middle across and
  # the top, so the cells stand above the label clusters.
  xdotool windowraise "$main"
  for _ in $(seq 2); do
    click "$main" 561 20
    popup_entry 0 5  # "Zoom In", the first of five
  done
  traced "footer-right: .* | Zoom: 2x"
  sleep 0.3
  import -window root "$work/zoom-full.png"
  convert "$work/zoom-full.png" -crop "$(size_of "$main")+0+0" +repage -strip "$out/zoom.png"
  quit_vorix "${pids[-1]}"
}

# --- mkprob -----------------------------------------------------------------------------
make_mkprob_picture() {
  (cd "$work" && exec "$build/mkprob/mkprob") &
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
  import -window root "$work/mkprob-full.png"
  convert "$work/mkprob-full.png" -crop "$(size_of "$generator")+0+0" +repage -strip "$out/mkprob.png"
}

for picture in "${pictures[@]}"; do
  "make_${picture}_picture"
  ls -l "$out/$picture.png"
done
