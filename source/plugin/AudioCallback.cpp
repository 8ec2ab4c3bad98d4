#include "ConsoleProcessor.h"

#include "DeskDelay.h"
#include "DeskTable.h"
#include "FastExp2.h"
#include "OversamplerDesign.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The table form: a meter shows tenths of a dB, and the library's logarithm
// was a noticeable share of a small block.
float levelDb (float peak) noexcept
{
    return peak > 0.0f ? juce::jmax (-100.0f, (float) cs::fast::decibels ((double) peak)) : -100.0f;
}

float outputGainFor (float outputDb) noexcept
{
    return outputDb > -100.0f ? std::pow (10.0f, outputDb / 20.0f) : 0.0f;
}

// Values the editor only reads to draw: nothing else is ordered by them, and
// a plain store spares the audio thread a locked instruction for each.
template <typename T>
void publish (std::atomic<T>& to, T value) noexcept
{
    to.store (value, std::memory_order_relaxed);
}

// Far above any real signal (+100 dBFS), low enough that no stage can overflow.
constexpr float largestInput = 1.0e5f;

// A NaN or infinite sample becomes silence and an absurd one is limited, so
// that one bad sample from upstream cannot poison every filter's memory.
float peakOfSafeCopy (float* samples, int n) noexcept
{
    // Four at a time while every sample is sound, which is nearly always;
    // a comparison with a NaN is false, so a NaN counts as unsound.
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int32_t Ints __attribute__ ((vector_size (16)));
    const Floats largest = { largestInput, largestInput, largestInput, largestInput };
    Floats peaks = {};
    Ints sound = { -1, -1, -1, -1 };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Floats x;
        std::memcpy (&x, samples + i, sizeof x);
        const Floats magnitude = (Floats) ((Ints) x & 0x7fffffff);
        sound &= magnitude <= largest;
        peaks = peaks < magnitude ? magnitude : peaks;
    }
    float peak = juce::jmax (juce::jmax (peaks[0], peaks[1]), juce::jmax (peaks[2], peaks[3]));
    if ((sound[0] & sound[1] & sound[2] & sound[3]) == 0)
    {
        i = 0; // an unsound sample somewhere: the careful loop from the start
        peak = 0.0f;
    }
    for (; i < n; ++i)
    {
        float x = samples[i];
        if (! (std::fabs (x) <= largestInput))
            samples[i] = x = std::isfinite (x) ? std::copysign (largestInput, x) : 0.0f;
        peak = juce::jmax (peak, std::fabs (x));
    }
    return peak;
}

// The colour meter falls by 15 % of the way every 512 samples at 48 kHz,
// whatever the host's block size and rate.
float colourFall (int numSamples, double sampleRate) noexcept
{
    return 1.0f - (float) std::pow (0.85, numSamples * (48000.0 / 512.0) / sampleRate);
}
} // namespace

void ConsoleProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    const int maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);

    designOversampler (oversampler);
    designOversampler (dryPath.filters());
    dryPath.reset();
    if (twiceBuffer.size() < (size_t) (4 * maxBlock))
        twiceBuffer.resize ((size_t) (4 * maxBlock));
    oversampledRate = 2.0 * sampleRate;
    preamp.reset (oversampledRate);
    channel.reset (sampleRate);

    // Keeps any larger allocation from an earlier, bigger block size.
    dryBuffer.setSize (2, maxBlock, false, false, true);
    workBuffer.setSize (2, maxBlock, false, false, true);

    outputGain.reset (sampleRate, 0.03);
    compareAmount.reset (sampleRate, 0.02);
    mixAmount.reset (sampleRate, 0.03);
    matchGain.reset (sampleRate, 0.3);
    outputLevel = {};
    colourFallOver = {};
    outputGain.setCurrentAndTargetValue (outputTarget());
    compareAmount.setCurrentAndTargetValue (raw.compare->load());
    mixAmount.setCurrentAndTargetValue (raw.mix->load() * 0.01f);
    matchGain.setCurrentAndTargetValue (1.0f);

    gainMatch.reset (sampleRate);

    measureLatency (sampleRate);
    wetPad.reset();
    dryPad.reset();
    restingAfterLast = lastBlockAtRest = false;
}

ConsoleProcessor::Settings ConsoleProcessor::settingsNow() const noexcept
{
    return { currentParams(),       raw.mix->load(),    raw.compare->load(), raw.gainMatch->load(),
             raw.output->load(), raw.polarity->load() };
}

