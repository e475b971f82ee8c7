#!/usr/bin/env bash
# Installs what is missing, builds, and starts vorix in a working directory that holds its
# data (help texts, manual, sample problems in CSPFiles). Extra arguments are ignored by vorix.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target vorix vorix-batch mkprob mkprob-batch

work="${VORIX_WORKDIR:-$top/build/workdir}"
mkdir -p "$work/CSPFiles"
cp -f "$top"/data/*.info "$top"/data/manual.doc "$work"/ 2>/dev/null || true
cp -n "$top"/CSPFiles/*.csp "$work/CSPFiles/" 2>/dev/null || true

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
