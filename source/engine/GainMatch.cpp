#include "GainMatch.h"

#include <cmath>

namespace cs
{

void GainMatch::reset (double sampleRate) noexcept
{
    matchDry = 0.0;
    matchWet = 0.0;
    matchCoef = std::exp (-1.0 / (2.0 * sampleRate));
    blockDecay = {};
}

void GainMatch::measure (const float* dryL, const float* dryR, const float* wetL, const float* wetR, int n) noexcept
{
    if (n <= 0)
        return;

    double drySum = 0.0, wetSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        drySum += (double) dryL[i] * dryL[i] + (double) dryR[i] * dryR[i];
        wetSum += (double) wetL[i] * wetL[i] + (double) wetR[i] * wetR[i];
    }
    const double meanDry = drySum / (2.0 * n);
    const double meanWet = wetSum / (2.0 * n);

    if (meanDry > 1e-7)
    {
        // The per-sample decay compounded over the block.
        const double k = blockDecay ((double) n, [this] (double length) { return std::pow (matchCoef, length); });
        matchDry = (matchDry - meanDry) * k + meanDry;
        matchWet = (matchWet - meanWet) * k + meanWet;
    }
}

double GainMatch::targetGain (bool enabled) const noexcept
{
    if (! enabled || ! (matchDry > 1e-7) || ! (matchWet > 1e-9))
        return 1.0;
    const double g = std::sqrt (matchDry / matchWet);
    return g < minGain ? minGain : (g > maxGain ? maxGain : g);
}

} // namespace cs
