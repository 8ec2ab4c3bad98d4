#include "Channel.h"

#include "DeskTable.h"

#include <cmath>

namespace cs
{

void Channel::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    dynamics.reset (newSampleRate);
    for (int s = 0; s < 2; ++s)
    {
        eq[s].clear();
        tone[s].clear();
        bandwidthLp[s].clear();
        crosstalkLp[s].clear();
        hissLp[s].clear();
    }
    designValid = false;
}

bool Channel::designChanged (const Params& p) const noexcept
{
    if (! designValid || p.seed != lastSeed || p.drift != lastDrift)
        return true;

    const Params& l = lastParams;
    for (int i = 0; i < 4; ++i)
        if (p.gain[i] != l.gain[i] || p.freq[i] != l.freq[i] || p.q[i] != l.q[i])
            return true;

    return p.desk != l.desk || p.hpf != l.hpf || p.lpf != l.lpf || p.lfBell != l.lfBell || p.hfBell != l.hfBell
           || p.eqOn != l.eqOn;
}

void Channel::rebuild (const Params& p, const Tolerances& tol) noexcept
{
    const DeskDef& d = desk (p.desk);
    for (int s = 0; s < 2; ++s)
    {
        EqDesign next;
        next.build (p, sampleRate, &tol, s);
        eq[s].install (next);

        EqDesign toneNext;
        toneNext.buildTone (d, sampleRate);
        tone[s].install (toneNext);

        if (d.pre.bandwidthHz > 0.0f)
            bandwidthLp[s].setCorner (d.pre.bandwidthHz * tol.bandwidthMul[s], sampleRate);
        crosstalkLp[s].setCorner (1800.0, sampleRate);
        hissLp[s].setCorner (12000.0, sampleRate);
    }
    lastParams = p;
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

void Channel::crosstalk (float* left, float* right, int numSamples, float amount) noexcept
{
    // -66 dB just above 0 %, -40 dB at 100 %, mostly in the highs.
    const double k = std::pow (10.0, (26.0 * amount - 66.0) / 20.0);
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i], r = right[i];
        const double highL = l - crosstalkLp[0].lowPass (l);
        const double highR = r - crosstalkLp[1].lowPass (r);
        left[i] = static_cast<float> (l + k * highR);
        right[i] = static_cast<float> (r + k * highL);
    }
}

void Channel::hiss (float* samples, int numSamples, int side, double level) noexcept
{
    OnePole& lp = hissLp[side];
    for (int i = 0; i < numSamples; ++i)
    {
        hissState = hissState * 1664525u + 1013904223u;
        const double white = static_cast<double> (hissState >> 8) / 16777215.0 * 2.0 - 1.0;
        samples[i] = static_cast<float> (samples[i] + level * lp.lowPass (white) * 2.2);
    }
}

void Channel::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol) noexcept
{
    if (designChanged (p))
        rebuild (p, tol);

    const DeskDef& d = desk (p.desk);
    const bool bandwidth = d.pre.bandwidthHz > 0.0f;

    toneStage (left, numSamples, 0, bandwidth, std::pow (10.0, tol.trimDb[0] / 20.0));
    if (right != nullptr)
        toneStage (right, numSamples, 1, bandwidth, std::pow (10.0, tol.trimDb[1] / 20.0));

    auto runEq = [&]
    {
        eq[0].process (left, numSamples);
        if (right != nullptr)
            eq[1].process (right, numSamples);
    };

    if (p.dynFirst)
    {
        dynamics.process (left, right, numSamples, p, tol);
        runEq();
    }
    else
    {
        runEq();
        dynamics.process (left, right, numSamples, p, tol);
    }

    if (right != nullptr && p.crosstalk > 0.001f)
        crosstalk (left, right, numSamples, p.crosstalk);

    if (p.noise)
    {
        const double level = std::pow (10.0, (d.noiseFloorDb + tol.noiseDb) / 20.0) * 1.7;
        hiss (left, numSamples, 0, level);
        if (right != nullptr)
            hiss (right, numSamples, 1, level);
    }
}

} // namespace cs
