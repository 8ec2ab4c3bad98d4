#include "DeskTypes.h"

#include <cmath>

namespace cs
{

float KnobRange::at (float position) const noexcept
{
    if (steps.count >= 1)
    {
        long index = std::lroundf (position * static_cast<float> (steps.count - 1));
        if (index < 0)
            index = 0;
        if (index > steps.count - 1)
            index = steps.count - 1;
        return steps.values[index];
    }

    // Written so that a NaN position lands on min rather than spreading.
    const float p = position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
    return min * powf (max / min, p);
}

} // namespace cs
