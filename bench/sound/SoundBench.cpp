// Synthesis cost: the whole set of eleven effects (what a run pays at most
// once, the first time each sound is heard), and each kind on its own.
#include <benchmark/benchmark.h>

#include "sound/CribSound.h"

namespace pegloft {
namespace {

void BM_SynthesizeAllEleven(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    for (int k = 0; k < SoundKindCount; ++k)
      bytes += SynthesizeSound(static_cast<TSoundKind>(k)).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_SynthesizeAllEleven)->Unit(benchmark::kMillisecond);

void BM_SynthesizeOne(benchmark::State& state) {
  const auto kind = static_cast<TSoundKind>(state.range(0));
  state.SetLabel(SoundFileName(kind));
  for (auto _ : state) benchmark::DoNotOptimize(SynthesizeSound(kind));
}
BENCHMARK(BM_SynthesizeOne)->DenseRange(0, SoundKindCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pegloft

BENCHMARK_MAIN();
