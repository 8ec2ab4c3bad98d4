#pragma once

#include "DeskTypes.h"

#include <cmath>

namespace cs
{

// A compressor's static curve, written plainly: the decibels of gain
// reduction it asks for at a detector level `overDb` above its threshold.
// Dynamics::Block::step computes the same curve in a faster arrangement; a
// test holds the two together on every desk.
struct GainComputer
{
    // The share of each decibel over the threshold taken away above the knee:
    // 1 - 1/ratio, or more for a feedback design, whose detector hears the
    // signal already reduced.
    double slope = 0.0;
    // The soft knee's width, centred on the threshold; 0 for a hard knee.
    double kneeDb = 0.0;

    static GainComputer of (const CompSpec& compressor, double ratio) noexcept
    {
        return of (compressor, ratio, compressor.feedback);
    }

    // The curve as the detector is wired: a feedback desk listening to a key
    // input hears it ahead of the gain, as a feed-forward design does.
    static GainComputer of (const CompSpec& compressor, double ratio, bool feedback) noexcept
    {
        const double share = 1.0 - 1.0 / ratio;
        return { feedback ? share / (1.0 - 0.7 * share) : share, compressor.kneeDb };
    }

    bool belowKnee (double overDb) const noexcept { return 2.0 * overDb < -kneeDb; }
    bool inKnee (double overDb) const noexcept { return kneeDb > 0.0 && 2.0 * std::fabs (overDb) <= kneeDb; }

    double reductionDb (double overDb) const noexcept
    {
        if (belowKnee (overDb))
            return 0.0;
        if (inKnee (overDb))
        {
            // A parabola from no reduction at the knee's foot to the full
            // slope at its top, touching both.
            const double intoKnee = overDb + kneeDb / 2.0;
            return slope * intoKnee * intoKnee / (2.0 * kneeDb);
        }
        return slope * overDb; // above the knee
    }
};

} // namespace cs
