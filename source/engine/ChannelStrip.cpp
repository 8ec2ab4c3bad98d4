#include "ChannelStrip.h"

#include "DeskDelay.h"
#include "DeskTable.h"
#include "DriveLevel.h"
#include "FastExp2.h"
#include "InputSafety.h"
#include "NoDenormals.h"
#include "Voicing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace cs
{

namespace
{
// The table form: a meter shows tenths of a dB, and the library's logarithm
// was a noticeable share of a small block.
float levelDb (float peak) noexcept
{
    return peak > 0.0f ? std::max (-100.0f, (float) fast::decibels ((double) peak)) : -100.0f;
}

float outputGainFor (float outputDb) noexcept
{
    return outputDb > -100.0f ? std::pow (10.0f, outputDb / 20.0f) : 0.0f;
}

// What LISTEN plays is the key itself, with no desk in between to bound it: a
// damaged key's sample is heard no louder than +24 dBFS, where no real key goes.
constexpr float loudestHeard = 16.0f;

// The largest magnitude among the whole fours of a block, four lanes at a
// time (one sample after another, a chain of dependent comparisons, cost
// about 2 % of a whole block), and whether every one was at most `limit`:
// a comparison with a NaN is false, so a NaN counts as over. Returns how
// many samples it read.
int peakOfFours (const float* samples, int n, float limit, float& peak, bool& allWithin) noexcept
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int32_t Ints __attribute__ ((vector_size (16)));
    const Floats limits = { limit, limit, limit, limit };
    Floats peaks = {};
    Ints within = { -1, -1, -1, -1 };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Floats x;
        std::memcpy (&x, samples + i, sizeof x);
        const Floats magnitude = (Floats) ((Ints) x & 0x7fffffff);
        within &= magnitude <= limits;
        peaks = peaks < magnitude ? magnitude : peaks;
    }
    peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
    allWithin = (within[0] & within[1] & within[2] & within[3]) != 0;
    return i;
}

// Makes every sample what the strip hears (heardSample) and returns their peak.
float peakOfSafeCopy (float* samples, int n) noexcept
{
    // Four at a time while every sample is sound, which is nearly always.
    float peak;
    bool sound;
    int i = peakOfFours (samples, n, largestInput, peak, sound);
    if (! sound)
    {
        i = 0; // an unsound sample somewhere: the careful loop from the start
        peak = 0.0f;
    }
    for (; i < n; ++i)
    {
        const float x = samples[i] = heardSample (samples[i]);
        peak = std::max (peak, std::fabs (x));
    }
    return peak;
}

float peakOf (const float* samples, int n) noexcept
{
    float peak;
    bool finite;
    int i = peakOfFours (samples, n, std::numeric_limits<float>::infinity(), peak, finite);
    for (; i < n; ++i)
        peak = std::max (peak, std::fabs (samples[i]));
    return peak;
}

bool allZero (const float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (samples[i] != 0.0f)
            return false;
    return true;
}

// The colour meter falls by 15 % of the way every 512 samples at 48 kHz,
// whatever the host's block size and rate.
float colourFall (int numSamples, double sampleRate) noexcept
{
    return 1.0f - (float) std::pow (0.85, numSamples * (48000.0 / 512.0) / sampleRate);
}
} // namespace

ChannelStrip::ChannelStrip() noexcept
{
    measureLatency (sampleRate);
}

void ChannelStrip::prepare (double newSampleRate, int maxBlock, const Params& p)
{
    sampleRate = newSampleRate;
    maxBlock = std::max (1, maxBlock);

    // Keeps any larger allocation from an earlier, bigger block size.
    oversampler.prepare (maxBlock);
    for (auto* side : { dry, work, key })
        for (int c = 0; c < 2; ++c)
            if (side[c].size() < (size_t) maxBlock)
                side[c].resize ((size_t) maxBlock);
    preamp.reset (2.0 * sampleRate, p.quality);
    measureLatency (sampleRate);
    restart (p);
}

