#!/usr/bin/env bash
# Runs the README's command examples as a new user pastes them, so that the README cannot
# drift from the programs. Run after the two set-up commands (CI runs it after test.sh):
#  1. scripts/run-vorix.sh without a display must build nothing more (test.sh configured
#     build/ the same way), explain what vorix needs, and fill build/workdir;
#  2. in a fresh copy of the tracked files (build/ linked in), every ```sh block is run in
#     order in one shell, and every `$ ` line of a ```console block too, its shown output
#     compared with what it prints (seconds= values aside); a ```minizinc block must be one
#     of the samples word for word;
#  3. every file those commands leave in the copy must be one .gitignore ignores.
# A block after a line `<!-- readme-check: skip (why) -->` is not run. README=FILE checks
# another file (the script's own test).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readme=${README:-$top/README.md}
build=${VORIX_BUILD_DIR:-$top/build}  # the build the examples use (default: that of the two commands)
started=$SECONDS

# 1. The first command after the second.
if [ -z "${README:-}" ]; then
  log=$(mktemp)
  status=0
  env -u DISPLAY "$top/scripts/run-vorix.sh" >"$log" 2>&1 || status=$?
  steps=$(grep -c '^\[[0-9]*/[0-9]*\]' "$log" || true)
  if [ "$status" != 1 ] || ! grep -q "^No X display" "$log"; then
    echo "readme-check: scripts/run-vorix.sh without a display ended with $status:" >&2
    cat "$log" >&2; exit 1
  fi
  if [ "$steps" != 0 ]; then
    echo "readme-check: scripts/run-vorix.sh built $steps steps after scripts/test.sh;" \
         "the two must configure build/ alike" >&2
    grep '^\[' "$log" | head -5 >&2; exit 1
  fi
  for f in CSPFiles/queens8.csp samples/petersen.col manual.doc vorix.info; do
    [ -e "$build/workdir/$f" ] || { echo "readme-check: build/workdir/$f missing" >&2; exit 1; }
  done
  rm -f "$log"
  echo "readme-check: run-vorix.sh after test.sh: 0 build steps, build/workdir ready"
fi

# 2. The examples, in a copy of what a clone holds.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/clone
mkdir "$copy"
(cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$copy"
ln -s "$build" "$copy/build"
(cd "$copy" && find . -path ./build -prune -o -type f -print | sort) >"$tmp/before"

# The README becomes a script: each block, and each console command with its expected output.
awk -v dir="$tmp" '
  function flush_command() {
    if (cmd == "") return
    n++
    printf "block=%d\n{\n%s\n} >\"%s/got.%d\" 2>&1 || { echo \"readme-check: README.md line %d exited with $?:\" >&2; cat \"%s/got.%d\" >&2; exit 1; }\n", cmd_line, cmd, dir, n, cmd_line, dir, n
    if (expected != "") {
      printf "cat >\"%s/want.%d\" <<'"'"'__README_EXPECTED__'"'"'\n%s__README_EXPECTED__\n", dir, n, expected
      printf "same_output %d \"%s/want.%d\" \"%s/got.%d\"\n", cmd_line, dir, n, dir, n
    }
    cmd = ""; expected = ""
  }
  /^<!-- readme-check: skip/ { skip = 1; next }
  fence == "" && /^```/ {
    fence = substr($0, 4); start = NR
    if (skip) { fence = "skipped" }
    else if (fence == "sh") printf "block=%d\n", NR + 1
    else if (fence == "minizinc") { printf "cat >\"%s/model.%d\" <<'"'"'__README_MODEL__'"'"'\n", dir, NR }
    skip = 0; next
  }
  fence != "" && /^```$/ {
    if (fence == "console") flush_command()
    if (fence == "minizinc") printf "__README_MODEL__\nis_a_sample %d \"%s/model.%d\"\n", start, dir, start
    fence = ""; next
  }
  fence == "sh" || fence == "minizinc" { print; next }
  fence == "console" {
    if (substr($0, 1, 2) == "$ ") { flush_command(); cmd = substr($0, 3); cmd_line = NR }
    else if (cmd != "" && expected == "" && substr(cmd, length(cmd)) == "\\") cmd = cmd "\n" $0
    else if (cmd != "") expected = expected $0 "\n"
    next
  }
' "$readme" >"$tmp/examples.sh"

cat >"$tmp/run.sh" <<EOF
set -eo pipefail
cd "$copy"
block=0
trap 'echo "readme-check: the block at README.md line \$block failed" >&2' ERR
same_output() {
  if ! diff <(sed -E 's/seconds=[0-9.e+-]+/seconds=X/g' "\$2") \\
            <(sed -E 's/seconds=[0-9.e+-]+/seconds=X/g' "\$3") >"$tmp/diff"; then
    echo "readme-check: the output shown at README.md line \$1 differs (< shown, > printed):" >&2
    cat "$tmp/diff" >&2; exit 1
  fi
}
is_a_sample() {
  for f in samples/*.mzn; do cmp -s "\$f" "\$2" && return 0; done
  echo "readme-check: the MiniZinc model at README.md line \$1 is none of samples/*.mzn" >&2
  exit 1
}
. "$tmp/examples.sh"
EOF
commands=$(grep -c '^block=' "$tmp/examples.sh" || true)
env -u DISPLAY -u MZN_SOLVER_PATH bash "$tmp/run.sh"
echo "readme-check: $commands blocks and commands of ${readme#"$top"/} ran as written"

# 3. What the examples wrote must be ignored by git.
(cd "$copy" && find . -path ./build -prune -o -type f -print | sort) >"$tmp/after"
unignored=0
while read -r path; do
  if ! git -C "$top" check-ignore -q --no-index "${path#./}"; then
    echo "readme-check: the examples leave ${path#./}, which .gitignore does not ignore" >&2
    unignored=1
  fi
done < <(comm -13 "$tmp/before" "$tmp/after")
[ "$unignored" = 0 ]
echo "readme-check: passed in $((SECONDS - started)) s"
