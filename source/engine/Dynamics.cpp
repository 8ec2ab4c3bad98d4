#include "Dynamics.h"

#include "ControlMapping.h"
#include "DeskTable.h"
#include "ExactInTests.h"
#include "FastExp2.h"
#include "SaturationCurve.h"

#include <cmath>

namespace cs
{
namespace
{
constexpr double log2e = 1.4426950408889634;

// std::fmax and std::fmin are library calls at the x86-64 baseline; nothing
// here is ever NaN, so plain comparisons give the same results inline.
inline double larger (double a, double b) noexcept
{
    return a < b ? b : a;
}

inline double smaller (double a, double b) noexcept
{
    return b < a ? b : a;
}
} // namespace

void Dynamics::reset (double newSampleRate)
{
    SaturationCurve::tanh();
    sampleRate = newSampleRate;
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    envelopes = {};
    resting = false;
    averaging = false;
    sidechainLp[0].clear();
    sidechainLp[1].clear();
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

void Dynamics::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol) noexcept
{
    // Both off: the samples pass untouched, so only what a sample would reset is reset.
    // Switched out, the compressor applies no make-up: switched in again, it
    // glides up to its setting from there.
    if (! p.compOn)
        makeupNow = makeupTarget = 1.0;

    if (! p.gateOn && ! p.compOn)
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
        return;
    }

    const CompSpec& d = desk (p.desk).comp;
    const double fs = sampleRate;

    const Timing& timed = timingFor (p);
    const double ratio = timed.ratio;
    const bool autoRelease = timed.releaseS < 0.0;
    const double cRelease = timed.cRelease;
    const double cA = timed.cA;
    // Copied, so that the loop keeps them in registers.
    const double cRms = atRate.rms, cAvg = atRate.average, cEnv = atRate.gateEnvelope, cOpen = atRate.open,
                 cClose = atRate.close;
    const int32_t holdLength = atRate.hold;
    const double rmsRest = 1.0 - cRms, attackRest = 1.0 - cA;

    const double threshold = p.compThresh + tol.thresholdDb;
    auto gainOfKnob = [] (double db) { return std::pow (10.0, db / 20.0); };
    if (p.compOn)
        aimMakeup (makeupGain (p.compMakeup, gainOfKnob));
    const double slope = 1.0 - 1.0 / ratio;
    // A feedback design needs more reduction for the same result.
    const double grScale = d.feedback ? slope / (1.0 - 0.7 * slope) : slope;
    const double knee = d.kneeDb;
    const double halfKnee = knee / 2.0;
    const double kneeScale = knee > 0.0 ? grScale / (2.0 * knee) : 0.0;

    const bool sidechainHpf = d.sidechainHpfHz > 0.0f;
    if (sidechainHpf)
    {
        const double c = OnePole::coefFor (d.sidechainHpfHz, fs);
        sidechainLp[0].coef = c;
        sidechainLp[1].coef = c;
    }

    const double gateOpen = gateOpenGain (p.gateThresh, gainOfKnob);
    const double gateFloor = gateFloorGain (-p.gateRange, gainOfKnob);

    // The library functions or their fast stand-ins, chosen once a block.
    const bool exact = exactFunctionsInTests.load (std::memory_order_relaxed);
    const SaturationCurve& tanhCurve = SaturationCurve::tanh();
    auto overThreshold = [exact, threshold] (double v)
    { return exact ? 20.0 * std::log10 (v) - threshold : fast::decibels (v, threshold); };
    auto gainOfDb = [exact] (double db, double factor)
    { return exact ? std::pow (10.0, db / 20.0) * factor : fast::gainOfDb (db, factor); };
    auto expOf = [exact] (double x) { return exact ? std::exp (x) : fast::exp2 (x * log2e); };


    double grMax = 0.0;
    double gateLowest = 1.0; // the block's lowest gate gain, for the meter

    const bool gateOn = p.gateOn, compOn = p.compOn, feedback = d.feedback, rms = d.rmsDetector;
    const double saturation = d.saturation;
    Envelopes e = envelopes;
    OnePole sidechainLeft = sidechainLp[0], sidechainRight = sidechainLp[1];

