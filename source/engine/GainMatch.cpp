#include "GainMatch.h"

#include "Pair.h"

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

    // Four running sums each, a frame apiece in turn, so no sum waits on the
    // one before; added together at the end, in a fixed order.
    Pair dry[4] = {}, wet[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const Pair d = pairOf (dryL[i + k], dryR[i + k]), w = pairOf (wetL[i + k], wetR[i + k]);
            dry[k] += d * d;
            wet[k] += w * w;
        }
    for (; i < n; ++i)
    {
        const Pair d = pairOf (dryL[i], dryR[i]), w = pairOf (wetL[i], wetR[i]);
        dry[0] += d * d;
        wet[0] += w * w;
    }
    const Pair dryPair = (dry[0] + dry[1]) + (dry[2] + dry[3]), wetPair = (wet[0] + wet[1]) + (wet[2] + wet[3]);
    const double drySum = dryPair[0] + dryPair[1], wetSum = wetPair[0] + wetPair[1];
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
