#include "Dynamics.h"

#include "ControlMapping.h"
#include "DeskTable.h"
#include "FastExp2.h"
#include "GainComputer.h"

#include <cmath>

namespace cs
{
using dynamics::larger;

void Dynamics::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    envelopes = {};
    feedbackLevelScale = 1.0;
    resting = false;
    averaging = false;
    sidechainLp[0].clear();
    sidechainLp[1].clear();
    keyLp[0].clear();
    keyLp[1].clear();
    makeupNow = -1.0;
    makeupLeft = 0;

    const double fs = sampleRate;
    atRate.rms = std::exp (-1.0 / (0.008 * fs));
    atRate.average = std::exp (-1.0 / (1.5 * fs));
    atRate.gateEnvelope = std::exp (-1.0 / (0.05 * fs));
    atRate.open = std::exp (-1.0 / (0.0008 * fs));
    atRate.close = std::exp (-1.0 / (0.12 * fs));
    atRate.hold = static_cast<int32_t> (0.03 * fs);
    timing = {};
}

const Dynamics::Timing& Dynamics::timingFor (const Params& p) noexcept
{
    if (timing.desk == p.desk && timing.ratioKnob == p.compRatio && timing.releaseKnob == p.compRelease
        && timing.fast == p.compFast)
        return timing;

    const CompSpec& d = desk (p.desk).comp;
    const double fs = sampleRate;
    timing.desk = p.desk;
    timing.ratioKnob = p.compRatio;
    timing.releaseKnob = p.compRelease;
    timing.fast = p.compFast;
    timing.ratio = d.ratio.at (p.compRatio);
    timing.releaseS = releaseSeconds (d, p.compRelease);
    timing.cRelease = timing.releaseS < 0.0 ? 0.0 : std::exp (-1.0 / (timing.releaseS * fs));
    double attack = (p.compFast ? d.attackFastMs : d.attackMs) * 0.001;
    if (attack < 2e-5)
        attack = 2e-5;
    timing.cA = std::exp (-1.0 / (attack * fs));
    return timing;
}

void Dynamics::aimMakeup (double target) noexcept
{
    if (makeupNow < 0.0)
    {
        makeupNow = makeupTarget = target;
        makeupLeft = 0;
        return;
    }
    if (target == makeupTarget)
        return;
    makeupTarget = target;
    makeupLeft = static_cast<int32_t> (0.03 * sampleRate);
    if (makeupLeft <= 0)
    {
        makeupNow = target;
        makeupLeft = 0;
        return;
    }
    makeupStep = (target - makeupNow) / makeupLeft;
}

void Dynamics::restFor (int numSamples) noexcept
{
    if (! averaging || envelopes.grAverage == 0.0)
        return;
    // With the reduction at rest (0) the average's step is exactly this product.
    double average = envelopes.grAverage;
    for (int i = 0; i < numSamples; ++i)
        average *= averageCoef;
    envelopes.grAverage = average < 1.0e-9 ? 0.0 : average;
}

