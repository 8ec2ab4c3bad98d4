/*
 * Keeps the deepest attenuation of each closing of the gate, files it once the gate opens again,
 * and gives the median of the filed depths.
 */
#include "GateSummary.h"

#include <algorithm>

void GateSummary::add (float inputDb, float gateDb)
{
    if (! (inputDb > soundingDb))
        return;
    deepest = std::max (deepest, gateDb);
    // The gate's attenuation only falls when it opens.
    if (gateDb < closing - openingDb)
    {
        if (closing >= openingDb)
            depths.push_back (closing);
        closing = gateDb;
        return;
    }
    closing = std::max (closing, gateDb);
}

std::optional<float> GateSummary::beforeReopeningDb() const
{
    if (depths.empty())
        return std::nullopt;
    auto sorted = depths;
    std::sort (sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    // Depths of 6, 20 and 12 dB give 12; 6 and 12 alone give 9.
    return sorted.size() % 2 == 1 ? sorted[middle] : 0.5f * (sorted[middle - 1] + sorted[middle]);
}