void ChannelStrip::restart (const Params& p) noexcept
{
    oversampler.choose (p.quality);
    dryPath.filters().choose (p.quality);
    dryPath.reset();
    preamp.restart (p.quality);
    preamp.setStagesLag (oversampler.lagAtTwice (1000.0 / sampleRate));
    channel.reset (sampleRate);

    for (auto& ramp : driveLevel)
        ramp.reset (sampleRate, 0.03);
    driveLevelFresh = true;
    outputGain.reset (sampleRate, 0.03);
    compareAmount.reset (sampleRate, 0.02);
    mixAmount.reset (sampleRate, 0.03);
    matchGain.reset (sampleRate, 0.3);
    compareLevel.reset (sampleRate, 0.3);
    passage.reset (sampleRate, 0.03);
    listenAmount.reset (sampleRate, 0.02);
    listenAmount.jump (p.keyListen ? 1.0f : 0.0f);
    heardLevel.reset (sampleRate, 0.01);
    heardLevel.jump (1.0f);
    heardPad.reset();
    heardPadded = false;
    listened = { p.compOn, p.gateOn, p.compKey, p.gateKey };
    keyDelay.reset();
    keyWasHeard = false;
    outputLevel = {};
    colourFallOver = {};
    outputGain.jump (outputTarget (p));
    compareAmount.jump (p.compare ? 1.0f : 0.0f);
    mixAmount.jump (p.mix);
    matchGain.jump (1.0f);
    compareLevel.jump (1.0f);
    matchStarted = false;
    passage.jump (1.0f);
    playingDesk = p.desk;
    playingPolarity = p.polarity;
    turnedOver = false;
    nothingPlayedYet = true;
    colourBlockDb = colourSmoothDb = -100.0f;
    meterValues = {};

    gainMatch.reset (sampleRate);

    slotInUse = latencySlot (p.voicing);
    extraPad = extraPadFor (p);
    takePadding (p.quality);
    wetPad.reset();
    dryPad.reset();
    outputPad.reset();
    restingAfterLast = lastBlockAtRest = false;
}

void ChannelStrip::choosePaths (const PathChoice& choice) noexcept
{
    preamp.choosePaths (choice);
    channel.dynamics.choosePaths (choice);
    oversampler.usePlainChain (choice.plainOversampling);
    dryPath.filters().usePlainChain (choice.plainOversampling);
}

void ChannelStrip::measureLatency (double rate) noexcept
{
    // What the oversampling filters and each desk's fixed filters delay a
    // 1 kHz tone by; the slowest desk's, in whole samples, is the strip's.
    const double tone = std::min (1000.0, 0.25 * rate);
    for (int v = 0; v < latencySlots; ++v)
        for (int q = 0; q < qualityCount; ++q)
        {
            const double filters = OversamplingChain::delayAt ((Quality) q, tone / rate);
            int own[6], slowest = 0;
            for (int d = 0; d < 6; ++d)
            {
                own[d] = std::max (0, (int) std::lround (filters + deskDelay (desk (d), tone, rate, v)));
                slowest = std::max (slowest, own[d]);
            }
            for (int d = 0; d < 6; ++d)
                paddings[v][q][d] = slowest - own[d];
            latencies[v][q] = slowest;
        }
    takePadding (oversampler.quality());
}

void ChannelStrip::takePadding (Quality quality) noexcept
{
    const int q = (int) quality;
    std::copy (paddings[slotInUse][q], paddings[slotInUse][q] + 6, deskPadding);
    latencySamples = latencies[slotInUse][q];
}

int ChannelStrip::extraPadFor (const Params& p) const noexcept
{
    if (p.otherModeQuality < 1 || p.otherModeQuality > qualityCount)
        return 0;
    const int slot = latencySlot (p.voicing);
    return std::max (0, latencies[slot][p.otherModeQuality - 1] - latencies[slot][(int) p.quality]);
}

bool ChannelStrip::latencyChangeWaits (const Params& p) const noexcept
{
    if (p.quality != oversampler.quality() || extraPadFor (p) != extraPad)
        return true;
    const int q = (int) p.quality, next = latencySlot (p.voicing);
    return next != slotInUse && ! std::equal (paddings[next][q], paddings[next][q] + 6, paddings[slotInUse][q]);
}

// A new quality starts from rest at a block's start, once the output has
// faded to silence; the latency changes with it.
void ChannelStrip::useQuality (Quality quality) noexcept
{
    oversampler.choose (quality);
    dryPath.filters().choose (quality);
    dryPath.reset();
    preamp.restart (quality);
    preamp.setStagesLag (oversampler.lagAtTwice (1000.0 / sampleRate));
    takePadding (quality);
}

float ChannelStrip::outputTarget (const Params& p) noexcept
{
    // The whole channel turns over, dry path included, so Mix, Compare and
    // gain match never cancel against it; the turn waits for the output to
    // fade through silence (played ()), instead of a click.
    const float gain = (float) outputLevel (p.output, [] (double db) { return outputGainFor ((float) db); });
    return p.polarity ? -gain : gain;
}

