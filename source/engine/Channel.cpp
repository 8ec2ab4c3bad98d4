#include "Channel.h"

#include "DeskTable.h"
#include "Voicing.h"

#include <algorithm>
#include <cmath>

namespace cs
{

namespace
{
// Power of unit white noise through the one-pole low-pass of coefficient c,
// between two frequencies given as fractions of the rate, from the closed form
// of the integral of (1 - c)^2 / (1 - 2 c cos w + c^2).
double onePoleBandPower (double c, double low, double high) noexcept
{
    const double pi = 3.14159265358979323846;
    auto integral = [c, pi] (double fraction)
    {
        const double w = 2.0 * pi * fraction;
        const double a = fraction >= 0.5 ? pi / 2.0 : std::atan ((1.0 + c) / (1.0 - c) * std::tan (w / 2.0));
        return 2.0 / (1.0 - c * c) * a;
    };
    return (1.0 - c) * (1.0 - c) / pi * (integral (high) - integral (low));
}

double hissBandPower (double sampleRate, double top) noexcept
{
    const double c = OnePole::coefFor (12000.0, sampleRate);
    return onePoleBandPower (c, 20.0 / sampleRate, std::fmin (top, 0.5 * sampleRate) / sampleRate);
}
} // namespace

double Channel::hissScaleFor (double rate) noexcept
{
    if (rate == 48000.0 || ! (rate > 40.0))
        return 1.0;
    const double top = std::fmin (20000.0, 0.5 * rate);
    return std::sqrt (hissBandPower (48000.0, top) / hissBandPower (rate, top));
}

void Channel::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    hissScale = hissScaleFor (newSampleRate);
    dynamics.reset (newSampleRate);
    // The same hiss from every start, so that two renders of a song are alike.
    hissState = hissStart;
    for (int s = 0; s < 2; ++s)
    {
        eq[s].clear();
        tone[s].clear();
        bandwidthLp[s].clear();
        crosstalkLp[s].clear();
        hissLp[s].clear();
    }
    designValid = false;
    orderKnown = false;
    orderFade.left = 0;
}

bool Channel::designChanged (const Params& p) const noexcept
{
    return ! designValid || p.seed != lastSeed || p.drift != lastDrift
           || static_cast<const FilterSettings&> (p) != lastDesign;
}

void Channel::rebuild (const Params& p, const Tolerances& tol) noexcept
{
    const DeskDef& d = desk (p.desk);
    // The fixed filters follow only the desk, the voicing and the channel's tolerances.
    const bool fixedAsBefore = designValid && p.desk == lastDesign.desk && p.voicing == lastDesign.voicing
                               && p.seed == lastSeed && p.drift == lastDrift;
    for (int s = 0; s < 2; ++s)
    {
        // A change of sections while playing crossfades over 10 ms; the first
        // design after a reset has nothing to fade from.
        const int fade = designValid ? static_cast<int> (0.01 * sampleRate) : 0;
        EqDesign next;
        next.build (p, sampleRate, &tol, s, &eq[s].design);
        eq[s].install (next, fade);
        if (fixedAsBefore)
            continue;

        // From voicing 1 the bandwidth limit is a section among the tone filters.
        const double bandwidthHz = d.pre.bandwidthHz > 0.0f ? d.pre.bandwidthHz * tol.bandwidthMul[s] : 0.0;
        EqDesign toneNext;
        toneNext.buildTone (d, sampleRate, p.voicing, bandwidthHz, &tone[s].design);
        tone[s].install (toneNext, fade);

        if (bandwidthHz > 0.0)
            bandwidthLp[s].setCorner (bandwidthHz, sampleRate);
        crosstalkLp[s].setCorner (1800.0, sampleRate);
        hissLp[s].setCorner (12000.0, sampleRate);
    }
    lastDesign = p;
    lastSeed = p.seed;
    lastDrift = p.drift;
    designValid = true;
    ++rebuilds;
}

void Channel::toneStage (float* samples, int numSamples, int side, bool bandwidth, double trim) noexcept
{
    Cascade& cascade = tone[side];
    OnePole& lp = bandwidthLp[side];
    for (int i = 0; i < numSamples; ++i)
    {
        double x = cascade.tick (samples[i]);
        if (bandwidth)
            x = lp.lowPass (x);
        samples[i] = static_cast<float> (x * trim);
    }
}

