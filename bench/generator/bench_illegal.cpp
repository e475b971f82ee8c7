// Speed of the illegal generator: it visits 2^N combinations with one draw each, so it must
// be bound by the draws (density 0) and by the writes (density above 0), not by formatting.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "generator/gen_general.h"
#include "generator/generation_job.h"
#include "support/output_file.h"
#include "generator/work_estimate.h"

namespace {

// The whole-file writer, recursive combin, into a buffered file on /dev/null.
void IllegalWriter(benchmark::State& state) {
    const int variables = static_cast<int>(state.range(0));
    const double density = static_cast<double>(state.range(1)) / 100;
    OutputFile file;
    if (!file.open("/dev/null")) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    GeneratorState writers(file.stream(), SeedClock::fixed(1));
    for (auto _ : state)
        gen_illegal(writers, variables, 10, density, 1);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(illegal_combinations(variables)));
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(file.bytes()), benchmark::Counter::kIsRate);
}
BENCHMARK(IllegalWriter)
    ->Args({20, 0})
    ->Args({24, 0})
    ->Args({20, 10})
    ->Args({20, 100})
    ->Unit(benchmark::kMillisecond);

// The draws alone: what one combination cannot cost less than.
void DrawsOnly(benchmark::State& state) {
    const auto count =
        static_cast<std::int64_t>(illegal_combinations(static_cast<int>(state.range(0))));
    srand48(1);
    for (auto _ : state) {
        double sum = 0;
        for (std::int64_t i = 0; i < count; ++i)
            sum += drand48();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DrawsOnly)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);

// The sliced job as the window and mkprob-batch run it, writing a real file.
void IllegalJob(benchmark::State& state) {
    GeneratorParameters p;
    p.variables = static_cast<int>(state.range(0));
    p.values = 10;
    p.include_illegal = true;
    p.illegal_density = static_cast<int>(state.range(1));
    p.illegal_tightness = 1;
    const char* tmp = std::getenv("TMPDIR");
    p.filename = std::string(tmp != nullptr ? tmp : "/tmp") + "/mkprob-bench.csp";
    GenerationOptions options;
    options.seeded = true;
    options.seed = 1;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        GenerationJob job(p, options);
        job.start();
        while (job.step(1u << 16)) {
        }
        bytes = job.bytes();
    }
    std::remove(p.filename.c_str());
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(illegal_combinations(p.variables)));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(IllegalJob)->Args({20, 1})->Args({24, 1})->Args({20, 100})->Unit(benchmark::kMillisecond);

} // namespace