bool ChannelStrip::everyMemoryAtRest() const noexcept
{
    return preamp.atRest() && oversampler.atRest() && dryPath.atRest() && channel.atRest() && wetPad.atRest()
           && dryPad.atRest() && outputPad.atRest() && ! outputGain.moving() && ! compareAmount.moving()
           && ! mixAmount.moving() && ! matchGain.moving() && ! compareLevel.moving() && ! passage.moving()
           && gainMatch.atRest() && colourSmoothDb == colourBlockDb && ! keyWasHeard && listenAmount.value() == 0.0f
           && ! listenAmount.moving() && ! driveLevel[0].moving() && ! driveLevel[1].moving();
}

void ChannelStrip::keepDriveLevel (float* left, float* right, int n, const Params& p) noexcept
{
    float* sides[2] = { left, right };
    for (int side = 0; side < 2; ++side)
    {
        const double drive = p.drive + tolerances.driveDb[side];
        // Desk and drive in one key: drives stay well inside +-1000 dB.
        const float target = (float) driveLevelGain[side] (p.desk * 1000.0 + drive,
                                                           [&p, drive] (double) { return driveMakeup (p.desk, drive); });
        auto& ramp = driveLevel[side];
        if (driveLevelFresh)
            ramp.jump (target);
        else
            ramp.setTarget (target);
        if (! ramp.moving() && ramp.value() == 1.0f)
            continue;
        float* x = sides[side];
        for (int i = 0; i < n; ++i)
            x[i] *= ramp.next();
    }
    driveLevelFresh = false;
}

// A silent block after a whole block at rest with the same settings: that
// block played exact silence and changed nothing, so this one would too.
bool ChannelStrip::answerSilence (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                                  const Params& p) noexcept
{
    if (! lastBlockAtRest || ! skipping)
        return false;
    if (inLeft != nullptr && ! (allZero (inLeft, n) && (inRight == inLeft || allZero (inRight, n))))
        return false;
    if (! (p == lastSettings))
        return false;
    // A key may sound while the channel is silent.
    if (p.keyHeard())
        return false;

    for (float* out : { outLeft, outRight })
        if (out != nullptr)
            std::fill (out, out + n, 0.0f);
    channel.dynamics.restFor (n);
    gainMatch.restFor (n);
    meterValues.inputDb = meterValues.outputDb = -100.0f;
    ++skipped;
    return true;
}

float ChannelStrip::safeCopyOfInput (const float* inLeft, const float* inRight, int n) noexcept
{
    float inputPeak = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        float* d = dry[c].data();
        if (inLeft == nullptr)
        {
            std::fill (d, d + n, 0.0f);
        }
        else
        {
            std::memcpy (d, c == 0 ? inLeft : inRight, sizeof (float) * (size_t) n);
            inputPeak = std::max (inputPeak, peakOfSafeCopy (d, n));
        }
        std::memcpy (work[c].data(), d, sizeof (float) * (size_t) n);
    }
    meterValues.inputDb = levelDb (inputPeak);
    return inputPeak;
}

void ChannelStrip::colourMeter (int n) noexcept
{
    if (colourBlockDb > colourSmoothDb)
        colourSmoothDb = colourBlockDb;
    else
        colourSmoothDb += (colourBlockDb - colourSmoothDb)
                          * (float) colourFallOver ((double) n, [this] (double length)
                                                    { return colourFall ((int) length, sampleRate); });
    // The last thousandth of a dB is not worth a meter that never settles.
    if (std::fabs (colourSmoothDb - colourBlockDb) < 0.001f)
        colourSmoothDb = colourBlockDb;
    meterValues.colourDb = colourSmoothDb;
}

void ChannelStrip::mix (float target, int n) noexcept
{
    float* w[2] = { work[0].data(), work[1].data() };
    const float* d[2] = { dry[0].data(), dry[1].data() };
    mixAmount.setTarget (target);
    if (mixAmount.moving())
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = mixAmount.next();
            for (int c = 0; c < 2; ++c)
                w[c][i] = d[c][i] + (w[c][i] - d[c][i]) * m;
        }
    }
    else if (const float m = mixAmount.value(); m != 1.0f) // all wet is the wet signal itself
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                w[c][i] = d[c][i] + (w[c][i] - d[c][i]) * m;
    }
}