void Channel::toneStage (float* left, float* right, int numSamples, bool bandwidth, Pair trim) noexcept
{
    PolePair lp = PolePair::load (bandwidthLp[0], bandwidthLp[1]);
    CascadePair (tone[0], tone[1])
        .withTick (
            [&] (auto&& cascade)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    Pair x = cascade (pairOf (left[i], right[i]));
                    if (bandwidth)
                        x = lp.lowPass (x);
                    x *= trim;
                    left[i] = static_cast<float> (x[0]);
                    right[i] = static_cast<float> (x[1]);
                }
            });
    lp.store (bandwidthLp[0], bandwidthLp[1]);
}

// -66 dB just above 0 %, -40 dB at 100 %, mostly in the highs.
void Channel::crosstalk (float* left, float* right, int numSamples, double k) noexcept
{
    PolePair lp = PolePair::load (crosstalkLp[0], crosstalkLp[1]);
    for (int i = 0; i < numSamples; ++i)
    {
        const Pair x = pairOf (left[i], right[i]);
        const Pair high = x - lp.lowPass (x);
        left[i] = static_cast<float> (x[0] + k * high[1]);
        right[i] = static_cast<float> (x[1] + k * high[0]);
    }
    lp.store (crosstalkLp[0], crosstalkLp[1]);
}

namespace
{
// The hiss generator's linear congruential step, and the same step taken n times at once.
constexpr uint32_t hissMul = 1664525u, hissAdd = 1013904223u;

uint32_t hissAfter (uint32_t state, int n) noexcept
{
    uint32_t mul = 1, add = 0, stepMul = hissMul, stepAdd = hissAdd;
    for (uint32_t k = (uint32_t) n; k != 0; k >>= 1)
    {
        if (k & 1u)
        {
            mul *= stepMul;
            add = add * stepMul + stepAdd;
        }
        stepAdd = (stepMul + 1u) * stepAdd;
        stepMul *= stepMul;
    }
    return mul * state + add;
}

inline double hissSample (uint32_t state) noexcept
{
    return static_cast<double> (state >> 8) / 16777215.0 * 2.0 - 1.0;
}
} // namespace

void Channel::hiss (float* samples, int numSamples, int side, double level) noexcept
{
    OnePole& lp = hissLp[side];
    for (int i = 0; i < numSamples; ++i)
    {
        hissState = hissState * hissMul + hissAdd;
        samples[i] = static_cast<float> (samples[i] + level * lp.lowPass (hissSample (hissState)) * 2.2);
    }
}

void Channel::hiss (float* left, float* right, int numSamples, double level) noexcept
{
    // One sequence: the left side takes its first numSamples values, the right the next.
    uint32_t stateLeft = hissState;
    uint32_t stateRight = hissAfter (hissState, numSamples);
    PolePair lp = PolePair::load (hissLp[0], hissLp[1]);
    for (int i = 0; i < numSamples; ++i)
    {
        stateLeft = stateLeft * hissMul + hissAdd;
        stateRight = stateRight * hissMul + hissAdd;
        const Pair white = pairOf ((double) (stateLeft >> 8), (double) (stateRight >> 8)) / 16777215.0 * 2.0 - 1.0;
        const Pair y = pairOf (left[i], right[i]) + level * lp.lowPass (white) * 2.2;
        left[i] = static_cast<float> (y[0]);
        right[i] = static_cast<float> (y[1]);
    }
    lp.store (hissLp[0], hissLp[1]);
    hissState = stateRight;
}

