#include "Tolerances.h"

namespace cs
{

namespace
{
// xorshift32 seeded from the instance seed: cheap, and the same everywhere.
struct Draw
{
    explicit Draw (uint32_t seed) noexcept : x (seed * 2654435761u + 12345u) {}

    uint32_t next() noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    // Uniform in -1 .. 1 (the top end is one float step above 1).
    float u() noexcept { return static_cast<float> (static_cast<double> (next() & 0xFFFFFFu) / 8388607.0) - 1.0f; }

    uint32_t x;
};
} // namespace

Tolerances Tolerances::make (uint32_t seed, float drift) noexcept
{
    Draw draw (seed);
    const float d = drift;
    Tolerances t;

    // The draw order fixes which number lands where; changing it changes every stored song's channel.
    for (int side = 0; side < 2; ++side)
    {
        for (int band = 0; band < 4; ++band)
        {
            t.eqFreq[side][band] = 1.0f + (0.045f * d) * draw.u();
            t.eqGain[side][band] = (0.06f * d) * draw.u();
        }
        t.driveDb[side] = (1.5f * d) * draw.u();
        t.biasOffset[side] = (0.035f * d) * draw.u();
        t.trimDb[side] = (0.25f * d) * draw.u();
        t.bandwidthMul[side] = 1.0f + (0.15f * d) * draw.u();
        t.cutMul[side] = 1.0f + (0.05f * d) * draw.u();
    }
    t.thresholdDb = (0.8f * d) * draw.u();
    t.noiseDb = (2.0f * d) * draw.u();
    return t;
}

} // namespace cs