bool Dynamics::begin (Block& b, const Params& p, const Tolerances& tol, bool keyed) noexcept
{
    // Both off: the samples pass untouched, so only what a sample would reset is reset.
    // Switched out, the compressor applies no make-up: switched in again, it
    // glides up to its setting from there.
    if (! p.compOn)
    {
        makeupNow = makeupTarget = 1.0;
        makeupLeft = 0; // a glide cut short by the switch must not resume later
    }

    b.gateOn = p.gateOn;
    b.compOn = p.compOn;
    if (! p.gateOn && ! p.compOn && ! keyed)
        return false;

    const CompSpec& d = desk (p.desk).comp;
    // The key is not in a feedback desk's loop, so keyed it listens ahead of the gain.
    const bool feedback = d.feedback && ! (keyed && p.compKey);
    b.keyFed = keyed;
    b.gateKeyed = keyed && p.gateKey;
    b.compKeyed = keyed && p.compKey;
    b.listenToGate = p.listensToGate();
    const double fs = sampleRate;

    const Timing& timed = timingFor (p);
    b.autoRelease = timed.releaseS < 0.0;
    b.cRelease = timed.cRelease;
    b.cA = timed.cA;
    b.attackRest = 1.0 - timed.cA;
    b.cRms = atRate.rms;
    b.rmsRest = 1.0 - atRate.rms;
    b.cAvg = atRate.average;
    b.cEnv = atRate.gateEnvelope;
    b.cOpen = atRate.open;
    b.cClose = atRate.close;
    b.holdLength = atRate.hold;
    b.fs = fs;

    b.threshold = p.compThresh + tol.thresholdDb;
    auto gainOfKnob = [] (double db) { return std::pow (10.0, db / 20.0); };
    if (p.compOn)
        aimMakeup (makeupGain (p.compMakeup, gainOfKnob));
    // The static curve in the arrangement step() takes it: the slope above
    // the knee, and the knee's parabola as a scale on the square of how far
    // into the knee the level is.
    const GainComputer curve = GainComputer::of (d, timed.ratio, feedback);
    b.grScale = curve.slope;
    b.halfKnee = curve.kneeDb / 2.0;
    b.kneeScale = curve.kneeDb > 0.0 ? curve.slope / (2.0 * curve.kneeDb) : 0.0;
    b.knee = curve.kneeDb;
    b.hardAttack = b.attackRest * b.grScale;
    b.hardRelease = (1.0 - b.cRelease) * b.grScale;
    b.kneeAttack = b.attackRest * b.kneeScale;
    b.kneeRelease = (1.0 - b.cRelease) * b.kneeScale;

    b.sidechainHpf = d.sidechainHpfHz > 0.0f;
    if (b.sidechainHpf)
    {
        const double c = OnePole::coefFor (d.sidechainHpfHz, fs);
        sidechainLp[0].coef = c;
        sidechainLp[1].coef = c;
        keyLp[0].coef = c;
        keyLp[1].coef = c;
    }
    b.sidechainLeft = sidechainLp[0];
    b.sidechainRight = sidechainLp[1];
    b.keyLeft = keyLp[0];
    b.keyRight = keyLp[1];

    b.gateOpen = gateOpenGain (p.gateThresh, gainOfKnob);
    b.gateFloor = gateFloorGain (-p.gateRange, gainOfKnob);

    b.exact = exactFunctions;
    b.feedback = feedback;
    b.rms = d.rmsDetector;
    b.saturation = d.saturation;
    b.e = envelopes;
    b.grMax = 0.0;
    b.gateLowest = 1.0;

    b.makeupLeft = p.compOn ? makeupLeft : 0;
    b.makeupNow = makeupNow;
    b.makeupStep = makeupStep;
    b.makeupTarget = makeupTarget;
    b.makeup = p.compOn ? makeupNow : 1.0;
    b.detectorScale = feedback && d.rmsDetector ? std::sqrt (b.rmsRest) : 1.0;
    b.feedbackScale = 0.5 / larger (b.makeup, 1e-9) * b.detectorScale;
    // The level the last sample left carries the scale of the desk and rate
    // it was made with; another desk or rate hears it in its own.
    if (b.detectorScale != feedbackLevelScale)
        b.e.feedbackLevel *= b.detectorScale / feedbackLevelScale;
    return true;
}

void Dynamics::passedUntouched (int numSamples) noexcept
{
    if (numSamples > 0)
    {
        envelopes.gateGain = 1.0;
        envelopes.grState = 0.0;
        envelopes.feedbackLevel = 0.0;
    }
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    resting = true;
    averaging = false;
}

void Dynamics::keepKeyedMemories (const Block& b) noexcept
{
    sidechainLp[0] = b.sidechainLeft;
    sidechainLp[1] = b.sidechainRight;
    keyLp[0] = b.keyLeft;
    keyLp[1] = b.keyRight;
}

