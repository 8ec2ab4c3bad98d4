#include "ConsoleProcessor.h"

namespace
{
// Values the editor only reads to draw: nothing else is ordered by them, and
// a plain store spares the audio thread a locked instruction for each.
template <typename T>
void publish (std::atomic<T>& to, T value) noexcept
{
    to.store (value, std::memory_order_relaxed);
}
} // namespace

void ConsoleProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    strip.prepare (sampleRate, maximumExpectedSamplesPerBlock, currentParams());
    setLatencySamples (strip.latency());
}

void ConsoleProcessor::publishMeters() noexcept
{
    const cs::StripMeters& m = strip.meters();
    publish (inputDb, m.inputDb);
    publish (outputDb, m.outputDb);
    publish (colourDb, m.colourDb);
    publish (grDb, m.grDb);
    publish (gateDb, m.gateDb);
    publish (matchDb, m.matchDb);
    publish (silentBlocksSkipped, strip.silentBlocksSkipped());
}

void ConsoleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int nIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int nOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n == 0 || nIn == 0)
        return;

    const cs::Params p = currentParams();
    publish (currentDesk, (int) p.desk);

    // A block the host marked silent is read as silence without reading it;
    // a mono input feeds both sides; a mono output takes their mean.
    const bool silentInput = buffer.hasBeenCleared();
    const float* inLeft = silentInput ? nullptr : buffer.getReadPointer (0);
    const float* inRight = silentInput ? nullptr : buffer.getReadPointer (juce::jmin (1, nIn - 1));
    float* outLeft = nOut >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* outRight = nOut >= 2 ? buffer.getWritePointer (1) : nullptr;

    strip.skipSilence (skipSilence.load (std::memory_order_relaxed));
    strip.process (inLeft, inRight, outLeft, outRight, n, p);
    for (int c = 2; c < nOut; ++c)
        buffer.clear (c, 0, n);
    publishMeters();
}