void ChannelStrip::setMatchAndCompare (const Params& p) noexcept
{
    double match = gainMatch.targetGain (p.gainMatch);
    if (gainMatchStartsSettled (p.voicing))
    {
        // The first sound heard sets the gain at once, so a start never
        // plays the whole difference before the match glides down to it;
        // until a window is whole the gain follows the last block heard
        // within 50 ms, so a compressor's first moments are soon forgotten.
        const bool early = ! gainMatch.measured();
        if (p.gainMatch && early)
            match = gainMatch.correction();
        if (! matchStarted && gainMatch.heardSound())
        {
            if (p.gainMatch)
                matchGain.jump ((float) match);
            matchStarted = true;
        }
        else if (p.gainMatch && early && gainMatch.heardSound())
        {
            matchGain.glideTo ((float) match, (int) (0.05 * sampleRate));
        }
    }
    matchGain.setTarget ((float) match);

    // Compare plays the input as loud as the processed signal plays (its
    // match applied or not), so that a comparison is never one of level.
    const float level = (float) (match / gainMatch.correction());
    if (compareAmount.value() == 0.0f && ! compareAmount.moving())
        compareLevel.jump (level);
    else
        compareLevel.setTarget (level);
    compareAmount.setTarget (p.compare ? 1.0f : 0.0f);
}

void ChannelStrip::matchCompareOutput (int n) noexcept
{
    float* w[2] = { work[0].data(), work[1].data() };
    const float* d[2] = { dry[0].data(), dry[1].data() };
    if (matchGain.moving() || compareAmount.moving() || outputGain.moving() || compareLevel.moving())
    {
        for (int i = 0; i < n; ++i)
        {
            const float match = matchGain.next();
            const float compare = compareAmount.next();
            const float out = outputGain.next();
            const float level = compareLevel.next();
            for (int c = 0; c < 2; ++c)
                w[c][i] = ((1.0f - compare) * w[c][i] * match + compare * d[c][i] * level) * out;
        }
    }
    else
    {
        // Settled: the same arithmetic with constants, which the compiler
        // runs several samples at a time; nothing to do at unity.
        const float match = matchGain.value();
        const float compare = compareAmount.value();
        const float out = outputGain.value();
        const float level = compareLevel.value();
        if (match != 1.0f || compare != 0.0f || out != 1.0f)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    w[c][i] = ((1.0f - compare) * w[c][i] * match + compare * d[c][i] * level) * out;
    }
}

void ChannelStrip::fadeThroughSilence (int n) noexcept
{
    if (! passage.moving() && passage.value() == 1.0f)
        return;
    float* w[2] = { work[0].data(), work[1].data() };
    for (int i = 0; i < n; ++i)
    {
        // S-shaped: no corner at either end to splash above the note.
        const float t = passage.next();
        const float g = t * t * (3.0f - 2.0f * t);
        w[0][i] *= g;
        w[1][i] *= g;
    }
}

Params ChannelStrip::played (const Params& asked) noexcept
{
    if (nothingPlayedYet || outputSilent())
    {
        playingDesk = asked.desk;
        // Turned over in silence, the output's gain takes its new sign at once.
        turnedOver = playingPolarity != asked.polarity && ! nothingPlayedYet;
        playingPolarity = asked.polarity;
    }
    nothingPlayedYet = false;
    Params p = asked;
    p.desk = playingDesk;
    p.polarity = playingPolarity;
    return p;
}

KeyFeed ChannelStrip::takeKey (const float* keyLeft, const float* keyRight, int n, const Params& p) noexcept
{
    // A key switch that fades out still hears the key until the fade ends.
    const bool wanted = p.keyHeard() || channel.dynamics.keyStillHeard() || listenAmount.value() > 0.0f
                        || listenAmount.moving();
    if (! wanted)
    {
        // A key taken up again starts from silence, not from what it last held.
        if (keyWasHeard)
            keyDelay.reset();
        keyWasHeard = false;
        return {};
    }
    keyWasHeard = true;
    for (int c = 0; c < 2; ++c)
    {
        float* k = key[c].data();
        const float* from = c == 0 || keyRight == nullptr ? keyLeft : keyRight;
        if (from == nullptr)
        {
            std::fill (k, k + n, 0.0f);
        }
        else
        {
            std::memcpy (k, from, sizeof (float) * (size_t) n);
            peakOfSafeCopy (k, n);
        }
    }
    // The main signal reaches the dynamics after the oversampling and the desk's fixed filters.
    keyDelay.setDelay (latencySamples - deskPadding[p.desk]);
    keyDelay.process (key[0].data(), key[1].data(), n);
    return { key[0].data(), key[1].data() };
}

