#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      libfltk1.3-dev libx11-dev libxtst-dev
      xfonts-base xfonts-75dpi xfonts-100dpi xvfb xauth xdotool x11-apps imagemagick
      libgtest-dev libgmock-dev libbenchmark-dev valgrind clang libclang-rt-14-dev
      libpugixml-dev libpng-dev parallel clang-format ccache
      dpkg-dev file lintian desktop-file-utils man-db
      minizinc flatzinc openbox stress-ng cadical minisat)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