void Channel::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                       KeyFeed key) noexcept
{
    if (designChanged (p))
        rebuild (p, tol);
    if (right == nullptr)
    {
        // The right side is not played, so nothing would run its fades out.
        eq[1].stopFading();
        tone[1].stopFading();
    }

    const DeskDef& d = desk (p.desk);
    const bool bandwidth = d.pre.bandwidthHz > 0.0f && ! bandwidthIsASection (p.voicing);

    // Moving the dynamics around the EQ changes what the detector hears at
    // once: the order as it was fades out under the new one instead.
    if (! orderKnown)
    {
        dynamicsFirst = p.dynFirst;
        orderKnown = true;
    }
    else if (p.dynFirst != dynamicsFirst && orderFade.left == 0)
    {
        orderFade.eq[0] = eq[0];
        orderFade.eq[1] = eq[1];
        orderFade.dynamics = dynamics;
        orderFade.length = orderFade.left = std::max (1, static_cast<int> (0.01 * sampleRate));
        dynamicsFirst = p.dynFirst;
    }

    auto gainOfDb = [] (double db) { return std::pow (10.0, db / 20.0); };
    const double trimLeft = trimGain[0] (tol.trimDb[0], gainOfDb);
    const double trimRight = trimGain[1] (tol.trimDb[1], gainOfDb);
    const bool crosstalkOn = right != nullptr && p.crosstalk > 0.001f;
    const double crosstalkAmount = crosstalkOn ? crosstalkGain (26.0 * p.crosstalk - 66.0, gainOfDb) : 0.0;
    const double hissLevel = p.noise ? hissGain (d.noiseFloorDb + tol.noiseDb, gainOfDb) * 1.7 * hissScale : 0.0;

    // A feedback compressor's chain from sample to sample leaves the processor
    // idle for most of each sample, so the other stages run alongside it; on
    // their own, stage by stage keeps more in registers and is quicker.
    // With a key the stages run one by one: the dynamics' own loop takes it.
    // A switch fading in the dynamics runs in their own loop too.
    // A kept gate record runs the dynamics' own loop, which writes it.
    const bool together = p.compOn && d.comp.feedback && ! key && right != nullptr && ! dynamics.keepsGateRecord() && dynamics.switchesSettled (p)
                          && CascadePair::sameShape (tone[0], tone[1]) && CascadePair::sameShape (eq[0], eq[1]);
    if (together && orderFade.left == 0)
    {
        Stages stages { bandwidth, dynamicsFirst, crosstalkOn, p.noise, pairOf (trimLeft, trimRight), crosstalkAmount,
                        hissLevel };
        processTogether (left, right, numSamples, p, tol, stages);
    }
    else
    {
        processStageByStage (left, right, numSamples, p, tol, bandwidth, trimLeft, trimRight, crosstalkAmount,
                             hissLevel, key);
    }

    for (int s = 0; s < 2; ++s)
    {
        eq[s].snapToZero();
        tone[s].snapToZero();
        bandwidthLp[s].snapToZero();
        crosstalkLp[s].snapToZero();
    }
}

namespace
{
// What each stage of the stage-by-stage path leaves: its output as a float.
inline Pair asFloats (Pair x) noexcept
{
    typedef float Floats __attribute__ ((vector_size (8)));
    return __builtin_convertvector (__builtin_convertvector (x, Floats), Pair);
}
} // namespace

// Every stage in one pass over the samples, each rounded to a float where the
// stage-by-stage path stores one, so both give the same bits.
void Channel::processTogether (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                               const Stages& stages) noexcept
{
    CascadePair toneCascade (tone[0], tone[1]);
    CascadePair eqCascade (eq[0], eq[1]);
    const bool eqRuns = eqCascade.sections() > 0;
    PolePair bandwidthPole = PolePair::load (bandwidthLp[0], bandwidthLp[1]);
    Dynamics::Block block;
    const bool dynamicsRun = dynamics.begin (block, p, tol);
    Dynamics::Block b = block; // a local whose address never leaves, so it stays in registers

    eqCascade.withTick (
        [&] (auto&& eqTick)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                Pair x = toneCascade.tick (pairOf (left[i], right[i]));
                if (stages.bandwidth)
                    x = bandwidthPole.lowPass (x);
                x = asFloats (x * stages.trim);

                if (stages.dynamicsFirst)
                {
                    if (dynamicsRun)
                        x = asFloats (b.step (x));
                    if (eqRuns)
                        x = asFloats (eqTick (x));
                }
                else
                {
                    if (eqRuns)
                        x = asFloats (eqTick (x));
                    if (dynamicsRun)
                        x = asFloats (b.step (x));
                }

                left[i] = static_cast<float> (x[0]);
                right[i] = static_cast<float> (x[1]);
            }
        });

    if (dynamicsRun)
        block = b;
    dynamics.end (block, numSamples);
    bandwidthPole.store (bandwidthLp[0], bandwidthLp[1]);

    // Stages after the compressor would wait for it in the loop above.
    if (stages.crosstalk)
        crosstalk (left, right, numSamples, stages.crosstalkGain);
    if (stages.hiss)
        hiss (left, right, numSamples, stages.hissLevel);
}

