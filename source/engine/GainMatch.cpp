#include "GainMatch.h"

#include "Cascade.h"
#include "OnePole.h"

#include <cmath>

namespace cs
{

namespace
{
constexpr double silence = 1e-7;     // about -70 dB: a window below this is a pause
constexpr double quietest = 1e-9;     // a processed side this far down is still measured, to be lifted 24 dB
constexpr double relativeGate = 0.1; // windows 10 dB under the level are tails and gaps, not programme

// Memories far below anything a float shows come to rest exactly.
Pair snapped (Pair m) noexcept
{
    return pairOf (OnePole::snappedToZero (m[0]), OnePole::snappedToZero (m[1]));
}
} // namespace

void GainMatch::reset (double sampleRate) noexcept
{
    dry = {};
    wet = {};
    weighting = KWeighting::design (sampleRate);
    stepLength = sampleRate >= 20.0 ? (int) std::lround (0.1 * sampleRate) : 2;
    stepPosition = stepsSeen = stepIndex = windowCount = windowIndex = 0;
    dryLevel = wetLevel = 0.0;
    lastBlockDry = lastBlockWet = 0.0;
    soundHeard = onsetPassed = false;
}

void GainMatch::measure (const float* dryL, const float* dryR, const float* wetL, const float* wetR, int n) noexcept
{
    // Coefficients and memories stay in registers through each run; the dry
    // and processed pairs run side by side, neither waiting on the other.
    const Biquad& sh = weighting.shelf;
    const Biquad& hp = weighting.highPass;
    const Pair sb0 = pairOf (sh.b0), sb1 = pairOf (sh.b1), sb2 = pairOf (sh.b2), sa1 = pairOf (sh.a1),
               sa2 = pairOf (sh.a2);
    const Pair hb0 = pairOf (hp.b0), hb1 = pairOf (hp.b1), hb2 = pairOf (hp.b2), ha1 = pairOf (hp.a1),
               ha2 = pairOf (hp.a2);

    int i = 0;
    Pair blockDry {}, blockWet {};
    while (i < n)
    {
        const int run = n - i < stepLength - stepPosition ? n - i : stepLength - stepPosition;
        Pair d00 = dry.memory[0][0], d01 = dry.memory[0][1], d10 = dry.memory[1][0], d11 = dry.memory[1][1];
        Pair w00 = wet.memory[0][0], w01 = wet.memory[0][1], w10 = wet.memory[1][0], w11 = wet.memory[1][1];
        Pair drySum = dry.stepSum, wetSum = wet.stepSum;
        for (const int end = i + run; i < end; ++i)
        {
            Pair d = pairOf (dryL[i], dryR[i]), w = pairOf (wetL[i], wetR[i]);
            d = sectionTick (d, sb0, sb1, sb2, sa1, sa2, d00, d01);
            w = sectionTick (w, sb0, sb1, sb2, sa1, sa2, w00, w01);
            d = sectionTick (d, hb0, hb1, hb2, ha1, ha2, d10, d11);
            w = sectionTick (w, hb0, hb1, hb2, ha1, ha2, w10, w11);
            drySum += d * d;
            wetSum += w * w;
        }
        dry.memory[0][0] = snapped (d00), dry.memory[0][1] = snapped (d01);
        dry.memory[1][0] = snapped (d10), dry.memory[1][1] = snapped (d11);
        wet.memory[0][0] = snapped (w00), wet.memory[0][1] = snapped (w01);
        wet.memory[1][0] = snapped (w10), wet.memory[1][1] = snapped (w11);
        blockDry += drySum - dry.stepSum;
        blockWet += wetSum - wet.stepSum;
        dry.stepSum = drySum;
        wet.stepSum = wetSum;

        stepPosition += run;
        if (stepPosition == stepLength)
            finishStep();
    }
    if (n > 0 && (blockDry[0] + blockDry[1]) / (2.0 * n) > silence)
    {
        lastBlockDry = (blockDry[0] + blockDry[1]) / (2.0 * n);
        lastBlockWet = (blockWet[0] + blockWet[1]) / (2.0 * n);
        soundHeard = true;
    }
}

void GainMatch::restFor (int n) noexcept
{
    // At rest the weighting puts out exact zeros, which add nothing to a sum.
    while (n > 0)
    {
        const int run = n < stepLength - stepPosition ? n : stepLength - stepPosition;
        stepPosition += run;
        n -= run;
        if (stepPosition == stepLength)
            finishStep();
    }
}

double GainMatch::gatedMean (const double* windows, int count, double floor) noexcept
{
    double sum = 0.0;
    int heard = 0;
    for (int k = 0; k < count; ++k)
        if (windows[k] > floor)
        {
            sum += windows[k];
            ++heard;
        }
    if (heard == 0)
        return 0.0;
    const double gate = relativeGate * sum / heard;
    double kept = 0.0;
    int keptCount = 0;
    for (int k = 0; k < count; ++k)
        if (windows[k] > floor && windows[k] > gate)
        {
            kept += windows[k];
            ++keptCount;
        }
    return kept / keptCount;
}

void GainMatch::finishStep() noexcept
{
    const double perSample = 1.0 / (2.0 * stepLength);
    dry.steps[stepIndex] = (dry.stepSum[0] + dry.stepSum[1]) * perSample;
    wet.steps[stepIndex] = (wet.stepSum[0] + wet.stepSum[1]) * perSample;
    dry.stepSum = wet.stepSum = Pair {};
    stepIndex = (stepIndex + 1) & 3;
    stepPosition = 0;
    if (stepsSeen < 4)
        ++stepsSeen;

    auto window = [this] (const Side& s)
    {
        double sum = 0.0;
        for (int k = 0; k < stepsSeen; ++k)
            sum += s.steps[(stepIndex - 1 - k) & 3];
        return sum / stepsSeen;
    };
    // A window of pause (the dry side near silence) is left out on both
    // sides, so the correction holds through it.
    const double dryWindow = window (dry);
    if (! (dryWindow > silence))
        return;
    if (onsetLeftOut && ! onsetPassed && windowCount == 0)
    {
        // The first step of sound starts no window and joins none.
        onsetPassed = true;
        stepsSeen = 0;
        return;
    }
    dry.windows[windowIndex] = dryWindow;
    wet.windows[windowIndex] = window (wet);
    windowIndex = (windowIndex + 1) % windowsKept;
    if (windowCount < windowsKept)
        ++windowCount;
    dryLevel = gatedMean (dry.windows, windowCount, silence);
    wetLevel = gatedMean (wet.windows, windowCount, quietest);
}

bool GainMatch::atRest() const noexcept
{
    for (const Side* s : { &dry, &wet })
        for (const auto& section : s->memory)
            for (const Pair& m : section)
                if (m[0] != 0.0 || m[1] != 0.0)
                    return false;
    return true;
}

namespace
{
double limitedMatch (double dryLevel, double wetLevel) noexcept
{
    if (! (dryLevel > silence) || ! (wetLevel > quietest))
        return 1.0;
    const double g = std::sqrt (dryLevel / wetLevel);
    return g < GainMatch::minGain ? GainMatch::minGain : (g > GainMatch::maxGain ? GainMatch::maxGain : g);
}
} // namespace

double GainMatch::targetGain (bool enabled) const noexcept
{
    return enabled ? limitedMatch (dryLevel, wetLevel) : 1.0;
}

double GainMatch::correction() const noexcept
{
    return measured() ? limitedMatch (dryLevel, wetLevel) : limitedMatch (lastBlockDry, lastBlockWet);
}

} // namespace cs