float ConsoleProcessor::outputTarget() noexcept
{
    // The whole channel turns over, dry path included, so Mix, Compare and
    // gain match never cancel against it; the output's ramp makes the turn
    // a short fade through silence instead of a click.
    const float gain = (float) outputLevel (raw.output->load(), [] (double db) { return outputGainFor ((float) db); });
    return raw.polarity->load() > 0.5f ? -gain : gain;
}

bool ConsoleProcessor::everyMemoryAtRest() const noexcept
{
    return preamp.atRest() && oversampler.atRest() && dryPath.atRest() && channel.atRest() && wetPad.atRest()
           && dryPad.atRest() && ! outputGain.isSmoothing() && ! compareAmount.isSmoothing() && ! mixAmount.isSmoothing()
           && ! matchGain.isSmoothing() && gainMatch.atRest() && colourSmoothDb == colourBlockDb;
}

// A silent block after a whole block at rest with the same settings: that
// block played exact silence and changed nothing, so this one would too.
bool ConsoleProcessor::answerSilence (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
{
    if (! lastBlockAtRest || ! skipSilence.load (std::memory_order_relaxed))
        return false;
    const int n = buffer.getNumSamples();
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < numInputs; ++c)
        {
            const float* x = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
                if (x[i] != 0.0f)
                    return false;
        }
    if (! (settingsNow() == lastSettings))
        return false;

    for (int c = 0; c < numOutputs; ++c)
        buffer.clear (c, 0, n);
    channel.dynamics.restFor (n);
    gainMatch.restFor (n);
    publish (inputDb, -100.0f);
    publish (outputDb, -100.0f);
    // Only this thread counts, so no locked add is needed.
    publish (silentBlocksSkipped, silentBlocksSkipped.load (std::memory_order_relaxed) + 1);
    return true;
}

void ConsoleProcessor::measureLatency (double rate) noexcept
{
    // What the oversampling filters and each desk's fixed filters delay a
    // 1 kHz tone by; the host is told the slowest desk's, in whole samples.
    const double tone = juce::jmin (1000.0, 0.25 * rate);
    const double filters = oversampler.delayAt (tone / rate);
    int own[6], slowest = 0;
    for (int d = 0; d < 6; ++d)
    {
        own[d] = juce::jmax (0, (int) std::lround (filters + cs::deskDelay (cs::desk (d), tone, rate)));
        slowest = juce::jmax (slowest, own[d]);
    }
    for (int d = 0; d < 6; ++d)
        deskPadding[d] = slowest - own[d];
    setLatencySamples (slowest);
}

void ConsoleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int nIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int nOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n == 0 || nIn == 0)
        return;
    if (answerSilence (buffer, nIn, nOut))
        return;

    // Only a host that breaks its announced block size makes us allocate here.
    if (n > dryBuffer.getNumSamples() || n > workBuffer.getNumSamples())
    {
        dryBuffer.setSize (2, n, false, false, true);
        workBuffer.setSize (2, n, false, false, true);
        twiceBuffer.resize ((size_t) (4 * n));
    }

    const bool silentInput = buffer.hasBeenCleared();
    float inputPeak = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        if (silentInput)
        {
            dryBuffer.clear (c, 0, n);
        }
        else
        {
            dryBuffer.copyFrom (c, 0, buffer, juce::jmin (c, nIn - 1), 0, n);
            inputPeak = juce::jmax (inputPeak, peakOfSafeCopy (dryBuffer.getWritePointer (c), n));
        }
        workBuffer.copyFrom (c, 0, dryBuffer, c, 0, n);
    }
    publish (inputDb, levelDb (inputPeak));

    const Settings settings = settingsNow();
    const cs::Params& p = settings.params;
    publish (currentDesk, (int) p.desk);

    if (p.seed != tolSeed || p.drift != tolDrift)
    {
        tolerances = cs::Tolerances::make (p.seed, p.drift);
        tolSeed = p.seed;
        tolDrift = p.drift;
    }

    float* work[2] = { workBuffer.getWritePointer (0), workBuffer.getWritePointer (1) };
    float* dry[2] = { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    // Nothing hears the dry signal at Mix 100 % without Compare and gain match
    // (whose averages do not care about a few samples' delay).
    const float mixTarget = raw.mix->load() * 0.01f;
    const bool compareOn = raw.compare->load() > 0.5f;
    const bool gainMatchOn = raw.gainMatch->load() > 0.5f;
    const bool dryHeard = mixTarget < 1.0f || mixAmount.getCurrentValue() < 1.0f || compareOn
                          || compareAmount.getCurrentValue() > 0.0f || gainMatchOn;
    dryPath.process (dry[0], dry[1], n, dryHeard);
    dryPad.setDelay (deskPadding[p.desk]);
    dryPad.process (dry[0], dry[1], n);

    {
        oversampler.up (work[0], work[1], n, twiceBuffer.data());
        cs::ColourSums colour;
        preamp.process (twiceBuffer.data(), 2 * n, cs::desk (p.desk), p, tolerances, colour);
        colourBlockDb = colour.db();
        oversampler.down (twiceBuffer.data(), n, work[0], work[1]);
    }

    channel.process (work[0], work[1], n, p, tolerances);
    wetPad.setDelay (deskPadding[p.desk]);
    wetPad.process (work[0], work[1], n);

    if (colourBlockDb > colourSmoothDb)
        colourSmoothDb = colourBlockDb;
    else
        colourSmoothDb += (colourBlockDb - colourSmoothDb)
                          * (float) colourFallOver ((double) n, [this] (double length)
                                                    { return colourFall ((int) length, sampleRate); });
    // The last thousandth of a dB is not worth a meter that never settles.
    if (std::fabs (colourSmoothDb - colourBlockDb) < 0.001f)
        colourSmoothDb = colourBlockDb;
    publish (colourDb, colourSmoothDb);
    publish (grDb, channel.dynamics.grMaxDb);
    publish (gateDb, channel.dynamics.gateMaxDb);

    mixAmount.setTargetValue (mixTarget);
    if (mixAmount.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = mixAmount.getNextValue();
            for (int c = 0; c < 2; ++c)
                work[c][i] = dry[c][i] + (work[c][i] - dry[c][i]) * m;
        }
    }
    else if (const float m = mixAmount.getCurrentValue(); m != 1.0f) // all wet is the wet signal itself
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                work[c][i] = dry[c][i] + (work[c][i] - dry[c][i]) * m;
    }

    gainMatch.measure (dry[0], dry[1], work[0], work[1], n);
    matchGain.setTargetValue ((float) gainMatch.targetGain (gainMatchOn));

    compareAmount.setTargetValue (compareOn ? 1.0f : 0.0f);
    outputGain.setTargetValue (outputTarget());

    if (matchGain.isSmoothing() || compareAmount.isSmoothing() || outputGain.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float match = matchGain.getNextValue();
            const float compare = compareAmount.getNextValue();
            const float out = outputGain.getNextValue();
            for (int c = 0; c < 2; ++c)
                work[c][i] = ((1.0f - compare) * work[c][i] * match + compare * dry[c][i]) * out;
        }
    }
    else
    {
        // Settled: the same arithmetic with constants, which the compiler
        // runs several samples at a time; nothing to do at unity.
        const float match = matchGain.getCurrentValue();
        const float compare = compareAmount.getCurrentValue();
        const float out = outputGain.getCurrentValue();
        if (match != 1.0f || compare != 0.0f || out != 1.0f)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    work[c][i] = ((1.0f - compare) * work[c][i] * match + compare * dry[c][i]) * out;
    }

    if (gainMatchOn)
    {
        const float g = matchGain.getCurrentValue();
        publish (matchDb, g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f);
    }
    else
    {
        publish (matchDb, 0.0f);
    }

    if (nOut >= 2)
    {
        buffer.copyFrom (0, 0, workBuffer, 0, 0, n);
        buffer.copyFrom (1, 0, workBuffer, 1, 0, n);
    }
    else if (nOut == 1)
    {
        float* out = buffer.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            out[i] = (work[0][i] + work[1][i]) * 0.5f;
    }
    for (int c = 2; c < nOut; ++c)
        buffer.clear (c, 0, n);

    float outputPeak = 0.0f;
    for (int c = 0; c < nOut; ++c)
        outputPeak = juce::jmax (outputPeak, buffer.getMagnitude (c, 0, n));
    publish (outputDb, levelDb (outputPeak));

    const bool restingNow = ! p.noise && everyMemoryAtRest();
    lastBlockAtRest = restingAfterLast && restingNow && inputPeak == 0.0f && outputPeak == 0.0f && settings == lastSettings;
    restingAfterLast = restingNow;
    lastSettings = settings;
}
