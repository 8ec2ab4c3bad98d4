#include "ControlMapping.h"

#include <cmath>

namespace cs
{

namespace
{
float clamp01 (float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
} // namespace

float highPassHz (const CutSpec& hpf, float position) noexcept
{
    if (! hpf.present || ! (position >= 0.02f))
        return 0.0f;
    return hpf.freq.at ((position - 0.02f) / 0.98f);
}

float lowPassHz (const CutSpec& lpf, float position) noexcept
{
    if (! lpf.present || ! (position <= 0.98f))
        return 0.0f;
    return lpf.freq.at (position / 0.98f);
}

float bandGainDb (const BandSpec& band, float gainDb) noexcept
{
    float g = gainDb > band.maxGainDb ? band.maxGainDb : (gainDb < -band.maxGainDb ? -band.maxGainDb : gainDb);

    if (band.gainSteps.count > 0)
    {
        const float magnitude = std::fabs (g);
        float best = 0.0f;
        float bestDistance = magnitude;
        for (int i = 0; i < band.gainSteps.count; ++i)
        {
            const float distance = std::fabs (band.gainSteps.values[i] - magnitude);
            if (distance < bestDistance)
            {
                best = band.gainSteps.values[i];
                bestDistance = distance;
            }
        }
        g = g < 0.0f && best > 0.0f ? -best : best; // a cut to the 0 step is 0 dB, not "-0.0 dB"
    }
    else if (band.gainSteps.count < 0)
    {
        g = 0.0f;
    }
    return g;
}

float widthQ (const BandSpec& band, float position) noexcept
{
    return band.minQ * powf (band.maxQ / band.minQ, clamp01 (position));
}

float releaseSeconds (const CompSpec& comp, float position) noexcept
{
    if (comp.autoRelease)
    {
        if (position > 0.92f)
            return -1.0f;
        position /= 0.92f;
    }
    return comp.releaseS.at (position);
}

} // namespace cs
