// Heap held by one processor after prepareToPlay (48000, 512), without an
// editor: everything a hundred instances in a song would each keep.
//   make bench

#include "ConsoleProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace
{
// Small blocks from the arena plus large ones that malloc maps separately.
size_t heapInUse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void processorHeap (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        ConsoleProcessor warmUp; // JUCE's own one-off singletons, not the processor's
        warmUp.prepareToPlay (48000.0, 512);
    }
    double bytes = 0.0;
    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto processor = std::make_unique<ConsoleProcessor>();
        processor->prepareToPlay (48000.0, 512);
        bytes = (double) (heapInUse() - before);
        benchmark::DoNotOptimize (processor.get());
    }
    state.counters["heap_bytes"] = benchmark::Counter (bytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
} // namespace

BENCHMARK (processorHeap)->Iterations (3);
