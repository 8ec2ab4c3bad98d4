#include "Preamp.h"

#include <cmath>

namespace cs
{

float ColourSums::db() const noexcept
{
    if (! (signal > 1e-12))
        return -100.0f;
    return static_cast<float> (10.0 * std::log10 (distortion / signal + 1e-12));
}

void Preamp::reset (double oversampledRate) noexcept
{
    for (auto& s : sides)
    {
        s.lowPre = {};
        s.lowPost = {};
        s.highPre = {};
        s.highPost = {};
        s.lowPre.setCorner (180.0, oversampledRate);
        s.lowPost.setCorner (180.0, oversampledRate);
        s.highPre.setCorner (2500.0, oversampledRate);
        s.highPost.setCorner (2500.0, oversampledRate);
    }
}

void Preamp::process (float* samples, int numSamples, int side, const DeskDef& desk, const Params& p,
                      const Tolerances& tol, ColourSums& colour) noexcept
{
    SideFilters& f = sides[side];
    const PreampSpec& pre = desk.pre;

    const double gain = std::pow (10.0, (p.drive + tol.driveDb[side]) / 20.0) / pre.driveScale;
    const double bias = pre.bias + tol.biasOffset[side];
    const double t0 = std::tanh (bias);
    const double slope = 1.0 - t0 * t0;
    const double low = pre.lowEmphasis;
    const double high = pre.highEmphasis;
    const double knee = pre.curveKnee;
    const double twoK = 2.0 * knee;
    const double lowUndo = low / (low + 1.0);
    const double highUndo = high / (high + 1.0);

    double distortion = 0.0, signal = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i] * gain;
        double y = x;
        // Emphasis makes the lows or highs saturate first.
        if (low > 0.0)
            y = x + low * f.lowPre.lowPass (x);
        if (high > 0.0)
            y = y + high * (x - f.highPre.lowPass (x));

        const double u = y + bias;
        double z = knee <= 1.01 ? std::tanh (u) : u / std::pow (1.0 + std::pow (std::fabs (u), twoK), 1.0 / twoK);
        // Take out the bias's offset and restore unit small-signal gain.
        z = (z - t0) / slope;

        distortion += (z - y) * (z - y);
        signal += y * y;

        if (low > 0.0)
            z = z - lowUndo * f.lowPost.lowPass (z);
        if (high > 0.0)
            z = z - highUndo * (z - f.highPost.lowPass (z));

        samples[i] = static_cast<float> (z / gain);
    }

    colour.distortion += distortion;
    colour.signal += signal;
}

} // namespace cs
