// Whole sequences against the virtual Wardpost in virtual time: the cost of
// the engine, handlers, parsers and device model per run, with no waiting.
#include <benchmark/benchmark.h>

#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

void BM_LoginReadout(benchmark::State& state) {
    for (auto _ : state) {
        CVirtualBench bench;
        bench.session.Login();
        bench.Run(1000);
        benchmark::DoNotOptimize(bench.session.Fields().m_loggedIn);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginReadout);

// An idle session: what the 20 ms poll tick costs while nothing happens, per
// virtual minute.
void BM_IdleMinute(benchmark::State& state) {
    CVirtualBench bench;
    for (auto _ : state) {
        bench.Run(60000);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleMinute);

}  // namespace
}  // namespace tarvik::test
