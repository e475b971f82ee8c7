#!/usr/bin/env bash
# Formats every C++ file git knows with the tree's .clang-format; with --check, changes
# nothing and fails naming the files that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
# The picture headers are written by their scripts, not by hand.
files=$(git ls-files '*.cpp' '*.h' ':!:*bitmaps/*')
if [ "${1:-}" = --check ]; then
  bad=$(for f in $files; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done)
  if [ -n "$bad" ]; then
    echo "format-check: these files differ from .clang-format (scripts/format.sh fixes them):" >&2
    echo "$bad" >&2
    exit 1
  fi
  echo "format-check: every file follows .clang-format"
else
  clang-format -i $files
fi
