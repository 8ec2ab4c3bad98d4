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
    playedOffline = isNonRealtime();
    lastPlayed = currentParams (playedOffline);
    holding = false;
    jumpsMet = jumpsAsked.load();
    strip.prepare (sampleRate, maximumExpectedSamplesPerBlock, lastPlayed);
    keepLatencies();
    setLatencySamples (strip.latency());
}

void ConsoleProcessor::showMeters (const cs::StripMeters& m) noexcept
{
    publish (published.inputDb, m.inputDb);
    publish (published.outputDb, m.outputDb);
    publish (published.colourDb, m.colourDb);
    publish (published.grDb, m.grDb);
    publish (published.gateDb, m.gateDb);
    publish (published.matchDb, m.matchDb);
}

cs::StripMeters ConsoleProcessor::meters() const noexcept
{
    return { published.inputDb.load(), published.outputDb.load(), published.colourDb.load(),
             published.grDb.load(),    published.gateDb.load(),   published.matchDb.load() };
}

cs::Params ConsoleProcessor::settingsToPlay (const cs::Params& live) noexcept
{
    // The parameters are read before the request: a block that first sees a
    // jump asked for played, the block before, only settings from before it.
    if (const uint32_t asked = jumpsAsked.load(); asked != jumpsMet)
    {
        jumpsMet = asked;
        holding = true;
    }
    if (holding && strip.outputSilent())
        holding = false; // in silence: the new settings take over and fade in
    if (holding)
    {
        auto before = lastPlayed;
        before.hushed = true;
        return before;
    }
    lastPlayed = live;
    return live;
}

void ConsoleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int nIn = juce::jmin (getMainBusNumInputChannels(), buffer.getNumChannels());
    const int nOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n == 0 || nIn == 0)
        return;

    // Into an offline render or out of one (a VST3 host's offline processing
    // or an LV2 host's freewheel, told block by block): the strip starts
    // afresh at once at the quality that mode plays, with no fade, so that an
    // export plays from its first sample as a fresh render does, whatever
    // played before it. A jump under way is taken at once as well.
    const bool offline = isNonRealtime();
    const cs::Params live = currentParams (offline);
    if (offline != playedOffline)
    {
        playedOffline = offline;
        holding = false;
        jumpsMet = jumpsAsked.load();
        strip.restart (live);
    }
    const cs::Params p = settingsToPlay (live);
    publish (currentDesk, (int) p.desk);

    // A block the host marked silent is read as silence without reading it;
    // a mono input feeds both sides; a mono output takes their mean.
    const bool silentInput = buffer.hasBeenCleared();
    const float* inLeft = silentInput ? nullptr : buffer.getReadPointer (0);
    const float* inRight = silentInput ? nullptr : buffer.getReadPointer (juce::jmin (1, nIn - 1));
    float* outLeft = nOut >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* outRight = nOut >= 2 ? buffer.getWritePointer (1) : nullptr;

    // The key bus, when the host has it on; otherwise the detectors hear silence.
    const float* keyLeft = nullptr;
    const float* keyRight = nullptr;
    if (const auto* key = getBus (true, 1); ! silentInput && key != nullptr && key->isEnabled())
    {
        const int first = key->getChannelIndexInProcessBlockBuffer (0);
        const int count = key->getNumberOfChannels();
        if (count > 0 && first >= nIn && first + count <= buffer.getNumChannels())
        {
            keyLeft = buffer.getReadPointer (first);
            keyRight = buffer.getReadPointer (first + juce::jmin (1, count - 1));
        }
    }

    strip.skipSilence (skipSilence.load (std::memory_order_relaxed));
    strip.process (inLeft, inRight, outLeft, outRight, n, p, keyLeft, keyRight);
    for (int c = 2; c < nOut; ++c)
        buffer.clear (c, 0, n);
    showMeters (strip.meters());
    publish (blocksSkipped, strip.silentBlocksSkipped());
}