    // One sample; the feedback detector hears the output with the make-up taken out.
    auto sample = [&] (int i, double makeup, double feedbackScale) __attribute__ ((always_inline))
    {
        double l = left[i];
        double r = right != nullptr ? right[i] : l;

        if (gateOn)
        {
            const double peak = larger (std::fabs (l), std::fabs (r));
            e.gateEnv = peak > e.gateEnv ? peak : peak + (e.gateEnv - peak) * cEnv;

            double target;
            if (e.gateEnv >= gateOpen)
            {
                e.gateHold = holdLength;
                target = 1.0;
            }
            else if (e.gateHold > 0)
            {
                --e.gateHold;
                target = 1.0;
            }
            else
            {
                target = gateFloor;
            }

            e.gateGain = target + (e.gateGain - target) * (target > e.gateGain ? cOpen : cClose);
            l *= e.gateGain;
            r *= e.gateGain;
            gateLowest = smaller (gateLowest, e.gateGain);
        }
        else
        {
            e.gateGain = 1.0;
        }

        if (compOn)
        {
            double level;
            if (feedback)
                level = std::fabs (e.feedbackLevel);
            else if (sidechainHpf)
                level = larger (std::fabs (l - sidechainLeft.lowPass (l)), std::fabs (r - sidechainRight.lowPass (r)));
            else
                level = larger (std::fabs (l), std::fabs (r));

            double x;
            if (rms)
            {
                const double sq = level * level;
                e.meanSquare = cRms * e.meanSquare + rmsRest * sq;
                // Twice the mean square, so that a sine reads its peak. The fast
                // form takes the decibels of the power instead of its root (with
                // the floor squared): what that changes is far below the float output.
                x = exact ? 20.0 * std::log10 (std::sqrt (2.0 * e.meanSquare) + 1e-9) - threshold
                          : fast::powerDecibels (e.meanSquare + 5e-19, threshold - 3.0102999566398120); // + 10 log10 (2)
            }
            else
            {
                x = overThreshold (level + 1e-9);
            }

            double gr;
            if (2.0 * x < -knee)
                gr = 0.0;
            else if (knee > 0.0 && 2.0 * std::fabs (x) <= knee)
                gr = (x + halfKnee) * (x + halfKnee) * kneeScale;
            else
                gr = x * grScale;

            double cR = cRelease;
            if (autoRelease)
            {
                // Light compression lets go quickly; a long stretch of heavy reduction slows it.
                const double avg = e.grAverage / 8.0;
                const double t = 0.08 + 1.4 * (avg < 0.0 ? 0.0 : (avg > 1.0 ? 1.0 : avg));
                cR = expOf (-1.0 / (t * fs));
            }

            // The new reduction's own share joins last, so it waits for one multiply and one add.
            e.grState = gr > e.grState ? cA * e.grState + attackRest * gr : cR * e.grState + (1.0 - cR) * gr;
            e.grAverage = e.grState + (e.grAverage - e.grState) * cAvg;

            // Past 0.1 dB of reduction some desks saturate, the harder the more
            // they reduce; the drive into the curve joins the gain.
            const bool saturating = saturation > 0.0 && e.grState > 0.1;
            const double m = saturating ? 1.0 + smaller (e.grState, 20.0) * saturation * 0.08 : 1.0;
            const double inverseM = 1.0 / m; // found while the gain is
            const double gain = gainOfDb (-e.grState, makeup * m);
            l *= gain;
            r *= gain;

            if (saturating)
            {
                const Pair curved = tanhCurve (pairOf (l, r));
                const double curvedLeft = curved[0], curvedRight = curved[1];
                l = curvedLeft * inverseM;
                r = curvedRight * inverseM;
                e.feedbackLevel = (std::fabs (curvedLeft) + std::fabs (curvedRight)) * (inverseM * feedbackScale);
            }
            else
            {
                e.feedbackLevel = (std::fabs (l) + std::fabs (r)) * feedbackScale;
            }
            grMax = larger (grMax, e.grState);
        }
        else
        {
            e.grState = 0.0;
            e.feedbackLevel = 0.0;
        }

        left[i] = static_cast<float> (l);
        if (right != nullptr)
            right[i] = static_cast<float> (r);
    };

    // While the make-up glides, its gain and its reciprocal change every sample.
    int i = 0;
    if (compOn)
        for (; i < numSamples && makeupLeft > 0; ++i)
        {
            makeupNow = --makeupLeft == 0 ? makeupTarget : makeupNow + makeupStep;
            sample (i, makeupNow, 0.5 / larger (makeupNow, 1e-9));
        }
    const double makeup = compOn ? makeupNow : 1.0;
    const double feedbackScale = 0.5 / larger (makeup, 1e-9);
    for (; i < numSamples; ++i)
        sample (i, makeup, feedbackScale);

    // Envelopes far below what a float output shows (a gain a ten-millionth
    // of a dB from its resting place) come to rest exactly, so that a long
    // silence ends in envelopes that stay put.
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
    const double gateTarget = e.gateEnv >= gateOpen || e.gateHold > 0 ? 1.0 : gateFloor;
    if (gateOn && std::fabs (e.gateGain - gateTarget) < 1.0e-9 * gateTarget)
        e.gateGain = gateTarget;

    resting = (! gateOn || (e.gateEnv == 0.0 && e.gateHold == 0 && e.gateGain == gateFloor))
              && (! compOn
                  || (e.grState == 0.0 && e.meanSquare == 0.0 && e.feedbackLevel == 0.0 && sidechainLeft.state == 0.0
                      && sidechainRight.state == 0.0 && makeupLeft == 0));
    averaging = compOn;
    averageCoef = cAvg;

    envelopes = e;
    sidechainLp[0] = sidechainLeft;
    sidechainLp[1] = sidechainRight;
    grMaxDb = static_cast<float> (grMax);
    // The attenuation falls as the gain rises, so the block's most is at its lowest gain.
    gateMaxDb = p.gateOn ? static_cast<float> (larger (0.0, -20.0 * std::log10 (gateLowest + 1e-9))) : 0.0f;
}

} // namespace cs
