#pragma once

#include <cmath>

namespace cs
{

// Far above any real signal (+100 dBFS), low enough that no stage can overflow.
constexpr float largestInput = 1.0e5f;

// A sample as the strip hears it: a NaN or infinite one as silence and an
// absurd one limited, so that one bad sample from upstream cannot poison
// every filter's memory. Whoever measures the input (the renderer's report)
// measures this, not the raw sample.
inline float heardSample (float x) noexcept
{
    if (std::fabs (x) <= largestInput)
        return x;
    return std::isfinite (x) ? std::copysign (largestInput, x) : 0.0f;
}

} // namespace cs
