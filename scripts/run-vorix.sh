#!/usr/bin/env bash
# Installs what is missing, builds every program the README uses, and starts vorix in a
# working directory that holds its data (help texts, manual, the sample problems in CSPFiles
# and the samples of the other input languages in samples). Extra arguments go to vorix.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
. "$top/scripts/configure-build.sh"
configure_build "$top" "$top/build"
cmake --build "$top/build" -j"$(nproc)" \
      --target vorix vorix-batch mkprob mkprob-batch cspconv fzn-vorix manpages

work="${VORIX_WORKDIR:-$top/build/workdir}"
mkdir -p "$work/CSPFiles" "$work/samples"
cp -f "$top"/data/*.info "$top"/data/manual.doc "$work"/ 2>/dev/null || true
# The samples are copied once: a sample changed in the working directory stays as it is.
cp -n "$top"/CSPFiles/*.csp "$work/CSPFiles/" 2>/dev/null || true
cp -n "$top"/samples/* "$work/samples/" 2>/dev/null || true

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<TXT
No X display: vorix is a desktop program and needs one (set DISPLAY, or log in to a
desktop session). Without a display you can still solve the samples headless:
  cd "$work" && "$top/build/tools/vorix-batch" CSPFiles/*.csp
TXT
  exit 1
fi
cd "$work"
exec "$top/build/windows/vorix" "$@"
