#!/usr/bin/env bash
# A short, bounded fuzz of the CSP reader, of the file chooser's path joins and of cspconv's
# DIMACS and XCSP3 readers: builds the libFuzzer targets with clang in build-fuzz and runs
# each for FUZZ_SECONDS (default 60).
# A finding stops the script with status 1; its input is left as build-fuzz/crash-* (or
# leak-*, timeout-*): add it to tests/fuzz/fixtures/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORIX_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DVORIX_BUILD_GUI=OFF -DVORIX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target csp_reader_fuzz path_fuzz cspconv_fuzz fzn_reader_fuzz \
    xcsp3_reader_fuzz

# The corpora grow in build-fuzz; the seeds in the source tree are only read.
mkdir -p build-fuzz/corpus-csp build-fuzz/corpus-paths build-fuzz/corpus-cspconv \
         build-fuzz/corpus-fzn build-fuzz/corpus-xcsp3
cd build-fuzz
echo "fuzz: CSP reader, ${seconds} s"
./tests/fuzz/csp_reader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -close_fd_mask=2 -dict=../tests/fuzz/csp.dict -print_final_stats=1 \
    corpus-csp ../tests/fuzz/fixtures/csp ../CSPFiles \
    ../tests/engine/fixtures/bad ../tests/engine/fixtures/good 2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
echo "fuzz: path joins, ${seconds} s"
./tests/fuzz/path_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=600 \
    -print_final_stats=1 corpus-paths ../tests/fuzz/corpus/paths ../tests/fuzz/fixtures/paths \
    2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
# A range of a million values (the most one element may hold) takes about a second to read
# and sort in the instrumented build: the timeout leaves room for a loaded machine.
echo "fuzz: cspconv readers (DIMACS and XCSP3), ${seconds} s"
./tests/fuzz/cspconv_fuzz -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=8192 -dict=../tests/fuzz/cspconv.dict -print_final_stats=1 \
    corpus-cspconv ../tests/fuzz/corpus/cspconv ../tests/fuzz/fixtures/cspconv \
    2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
echo "fuzz: FlatZinc reader and compiler, ${seconds} s"
./tests/fuzz/fzn_reader_fuzz -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=8192 -dict=../tests/fuzz/fzn.dict -print_final_stats=1 \
    corpus-fzn ../tests/fuzz/corpus/fzn 2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
echo "fuzz: XCSP3 reader and its map, ${seconds} s"
./tests/fuzz/xcsp3_reader_fuzz -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=8192 -dict=../tests/fuzz/xcsp3.dict -print_final_stats=1 \
    corpus-xcsp3 ../tests/fuzz/corpus/cspconv ../tests/tools/fixtures \
    2>&1 | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