// Which detector LISTEN plays, and whether it hears the key: the compressor's
// unless only the gate is in (or keyed) with the compressor out.
bool ChannelStrip::Listened::hearsAs (const Listened& other) const noexcept
{
    const bool gate = ! compOn && (gateOn || gateKey), otherGate = ! other.compOn && (other.gateOn || other.gateKey);
    return gate == otherGate && (gate ? gateKey == other.gateKey : compKey == other.compKey);
}

// The settings the channel runs with: while LISTEN plays and what it hears is
// to change, the detector's switches wait until that part has faded out.
Params ChannelStrip::listenedThrough (const Params& p) noexcept
{
    const bool listening = p.keyListen || listenAmount.value() > 0.0f || listenAmount.moving();
    if (! listening)
    {
        listened = { p.compOn, p.gateOn, p.compKey, p.gateKey };
        heardLevel.jump (1.0f);
        return p;
    }
    const Listened asked { p.compOn, p.gateOn, p.compKey, p.gateKey };
    if (asked.hearsAs (listened) || (heardLevel.value() == 0.0f && ! heardLevel.moving()))
    {
        listened = asked;
        heardLevel.setTarget (1.0f);
        return p;
    }
    heardLevel.setTarget (0.0f);
    Params held = p;
    held.compOn = listened.compOn;
    held.gateOn = listened.gateOn;
    held.compKey = listened.compKey;
    held.gateKey = listened.gateKey;
    return held;
}

// Listening fades the output over to what the detector hears.
void ChannelStrip::listen (int n, int desk) noexcept
{
    if (listenAmount.value() == 0.0f && ! listenAmount.moving())
    {
        if (heardPadded)
            heardPad.reset();
        heardPadded = false;
        return;
    }
    heardPadded = true;
    float* h[2] = { key[0].data(), key[1].data() };
    heardPad.setDelay (deskPadding[desk]);
    heardPad.process (h[0], h[1], n);
    float* w[2] = { work[0].data(), work[1].data() };
    for (int i = 0; i < n; ++i)
    {
        const float a = listenAmount.next();
        const float g = heardLevel.next();
        for (int c = 0; c < 2; ++c)
            w[c][i] += (std::clamp (h[c][i], -loudestHeard, loudestHeard) * g - w[c][i]) * a;
    }
}

float ChannelStrip::writeOutput (float* outLeft, float* outRight, int n) const noexcept
{
    const float* w[2] = { work[0].data(), work[1].data() };
    if (outLeft == nullptr)
        return 0.0f;
    if (outRight != nullptr)
    {
        std::memcpy (outLeft, w[0], sizeof (float) * (size_t) n);
        std::memcpy (outRight, w[1], sizeof (float) * (size_t) n);
        return std::max (peakOf (outLeft, n), peakOf (outRight, n));
    }
    for (int i = 0; i < n; ++i)
        outLeft[i] = (w[0][i] + w[1][i]) * 0.5f;
    return peakOf (outLeft, n);
}

