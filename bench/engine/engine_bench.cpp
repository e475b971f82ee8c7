// Network cycles on generated problems: cycles per second, and the table entries a cycle
// that recomputed every input would visit, per second (what the live inputs save).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/vorix.h"
#include "problems.h"

namespace {

std::unique_ptr<VORIX> load(const std::string& text) {
    auto net = std::make_unique<VORIX>();
    std::istringstream in(text);
    // A problem that does not load aborts the whole run, rather than letting an unloaded network
    // be timed.
    if (!net->read_csp(in, "bench")) std::abort();
    return net;
}

long table_entries(const VORIX& net) {
    long entries = 0;
    for (unsigned v = 0; v < net.num_variables; ++v)
        entries += net.con_count[v];
    return entries;
}

// Runs cycles; a solved or stopped network is restarted so every measured cycle works.
void run_cycles(benchmark::State& state, const std::string& text, int model) {
    // Loading and the first initiate stay outside the timed loop; the fixed seed precedes initiate
    // so that draws made there repeat from run to run.
    auto net = load(text);
    net->model = static_cast<Model>(model);
    net->random.seed(1);
    net->initiate();
    long visited = 0;
    for (auto _ : state) {
        visited += table_entries(*net);
        if (net->iteration() || net->memory_exceeded) {
            // Restarting is not a cycle, so the clock stands still meanwhile. The generator is not
            // seeded again here.
            state.PauseTiming();
            net->initiate();
            state.ResumeTiming();
        }
    }
    // kIsRate divides the count by the elapsed time.
    state.counters["cycles/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["entries/s"] = benchmark::Counter(double(visited), benchmark::Counter::kIsRate);
    state.counters["nodes"] = double(net->num_constraints);
}

const std::string& random200() {
    // Built on the first call and kept for later ones. Of the 19900 pairs among 200 variables a
    // tenth, about 1990, are constrained, each with about 45% of its value pairs forbidden.
    static const std::string text = problems::random_binary(200, 10, 0.1, 0.45, 3);
    return text;
}
const std::string& queens100() {
    static const std::string text = problems::queens_pairs(100);
    return text;
}
const std::string& at_most() {
    static const std::string text = problems::at_most_heavy(200, 10, 400, 12, 5);
    return text;
}

void BM_Random200x10(benchmark::State& s) {
    run_cycles(s, random200(), static_cast<int>(s.range(0)));
}
void BM_Queens100(benchmark::State& s) {
    run_cycles(s, queens100(), static_cast<int>(s.range(0)));
}
void BM_AtMostHeavy(benchmark::State& s) {
    run_cycles(s, at_most(), static_cast<int>(s.range(0)));
}

void BM_LoadQueens100(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(load(queens100()));
    state.counters["MB/s"] = benchmark::Counter(
        double(queens100().size()) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

// Each Arg arrives as range(0), which run_cycles casts to Model.
BENCHMARK(BM_Random200x10)->Arg(0)->Arg(1)->Arg(2)->ArgName("model");
BENCHMARK(BM_Queens100)->Arg(0)->Arg(1)->ArgName("model");
BENCHMARK(BM_AtMostHeavy)->Arg(0)->Arg(1)->Arg(2)->ArgName("model");
BENCHMARK(BM_LoadQueens100)->Unit(benchmark::kMillisecond);
