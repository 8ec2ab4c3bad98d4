#pragma once

#include <cstdint>

namespace cs
{

// One channel's component deviations from a perfect channel, drawn from the
// instance seed and scaled by Drift (0..1). The same pair always gives the same
// set, so a reopened song sounds the same; index [side] is 0 left, 1 right.
struct Tolerances
{
    float eqFreq[2][4] = { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } }; // band frequency multipliers
    float eqGain[2][4] = {};                                 // relative band gain change
    float driveDb[2] = {};                                   // dB added to the drive
    float biasOffset[2] = {};                                // added to the preamp bias
    float trimDb[2] = {};                                    // level of the side, dB
    float bandwidthMul[2] = { 1, 1 };                        // bandwidth low-pass corner multiplier
    float cutMul[2] = { 1, 1 };                              // high-/low-pass corner multiplier
    float thresholdDb = 0.0f;                                // dB added to the compressor threshold
    float noiseDb = 0.0f;                                    // dB added to the hiss level

    // Deterministic for (seed, drift); neutral at drift 0 whatever the seed.
    static Tolerances make (uint32_t seed, float drift) noexcept;
};

} // namespace cs
