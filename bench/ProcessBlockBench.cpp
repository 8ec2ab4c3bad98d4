// Cost of processBlock per stereo frame at 48 kHz, in 512-frame blocks unless
// a case says otherwise.
//   make bench

#include "ConsoleProcessor.h"
#include "Preset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace
{
constexpr int defaultBlockSize = 512;

void set (ConsoleProcessor& processor, const juce::String& id, float value)
{
    if (auto* p = processor.apvts.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Everything in: both filters, all four bands, compressor, gate, drive and hiss.
void heaviest (ConsoleProcessor& processor, int desk)
{
    set (processor, "desk", (float) desk);
    set (processor, "hpf", 0.5f);
    set (processor, "lpf", 0.5f);
    for (const char* id : { "lf_gain", "lmf_gain", "hmf_gain", "hf_gain" })
        set (processor, id, 6.0f);
    set (processor, "comp_on", 1.0f);
    set (processor, "comp_thresh", -30.0f);
    set (processor, "gate_on", 1.0f);
    set (processor, "drive", 12.0f);
    set (processor, "noise", 1.0f);
}

void runBlocks (benchmark::State& state, const std::function<void (ConsoleProcessor&)>& setUp,
                const std::function<void (ConsoleProcessor&, int64_t)>& eachBlock = {},
                int blockSize = defaultBlockSize)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ConsoleProcessor processor;
    setUp (processor);
    processor.prepareToPlay (48000.0, blockSize);

    // Program-like input: noise at about -12 dBFS with a low sine under it;
    // the key input, when the case turns it on, takes the same.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
    juce::Random random (1);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f) + 0.2f * std::sin (0.01f * (float) i));
    juce::MidiBuffer midi;

    int64_t block = 0;
    for (auto _ : state)
    {
        if (eachBlock)
            eachBlock (processor, block++);
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Seconds per stereo frame, printed with an SI prefix ("58.2n" is 58.2 ns).
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void defaults (benchmark::State& state)
{
    runBlocks (state, [] (ConsoleProcessor&) {});
}

// Small host buffers: the same settings in blocks of range(0) frames.
void defaultsInSmallBlocks (benchmark::State& state)
{
    runBlocks (state, [] (ConsoleProcessor&) {}, {}, (int) state.range (0));
}

void heaviestInSmallBlocks (benchmark::State& state)
{
    runBlocks (state, [] (ConsoleProcessor& p) { heaviest (p, 1); }, {}, (int) state.range (0));
}

// A silent track: digital silence in, long after the last sound (hiss off).
void silence (benchmark::State& state)
{
    const int desk = (int) state.range (0);
    juce::ScopedJuceInitialiser_GUI juce;
    ConsoleProcessor processor;
    heaviest (processor, desk);
    set (processor, "noise", 0.0f);
    processor.prepareToPlay (48000.0, defaultBlockSize);
    juce::AudioBuffer<float> buffer (2, defaultBlockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 48000 * 20 / defaultBlockSize; ++b) // 20 s: every tail has died away
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    for (auto _ : state)
    {
        // Zeros written as a host writes them, so the plug-in has to look at every sample.
        for (int c = 0; c < 2; ++c)
            std::fill_n (buffer.getWritePointer (c), defaultBlockSize, 0.0f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * defaultBlockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void deskPreset (benchmark::State& state)
{
    const auto preset = presets::factoryPresets()[(size_t) state.range (0) + 1]; // "<desk> Desk"
    state.SetLabel (preset.name.toStdString());
    runBlocks (state,
               [&preset] (ConsoleProcessor& p)
               {
                   for (const auto& v : preset.values)
                       set (p, v.id, v.value);
               });
}

void heaviestSetting (benchmark::State& state)
{
    const int desk = (int) state.range (0);
    runBlocks (state, [desk] (ConsoleProcessor& p) { heaviest (p, desk); });
}

// The heaviest setting at a finer quality: range(1) is 1 for four times the
// rate, 2 for eight times with the smoothed curve (0 is heaviestSetting).
void heaviestAtQuality (benchmark::State& state)
{
    const int desk = (int) state.range (0);
    const float quality = (float) state.range (1);
    runBlocks (state,
               [desk, quality] (ConsoleProcessor& p)
               {
                   heaviest (p, desk);
                   set (p, "quality", quality);
               });
}

// The heaviest setting with the compressor and the gate listening to a
// stereo key input.
void heaviestKeyed (benchmark::State& state)
{
    const int desk = (int) state.range (0);
    runBlocks (state,
               [desk] (ConsoleProcessor& p)
               {
                   auto layout = p.getBusesLayout();
                   layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
                   p.setBusesLayout (layout);
                   heaviest (p, desk);
                   set (p, "comp_key", 1.0f);
                   set (p, "gate_key", 1.0f);
               });
}

// Parallel processing: half dry, so the dry signal takes its aligning filters.
void parallelMix (benchmark::State& state)
{
    runBlocks (state, [] (ConsoleProcessor& p) { set (p, "mix", 50.0f); });
}

// An EQ knob automated every block: the filters are designed afresh each
// time, on the voicing the second argument names.
void eqKnobMovingEveryBlock (benchmark::State& state)
{
    const int desk = (int) state.range (0);
    const int32_t voicing = (int32_t) state.range (1);
    runBlocks (
        state,
        [desk, voicing] (ConsoleProcessor& p)
        {
            heaviest (p, desk);
            p.setVoicing (voicing);
        },
        [] (ConsoleProcessor& p, int64_t block) { set (p, "lmf_gain", (block & 1) ? 6.0f : 5.0f); });
}
} // namespace

BENCHMARK (defaults);
BENCHMARK (defaultsInSmallBlocks)->Arg (64)->Arg (32);
BENCHMARK (heaviestInSmallBlocks)->Arg (64);
BENCHMARK (deskPreset)->DenseRange (0, 5);
BENCHMARK (heaviestSetting)->DenseRange (0, 5);
BENCHMARK (heaviestAtQuality)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 1, 2 } });
BENCHMARK (heaviestKeyed)->DenseRange (0, 5);
BENCHMARK (eqKnobMovingEveryBlock)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 0, 1 } });
BENCHMARK (parallelMix);
BENCHMARK (silence)->DenseRange (0, 5);

