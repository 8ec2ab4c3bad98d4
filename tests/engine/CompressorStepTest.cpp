// The compressor's optimised per-sample step against the textbook form,
// written plainly here in double with the library functions: detector,
// gain computer, attack and release smoothing, make-up, and the saturation
// some desks add when they reduce hard.

#include "ControlMapping.h"
#include "DeskTable.h"
#include "Dynamics.h"
#include "GainComputer.h"
#include "OnePole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double fs = 48000.0;

struct Settings
{
    float threshold, ratioKnob, releaseKnob, makeupDb;
    bool fast;
};

class TextbookCompressor
{
public:
    TextbookCompressor (int deskIndex, const Settings& s) : spec (cs::desk (deskIndex).comp)
    {
        const double ratio = spec.ratio.at (s.ratioKnob);
        curve = cs::GainComputer::of (spec, ratio);
        threshold = s.threshold;
        makeup = std::pow (10.0, s.makeupDb / 20.0);
        const double attackS = std::max ((s.fast ? spec.attackFastMs : spec.attackMs) * 0.001, 2e-5);
        attack = std::exp (-1.0 / (attackS * fs));
        releaseS = cs::releaseSeconds (spec, s.releaseKnob);
        release = releaseS < 0.0 ? 0.0 : std::exp (-1.0 / (releaseS * fs));
        rmsWindow = std::exp (-1.0 / (0.008 * fs));
        averageWindow = std::exp (-1.0 / (1.5 * fs));
        if (spec.sidechainHpfHz > 0.0f)
            sidechainLeft.coef = sidechainRight.coef = cs::OnePole::coefFor (spec.sidechainHpfHz, fs);
    }

    void process (float& left, float& right)
    {
        double l = left, r = right;

        // Detector: what the compressor hears, in dB over its threshold.
        double level;
        if (spec.feedback)
            level = feedbackLevel; // the last output, make-up taken out
        else if (spec.sidechainHpfHz > 0.0f)
            level = std::max (std::fabs (l - sidechainLeft.lowPass (l)), std::fabs (r - sidechainRight.lowPass (r)));
        else
            level = std::max (std::fabs (l), std::fabs (r));
        double levelDb;
        if (spec.rmsDetector)
        {
            meanSquare = rmsWindow * meanSquare + (1.0 - rmsWindow) * level * level;
            levelDb = 10.0 * std::log10 (std::max (2.0 * meanSquare, 1e-18)); // a sine reads its peak
        }
        else
        {
            levelDb = 20.0 * std::log10 (std::max (level, 1e-9));
        }

        // Gain computer, then the envelope: attack while the reduction
        // asked for grows, release (fixed, or slower after long heavy
        // reduction) while it shrinks.
        const double wanted = curve.reductionDb (levelDb - threshold);
        double coefficient = attack;
        if (wanted <= reduction)
        {
            coefficient = release;
            if (releaseS < 0.0)
            {
                const double t = 0.08 + 1.4 * std::clamp (average / 8.0, 0.0, 1.0);
                coefficient = std::exp (-1.0 / (t * fs));
            }
        }
        reduction = coefficient * reduction + (1.0 - coefficient) * wanted;
        average = reduction + (average - reduction) * averageWindow;

        // Gain: the reduction, the make-up, and past 0.1 dB on a saturating
        // desk a drive into tanh that grows with the reduction.
        const double drive = spec.saturation > 0.0f && reduction > 0.1
                                 ? 1.0 + std::min (reduction, 20.0) * spec.saturation * 0.08
                                 : 1.0;
        const double gain = std::pow (10.0, -reduction / 20.0) * makeup * drive;
        l *= gain;
        r *= gain;
        if (drive > 1.0)
        {
            l = std::tanh (l) / drive;
            r = std::tanh (r) / drive;
        }
        feedbackLevel = 0.5 * (std::fabs (l) + std::fabs (r)) / makeup;
        left = (float) l;
        right = (float) r;
    }

private:
    const cs::CompSpec& spec;
    cs::GainComputer curve;
    double threshold = 0.0, makeup = 1.0, attack = 0.0, release = 0.0, releaseS = 0.0, rmsWindow = 0.0,
           averageWindow = 0.0;
    double meanSquare = 0.0, reduction = 0.0, average = 0.0, feedbackLevel = 0.0;
    cs::OnePole sidechainLeft, sidechainRight;
};

// A 150 Hz tone (and a quieter 2.3 kHz one on the right) stepping every
// 80 ms through levels from far below the threshold to far above it and back,
// so the detector passes below, through and above each knee, attacking and
// releasing.
std::vector<float> steps (int side)
{
    const double levelsDb[] = { -50, -30, -22, -19, -17, -15, -12, -6, 0, -9, -16, -18, -20, -40, -3, -25 };
    const int length = (int) (0.08 * fs);
    std::vector<float> x;
    for (int k = 0; k < (int) std::size (levelsDb); ++k)
        for (int i = 0; i < length; ++i)
        {
            const double t = (double) (k * length + i) / fs;
            const double a = std::pow (10.0, levelsDb[k] / 20.0);
            x.push_back ((float) (side == 0 ? a * std::sin (2.0 * M_PI * 150.0 * t)
                                            : 0.7 * a * std::sin (2.0 * M_PI * 2300.0 * t + 0.5)));
        }
    return x;
}

// The fast functions stand within 1e-8 dB of the library ones; through the
// envelopes that leaves the float samples a few float steps apart at full
// scale (1.2e-7 at worst when measured).
constexpr float tolerance = 5e-7f;
} // namespace

TEST (CompressorStep, MatchesTheTextbookCompressorOnEveryDesk)
{
    const Settings settings[] = { { -18.0f, 0.6f, 0.3f, 6.0f, false },
                                  { -18.0f, 0.9f, 0.05f, 0.0f, true },
                                  { -24.0f, 0.3f, 0.97f, 10.0f, false } }; // the top of release is AUTO where a desk has it
    const auto left = steps (0), right = steps (1);
    for (int d = 0; d < 6; ++d)
        for (const Settings& s : settings)
        {
            cs::Dynamics dynamics;
            dynamics.reset (fs);
            cs::Params p;
            p.desk = d;
            p.compOn = true;
            p.compThresh = s.threshold;
            p.compRatio = s.ratioKnob;
            p.compRelease = s.releaseKnob;
            p.compMakeup = s.makeupDb;
            p.compFast = s.fast;
            const cs::Tolerances neutral;
            ASSERT_EQ (neutral.thresholdDb, 0.0f);

            std::vector<float> fastLeft = left, fastRight = right;
            for (size_t at = 0; at < left.size(); at += 480)
            {
                const int n = (int) std::min<size_t> (480, left.size() - at);
                dynamics.process (fastLeft.data() + at, fastRight.data() + at, n, p, neutral);
            }

            TextbookCompressor textbook (d, s);
            float worst = 0.0f;
            size_t worstAt = 0;
            for (size_t i = 0; i < left.size(); ++i)
            {
                float l = left[i], r = right[i];
                textbook.process (l, r);
                const float miss = std::max (std::fabs (l - fastLeft[i]), std::fabs (r - fastRight[i]));
                if (miss > worst)
                {
                    worst = miss;
                    worstAt = i;
                }
            }
            EXPECT_LT (worst, tolerance) << "desk " << d << ", threshold " << s.threshold << ", ratio knob "
                                         << s.ratioKnob << ", release knob " << s.releaseKnob << ": sample "
                                         << worstAt;
        }
}
