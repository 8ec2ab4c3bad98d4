#include "ConsoleProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary bytes to setStateInformation, as a damaged or hostile song
// would. Besides crashes and sanitizer reports, it fails when a state that
// loads leaves a parameter outside its range or not finite, when the sound
// after it is not finite, or when saving and loading it again is not stable.
namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state_fuzzer: %s\n", what);
    std::abort();
}

juce::MemoryBlock saved (ConsoleProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void checkParameters (ConsoleProcessor& p)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const float v = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            if (! std::isfinite (v) || v < range.start || v > range.end)
                fail ("a parameter outside its range after a load");
        }
}

void checkSound (ConsoleProcessor& p)
{
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin (0.07f * (float) (block * 64 + i)));
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("output not finite after a load");
    }
    p.releaseResources();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce; // processors start timers
    if (size > (1u << 20))
        return 0;

    ConsoleProcessor first;
    const auto before = saved (first);
    first.setStateInformation (data, (int) size);

    if (! ConsoleProcessor::isStateBlock (data, (int) size))
    {
        if (saved (first) != before)
            fail ("a rejected block changed the state");
        return 0;
    }

    checkParameters (first);

    // What this instance saves now must load into a fresh one and save the same again.
    const auto once = saved (first);
    ConsoleProcessor second;
    second.setStateInformation (once.getData(), (int) once.getSize());
    if (saved (second) != once)
        fail ("saving a loaded state and loading it again is not stable");

    checkSound (first);
    return 0;
}
