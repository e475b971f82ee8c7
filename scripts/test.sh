#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the format check, the plain
# build (in build/, configured as scripts/run-vorix.sh configures it, so what that built is
# not built again), then the ASan+UBSan build. VORIX_SKIP_SANITIZE=1 runs the plain build
# only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

scripts/format.sh --check
. scripts/configure-build.sh
configure_build . build
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

if [ "${VORIX_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORIX_SANITIZE=ON \
        -DVORIX_WERROR=ON -DVORIX_BUILD_BENCH=OFF >/dev/null
  cmake --build build-san -j"$jobs"
  (cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs")
fi
