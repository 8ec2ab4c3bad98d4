#include "ConsoleProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Feeds arbitrary bytes to setStateInformation, as a damaged or hostile song
// would. Besides crashes and sanitizer reports, it fails when a state that
// loads leaves a parameter outside its range or not finite, when the sound
// after it is not finite, or when what is saved then does not bring a fresh
// instance to the same values, seed and preset, is refused by it, or saves
// again as anything else.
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

juce::String text (const juce::MemoryBlock& block)
{
    return block.getSize() > 9 ? juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)
                               : juce::String();
}

// Every value the sound depends on, plus seed and preset.
std::vector<double> snapshot (ConsoleProcessor& p)
{
    std::vector<double> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values.push_back (p.apvts.getRawParameterValue (ranged->getParameterID())->load());
    values.push_back ((double) p.seed());
    values.push_back ((double) p.bank.current());
    return values;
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
    // Processors start timers. Never shut down: at exit JUCE's own statics
    // may already be gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    if (size > (1u << 20))
        return 0;

    ConsoleProcessor first;
    const auto before = saved (first);
    const auto found = first.loadState (data, (int) size);
    if (found.loaded() != ConsoleProcessor::isStateBlock (data, (int) size))
        fail ("a load and the check of a block disagree");

    if (! found.loaded())
    {
        if (saved (first) != before)
            fail ("a rejected block changed the state");
        return 0;
    }

    checkParameters (first);

    // What this instance saves now must bring a fresh one to the same place.
    const auto once = saved (first);
    ConsoleProcessor second;
    if (const auto again = second.loadState (once.getData(), (int) once.getSize()); ! again.loaded())
    {
        std::fprintf (stderr, "refused because %s\nsaved: %s\n", again.refused.toRawUTF8(), text (once).toRawUTF8());
        fail ("a state that loaded saves as one that is refused");
    }
    if (const auto a = snapshot (first), b = snapshot (second); a != b)
    {
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k])
                std::fprintf (stderr, "value %d: %.9g, then %.9g\n", (int) k, a[k], b[k]);
        std::fprintf (stderr, "saved: %s\n", text (once).toRawUTF8());
        fail ("a saved state loads into a fresh instance differently");
    }
    // Saved once more, nothing moves: the saved form is where a song settles.
    if (saved (second) != once)
    {
        std::fprintf (stderr, "saved: %s\nthen: %s\n", text (once).toRawUTF8(), text (saved (second)).toRawUTF8());
        fail ("a saved state saves again differently");
    }

    checkSound (first);
    return 0;
}
