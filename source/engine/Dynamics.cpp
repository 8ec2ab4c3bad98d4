#include "Dynamics.h"

#include "ControlMapping.h"
#include "DeskTable.h"

#include <cmath>

namespace cs
{

void Dynamics::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    grState = 0.0;
    meanSquare = 0.0;
    gateEnv = 0.0;
    gateGain = 1.0;
    grAverage = 0.0;
    feedbackLevel = 0.0;
    gateHold = 0;
    sidechainLp[0].clear();
    sidechainLp[1].clear();
}

void Dynamics::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol) noexcept
{
    const CompSpec& d = desk (p.desk).comp;
    const double fs = sampleRate;

    const double ratio = d.ratio.at (p.compRatio);
    const double releaseS = releaseSeconds (d, p.compRelease);
    const bool autoRelease = releaseS < 0.0;
    const double cRelease = autoRelease ? 0.0 : std::exp (-1.0 / (releaseS * fs));

    double attack = (p.compFast ? d.attackFastMs : d.attackMs) * 0.001;
    if (attack < 2e-5)
        attack = 2e-5;
    const double cA = std::exp (-1.0 / (attack * fs));

    const double cRms = std::exp (-1.0 / (0.008 * fs));
    const double cAvg = std::exp (-1.0 / (1.5 * fs));
    const double cEnv = std::exp (-1.0 / (0.05 * fs));
    const double cOpen = std::exp (-1.0 / (0.0008 * fs));
    const double cClose = std::exp (-1.0 / (0.12 * fs));
    const int32_t holdLength = static_cast<int32_t> (0.03 * fs);

    const double threshold = p.compThresh + tol.thresholdDb;
    const double makeup = std::pow (10.0, p.compMakeup / 20.0);
    const double slope = 1.0 - 1.0 / ratio;
    const double feedbackFactor = 1.0 / (1.0 - 0.7 * slope);
    const double knee = d.kneeDb;
    const double halfKnee = knee / 2.0;

    const bool sidechainHpf = d.sidechainHpfHz > 0.0f;
    if (sidechainHpf)
    {
        const double c = OnePole::coefFor (d.sidechainHpfHz, fs);
        sidechainLp[0].coef = c;
        sidechainLp[1].coef = c;
    }

    const double gateOpen = std::pow (10.0, p.gateThresh / 20.0);
    const double gateFloor = std::pow (10.0, -p.gateRange / 20.0);

    double grMax = 0.0, gateMax = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i];
        double r = right != nullptr ? right[i] : l;

        if (p.gateOn)
        {
            const double peak = std::fmax (std::fabs (l), std::fabs (r));
            gateEnv = peak > gateEnv ? peak : peak + (gateEnv - peak) * cEnv;

            double target;
            if (gateEnv >= gateOpen)
            {
                gateHold = holdLength;
                target = 1.0;
            }
            else if (gateHold > 0)
            {
                --gateHold;
                target = 1.0;
            }
            else
            {
                target = gateFloor;
            }

            gateGain = target + (gateGain - target) * (target > gateGain ? cOpen : cClose);
            l *= gateGain;
            r *= gateGain;
            gateMax = std::fmax (gateMax, -20.0 * std::log10 (gateGain + 1e-9));
        }
        else
        {
            gateGain = 1.0;
        }

        if (p.compOn)
        {
            double level;
            if (d.feedback)
                level = std::fabs (feedbackLevel);
            else if (sidechainHpf)
                level = std::fmax (std::fabs (l - sidechainLp[0].lowPass (l)), std::fabs (r - sidechainLp[1].lowPass (r)));
            else
                level = std::fmax (std::fabs (l), std::fabs (r));

            if (d.rmsDetector)
            {
                const double sq = level * level;
                meanSquare = sq + (meanSquare - sq) * cRms;
                level = std::sqrt (2.0 * meanSquare); // a sine reads its peak
            }

            const double x = 20.0 * std::log10 (level + 1e-9) - threshold;
            double gr;
            if (2.0 * x < -knee)
                gr = 0.0;
            else if (knee > 0.0 && 2.0 * std::fabs (x) <= knee)
                gr = slope * (x + halfKnee) * (x + halfKnee) / (2.0 * knee);
            else
                gr = x * slope;

            if (d.feedback)
                gr *= feedbackFactor;

            double cR = cRelease;
            if (autoRelease)
            {
                // Light compression lets go quickly; a long stretch of heavy reduction slows it.
                const double avg = grAverage / 8.0;
                const double t = 0.08 + 1.4 * (avg < 0.0 ? 0.0 : (avg > 1.0 ? 1.0 : avg));
                cR = std::exp (-1.0 / (t * fs));
            }

            grState = gr + (grState - gr) * (gr > grState ? cA : cR);
            grAverage = grState + (grAverage - grState) * cAvg;

            const double gain = std::pow (10.0, -grState / 20.0) * makeup;
            l *= gain;
            r *= gain;

            if (d.saturation > 0.0f && grState > 0.1)
            {
                const double m = 1.0 + std::fmin (grState, 20.0) * d.saturation * 0.08;
                l = std::tanh (l * m) / m;
                r = std::tanh (r * m) / m;
            }

            feedbackLevel = (std::fabs (l) + std::fabs (r)) / 2.0 / std::fmax (makeup, 1e-9);
            grMax = std::fmax (grMax, grState);
        }
        else
        {
            grState = 0.0;
            feedbackLevel = 0.0;
        }

        left[i] = static_cast<float> (l);
        if (right != nullptr)
            right[i] = static_cast<float> (r);
    }

    grMaxDb = static_cast<float> (grMax);
    gateMaxDb = static_cast<float> (gateMax);
}

} // namespace cs