void ChannelStrip::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                            const Params& asked, const float* keyLeft, const float* keyRight) noexcept
{
    NoDenormals noDenormals;
    if (n <= 0 || answerSilence (inLeft, inRight, outLeft, outRight, n, asked))
        return;

    // Only a host that breaks its announced block size makes us allocate here.
    if ((size_t) n > work[0].size())
        for (auto* side : { dry, work, key })
            for (int c = 0; c < 2; ++c)
                side[c].resize ((size_t) n);
    if (n > oversampler.capacityFrames())
        oversampler.prepare (n);

    // Another quality has other filters and another latency: the output
    // fades to silence first, and the change is made between two blocks. A
    // voicing or the other mode's quality that pads the desks otherwise
    // moves the signal in time and waits as a quality does; one that pads
    // them alike goes at once.
    if (asked.quality != oversampler.quality() || latencySlot (asked.voicing) != slotInUse
        || extraPadFor (asked) != extraPad)
    {
        if (! latencyChangeWaits (asked))
            slotInUse = latencySlot (asked.voicing);
        else if (outputSilent())
        {
            slotInUse = latencySlot (asked.voicing);
            extraPad = extraPadFor (asked);
            useQuality (asked.quality);
        }
    }
    const Params p = played (asked);
    const bool waiting = latencyChangeWaits (p) || p.hushed || p.desk != asked.desk || p.polarity != asked.polarity;
    passage.setTarget (waiting ? 0.0f : 1.0f);

    // A change that waits for silence is made on the sample the fade reaches
    // it, whatever the host's block size: the block plays in two parts.
    if (passage.moving() && passage.targetValue() == 0.0f && passage.remaining() < n)
    {
        const int k = passage.remaining();
        auto at = [k] (auto* x) { return x != nullptr ? x + k : nullptr; };
        process (inLeft, inRight, outLeft, outRight, k, asked, keyLeft, keyRight);
        const StripMeters first = meterValues;
        process (at (inLeft), at (inRight), at (outLeft), at (outRight), n - k, asked, at (keyLeft), at (keyRight));
        meterValues.inputDb = std::max (meterValues.inputDb, first.inputDb);
        meterValues.outputDb = std::max (meterValues.outputDb, first.outputDb);
        meterValues.grDb = std::max (meterValues.grDb, first.grDb);
        meterValues.gateDb = std::max (meterValues.gateDb, first.gateDb);
        return;
    }

    const float inputPeak = safeCopyOfInput (inLeft, inRight == nullptr ? inLeft : inRight, n);

    if (p.seed != tolSeed || p.drift != tolDrift)
    {
        tolerances = Tolerances::make (p.seed, p.drift);
        tolSeed = p.seed;
        tolDrift = p.drift;
    }

    float* w[2] = { work[0].data(), work[1].data() };
    float* d[2] = { dry[0].data(), dry[1].data() };
    // Nothing hears the dry signal at Mix 100 % without Compare and gain match
    // (whose averages do not care about a few samples' delay).
    const bool dryHeard = p.mix < 1.0f || mixAmount.value() < 1.0f || p.compare || compareAmount.value() > 0.0f
                          || p.gainMatch;
    dryPath.process (d[0], d[1], n, dryHeard);
    dryPad.setDelay (deskPadding[p.desk]);
    dryPad.process (d[0], d[1], n);

    float* twice = oversampler.upToTwice (w[0], w[1], n);
    ColourSums colour;
    if (oversampler.quality() == Quality::twice)
    {
        preamp.process (twice, 2 * n, desk (p.desk), p, tolerances, colour);
    }
    else
    {
        preamp.emphasise (twice, 2 * n, desk (p.desk), p, tolerances);
        preamp.shape (oversampler.upFromTwice (n), oversampler.factor() * n, colour);
        preamp.deEmphasise (oversampler.downToTwice (n), 2 * n);
    }
    colourBlockDb = colour.db();
    oversampler.downFromTwice (n, w[0], w[1]);
    if (p.voicing >= 1)
        keepDriveLevel (w[0], w[1], n, p);

    channel.process (w[0], w[1], n, listenedThrough (p), tolerances, takeKey (keyLeft, keyRight, n, p));
    wetPad.setDelay (deskPadding[p.desk]);
    wetPad.process (w[0], w[1], n);

    colourMeter (n);
    meterValues.grDb = channel.dynamics.grMaxDb;
    meterValues.gateDb = channel.dynamics.gateMaxDb;

    mix (p.mix, n);

    gainMatch.leaveOutTheOnset (gainMatchStartsSettled (p.voicing));
    gainMatch.measure (d[0], d[1], w[0], w[1], n);
    // Listening goes through Output (and its fades), after what gain match measures.
    listenAmount.setTarget (p.keyListen ? 1.0f : 0.0f);
    listen (n, p.desk);
    setMatchAndCompare (p);
    if (turnedOver)
        outputGain.jump (outputTarget (p));
    else
        outputGain.setTarget (outputTarget (p));
    turnedOver = false;
    matchCompareOutput (n);
    outputPad.setDelay (extraPad);
    outputPad.process (w[0], w[1], n);
    fadeThroughSilence (n);

    const float g = matchGain.value();
    meterValues.matchDb = ! p.gainMatch ? 0.0f : g > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (g)) : -100.0f;

    const float outputPeak = writeOutput (outLeft, outRight, n);
    meterValues.outputDb = levelDb (outputPeak);

    const bool restingNow = ! p.noise && everyMemoryAtRest();
    lastBlockAtRest = restingAfterLast && restingNow && inputPeak == 0.0f && outputPeak == 0.0f && asked == lastSettings;
    restingAfterLast = restingNow;
    lastSettings = asked;
}

} // namespace cs
