#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian and desktop-file-validate, installs it with
# apt-get, runs the installed programs (a tool on an installed sample, both desktop programs
# under Xvfb from their menu entries' Exec lines), and removes it again, checking that nothing
# is left behind but the user's working directory. Needs root (it installs the package);
# VORIX_PACKAGE_BUILD names the build directory (default build, reused when built already).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Under Xvfb (see below): starts a desktop program from its menu entry the way a desktop
# does, waits for its window, closes it.
if [ "${1:-}" = gui ]; then
  entry=$2 title=$3
  exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n1)
  exec_line=${exec_line// %[fFuU]/}   # no file arguments from a menu
  echo "starting '$exec_line' from $entry"
  sh -c "exec $exec_line" >"$HOME/gui.log" 2>&1 &
  pid=$!
  if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1) ||
     [ -z "$window" ]; then
    echo "FAIL: no window '$title' appeared" >&2; cat "$HOME/gui.log" >&2
    kill "$pid" 2>/dev/null || true; exit 1
  fi
  echo "window '$title' is up: $(xdotool getwindowgeometry "$window" | tr -s ' \n' ' ')"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "package-test: run as root (it installs the package)" >&2; exit 1; }
if dpkg-query -W -f='${Status}' vorix 2>/dev/null | grep -q "ok installed"; then
  echo "package-test: vorix is installed already; remove it first" >&2; exit 1
fi
started=$SECONDS
"$top/scripts/install-deps.sh"

build=${VORIX_PACKAGE_BUILD:-$top/build}
. "$top/scripts/configure-build.sh"
configure_build "$top" "$build"
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/vorix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vorix_*.deb)
echo "built $deb"

desktop-file-validate "$top"/packaging/*.desktop
# Errors and warnings fail; informational remarks are shown.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"

home=$(mktemp -d)
list=$(mktemp)
cleanup() {
  rm -rf "$home" "$list"
  if dpkg-query -W -f='${Status}' vorix 2>/dev/null | grep -q "ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vorix >/dev/null || true
  fi
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg -L vorix >"$list"

version=$(sed -n 's/^project(vorix VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
for program in vorix mkprob vorix-batch mkprob-batch cspconv fzn-vorix; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ]
  [ "$("/usr/bin/$program" --version)" = "$program (VORIX) $version" ]
done
out=$(cd "$home" && /usr/bin/vorix-batch --model sideways /usr/share/vorix/CSPFiles/queens8.csp)
echo "vorix-batch: $out"
case $out in solved=1\ *) ;; *) echo "FAIL: queens8 not solved" >&2; exit 1 ;; esac
man vorix-batch 2>/dev/null | grep "solve CSP files with the VORIX network" >/dev/null
for page in vorix mkprob vorix-batch mkprob-batch cspconv fzn-vorix; do
  man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null | { ! grep .; }
done

# MiniZinc finds both solver configurations and solves through the installed one.
if command -v minizinc >/dev/null; then
  minizinc --solvers | grep -F "org.vorix.vorix," >/dev/null
  minizinc --solvers | grep -F "org.vorix.vorix-gui," >/dev/null
  printf 'include "globals.mzn";\narray[1..4] of var 1..4: q;\nconstraint all_different(q);\nconstraint all_different([q[i]+i | i in 1..4]) /\\ all_different([q[i]-i | i in 1..4]);\nsolve satisfy;\n' >"$home/q4.mzn"
  out=$(minizinc --solver vorix -t 20000 "$home/q4.mzn")
  echo "minizinc --solver vorix: $(echo "$out" | head -1)"
  case $out in *----------*) ;; *) echo "FAIL: 4-queens not solved through MiniZinc" >&2; exit 1 ;; esac
fi

# The user's own copy of a sample must survive the launcher's first start.
work="$home/.local/share/vorix"
mkdir -p "$work/CSPFiles"
echo "my own queens" >"$work/CSPFiles/queens8.csp"
HOME=$home env -u XDG_DATA_HOME -u VORIX_WORKDIR "$top/scripts/with-xvfb.sh" bash "$0" gui /usr/share/applications/vorix.desktop \
  "VORIX V1.0"
HOME=$home env -u XDG_DATA_HOME -u VORIX_WORKDIR "$top/scripts/with-xvfb.sh" bash "$0" gui /usr/share/applications/mkprob.desktop \
  "Random CSP Generator"
[ "$(cat "$work/CSPFiles/queens8.csp")" = "my own queens" ]
for f in manual.doc vorix.info mkprob.info CSPFiles/rota.csp samples/petersen.col; do
  test -e "$work/$f"
done
# Without a display the launchers say what they need and what to run instead.
for program in vorix mkprob; do
  if said=$(HOME=$home env -u DISPLAY -u XDG_DATA_HOME -u VORIX_WORKDIR "/usr/bin/$program" 2>&1); then
    echo "FAIL: $program started without a display" >&2; exit 1
  fi
  case $said in *"no X display"*"$program-batch"*) ;; *)
    echo "FAIL: $program without a display said: $said" >&2; exit 1 ;; esac
done

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vorix >/dev/null
if dpkg-query -W vorix >/dev/null 2>&1; then echo "FAIL: vorix still known to dpkg" >&2; exit 1; fi
left=0
while read -r path; do
  case $path in
    /usr/share/vorix*|/usr/libexec/vorix*|/usr/share/doc/vorix*) ;;  # its own directories
    *) [ -d "$path" ] && continue ;;  # directories other packages share
  esac
  if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path" >&2; left=1; fi
done <"$list"
[ "$left" = 0 ]
test -e "$work/CSPFiles/queens8.csp"  # the user's working directory stays
echo "package test passed in $((SECONDS - started)) s"