void Dynamics::end (const Block& b, int numSamples) noexcept
{
    if (! b.gateOn && ! b.compOn)
    {
        if (b.keyFed) // listening ran the detector's high-pass
            keepKeyedMemories (b);
        passedUntouched (numSamples);
        return;
    }

    if (b.compOn)
    {
        makeupLeft = b.makeupLeft;
        makeupNow = b.makeupNow;
    }

    // Envelopes far below what a float output shows (a gain a ten-millionth
    // of a dB from its resting place) come to rest exactly, so that a long
    // silence ends in envelopes that stay put.
    Envelopes e = b.e;
    feedbackLevelScale = b.detectorScale;
    OnePole sidechainLeft = b.sidechainLeft, sidechainRight = b.sidechainRight;
    auto snap = [] (double& x, double tiny)
    {
        if (x < tiny && x > -tiny)
            x = 0.0;
    };
    snap (e.grState, 1.0e-7);
    snap (e.grAverage, 1.0e-9);
    snap (e.meanSquare, 1.0e-30);
    snap (e.gateEnv, 1.0e-15);
    snap (e.feedbackLevel, 1.0e-15);
    sidechainLeft.snapToZero();
    sidechainRight.snapToZero();
    const double gateTarget = e.gateEnv >= b.gateOpen || e.gateHold > 0 ? 1.0 : b.gateFloor;
    if (b.gateOn && std::fabs (e.gateGain - gateTarget) < 1.0e-9 * gateTarget)
        e.gateGain = gateTarget;

    resting = (! b.gateOn || (e.gateEnv == 0.0 && e.gateHold == 0 && e.gateGain == b.gateFloor))
              && (! b.compOn
                  || (e.grState == 0.0 && e.meanSquare == 0.0 && e.feedbackLevel == 0.0 && sidechainLeft.state == 0.0
                      && sidechainRight.state == 0.0 && makeupLeft == 0));
    averaging = b.compOn;
    averageCoef = b.cAvg;

    envelopes = e;
    sidechainLp[0] = sidechainLeft;
    sidechainLp[1] = sidechainRight;
    if (b.keyFed)
    {
        keyLp[0] = b.keyLeft;
        keyLp[1] = b.keyRight;
        keyLp[0].snapToZero();
        keyLp[1].snapToZero();
    }
    grMaxDb = static_cast<float> (b.grMax);
    // The attenuation falls as the gain rises, so the block's most is at its lowest gain.
    gateMaxDb = b.gateOn ? static_cast<float> (larger (0.0, -20.0 * std::log10 (b.gateLowest + 1e-9))) : 0.0f;
}

// A function of its own, so that the loop without a key compiles as it would alone.
__attribute__ ((noinline)) void Dynamics::runKeyed (Block& block, float* left, float* right, int numSamples,
                                                   KeyFeed key) noexcept
{
    Block b = block;
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i];
        const Pair y = b.step<true> (pairOf (l, right != nullptr ? (double) right[i] : l),
                                     pairOf (key.left[i], key.right[i]));
        left[i] = static_cast<float> (y[0]);
        if (right != nullptr)
            right[i] = static_cast<float> (y[1]);
        key.left[i] = static_cast<float> (b.heard[0]);
        key.right[i] = static_cast<float> (b.heard[1]);
    }
    block = b;
}

void Dynamics::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                        KeyFeed key) noexcept
{
    if (! p.gateOn && ! p.compOn && ! key)
    {
        // Both off: nothing to set up for the samples, which pass untouched.
        makeupNow = makeupTarget = 1.0;
        makeupLeft = 0;
        passedUntouched (numSamples);
        return;
    }

    Block block;
    if (begin (block, p, tol, (bool) key))
    {
        // A local copy stays in registers; the stores to the samples could
        // otherwise be stores to it, as far as the compiler can tell.
        if (key)
        {
            runKeyed (block, left, right, numSamples, key);
        }
        else
        {
            Block b = block;
            for (int i = 0; i < numSamples; ++i)
            {
                const double l = left[i];
                const Pair y = b.step (pairOf (l, right != nullptr ? (double) right[i] : l));
                left[i] = static_cast<float> (y[0]);
                if (right != nullptr)
                    right[i] = static_cast<float> (y[1]);
            }
            block = b;
        }
    }
    end (block, numSamples);
}

} // namespace cs