void Channel::processStageByStage (float* left, float* right, int numSamples, const Params& p,
                                   const Tolerances& tol, bool bandwidth, double trimLeft, double trimRight,
                                   double crosstalkAmount, double hissLevel, KeyFeed key) noexcept
{
    if (right != nullptr && CascadePair::sameShape (tone[0], tone[1]))
    {
        toneStage (left, right, numSamples, bandwidth, pairOf (trimLeft, trimRight));
    }
    else
    {
        toneStage (left, numSamples, 0, bandwidth, trimLeft);
        if (right != nullptr)
            toneStage (right, numSamples, 1, bandwidth, trimRight);
    }

    if (orderFade.left > 0)
        orderCrossfade (left, right, numSamples, p, tol, key);
    else
        eqAndDynamics (eq, dynamics, dynamicsFirst, left, right, numSamples, p, tol, key);

    if (right != nullptr && p.crosstalk > 0.001f)
        crosstalk (left, right, numSamples, crosstalkAmount);

    if (p.noise)
    {
        if (right != nullptr)
            hiss (left, right, numSamples, hissLevel);
        else
            hiss (left, numSamples, 0, hissLevel);
    }
}

void Channel::eqAndDynamics (Cascade (&cascades)[2], Dynamics& stage, bool dynamicsBefore, float* left, float* right,
                             int numSamples, const Params& p, const Tolerances& tol, KeyFeed key) noexcept
{
    auto runEq = [&]
    {
        if (right != nullptr && CascadePair::sameShape (cascades[0], cascades[1]))
        {
            CascadePair (cascades[0], cascades[1]).process (left, right, numSamples);
            return;
        }
        cascades[0].process (left, numSamples);
        if (right != nullptr)
            cascades[1].process (right, numSamples);
    };

    if (dynamicsBefore)
    {
        stage.process (left, right, numSamples, p, tol, key);
        runEq();
    }
    else
    {
        runEq();
        stage.process (left, right, numSamples, p, tol, key);
    }
}

void Channel::orderCrossfade (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                              KeyFeed key) noexcept
{
    // A few milliseconds at a time, the order as it was on copies of the signal and the key.
    constexpr int chunk = 256;
    float was[2][chunk], keyWas[2][chunk];
    float grMax = 0.0f, gateMax = 0.0f;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int m = std::min (chunk, numSamples - start);
        float* now[2] = { left + start, right != nullptr ? right + start : nullptr };
        std::copy (now[0], now[0] + m, was[0]);
        if (now[1] != nullptr)
            std::copy (now[1], now[1] + m, was[1]);
        KeyFeed keyNow, keyThen;
        if (key)
        {
            keyNow = { key.left + start, key.right != nullptr ? key.right + start : nullptr };
            std::copy (keyNow.left, keyNow.left + m, keyWas[0]);
            if (keyNow.right != nullptr)
                std::copy (keyNow.right, keyNow.right + m, keyWas[1]);
            keyThen = { keyWas[0], keyNow.right != nullptr ? keyWas[1] : nullptr };
        }

        eqAndDynamics (eq, dynamics, dynamicsFirst, now[0], now[1], m, p, tol, keyNow);
        grMax = std::max (grMax, dynamics.grMaxDb);
        gateMax = std::max (gateMax, dynamics.gateMaxDb);
        eqAndDynamics (orderFade.eq, orderFade.dynamics, ! dynamicsFirst, was[0], now[1] != nullptr ? was[1] : nullptr,
                       m, p, tol, keyThen);

        for (int i = 0; i < m; ++i)
        {
            // S-shaped, as the sections' crossfade.
            const double t = 1.0 - (double) orderFade.left / orderFade.length;
            const double w = t * t * (3.0 - 2.0 * t);
            if (orderFade.left > 0)
                --orderFade.left;
            for (int c = 0; c < 2; ++c)
                if (now[c] != nullptr)
                    now[c][i] = static_cast<float> (was[c][i] + (now[c][i] - was[c][i]) * w);
        }
    }
    dynamics.grMaxDb = grMax;
    dynamics.gateMaxDb = gateMax;
}

bool Channel::atRest() const noexcept
{
    if (orderFade.left > 0)
        return false;
    for (int s = 0; s < 2; ++s)
        if (! eq[s].atRest() || ! tone[s].atRest() || bandwidthLp[s].state != 0.0 || crosstalkLp[s].state != 0.0)
            return false;
    return dynamics.atRest();
}

} // namespace cs
