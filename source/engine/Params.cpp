#include "Params.h"

#include "DeskTable.h"

namespace cs
{

int32_t deskIndexFromValue (float value) noexcept
{
    // Compare as float first: a huge or NaN value must not reach the int conversion.
    if (! (value > 0.0f))
        return 0;
    if (value >= static_cast<float> (kNumDesks - 1))
        return kNumDesks - 1;
    return static_cast<int32_t> (value);
}

} // namespace cs
