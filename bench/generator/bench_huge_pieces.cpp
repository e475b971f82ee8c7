// How long one slice takes inside a huge piece of a file (a header of 199 x 2^31 numbers, a
// matrix of 46341 x 46341 entries, 2^31 records of one combination): the window reports its
// progress after every slice of 50000 units, so a slice must stay far below a second however
// large the piece.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "generator/generation_job.h"

namespace {

constexpr std::uint64_t window_slice = 50000;

GeneratorParameters huge_piece(int which) {
    GeneratorParameters p;
    p.variables = 199;
    p.filename = "/dev/null";
    switch (which) {
    case 0: // the header
        p.values = 2147483647;
        p.include_atmost = true;
        p.atmost_count = p.atmost_arity = p.atmost_tightness = 1;
        break;
    case 1: // one matrix
        p.values = 46341;
        p.include_binary = true;
        p.binary_density = 100;
        p.binary_tightness = 50;
        break;
    default: // the records of one combination
        p.values = 5;
        p.include_illegal = true;
        p.illegal_density = 100;
        p.illegal_tightness = 2147483647;
        break;
    }
    return p;
}

void SliceInsideHugePiece(benchmark::State& state) {
    GenerationOptions options;
    options.seeded = true;
    options.seed = 1;
    GenerationJob job(huge_piece(static_cast<int>(state.range(0))), options);
    if (!job.start()) {
        state.SkipWithError("the job did not start");
        return;
    }
    double moved = 0;
    for (auto _ : state) {
        const double before = job.progress().done;
        job.step(window_slice);
        moved += job.progress().done > before;
    }
    state.counters["share_moved"] = moved / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(window_slice));
    job.cancel();
}
BENCHMARK(SliceInsideHugePiece)
    ->ArgName("header_matrix_records")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

} // namespace
