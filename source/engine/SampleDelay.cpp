#include "SampleDelay.h"

#include <cstring>

namespace cs
{

void SampleDelay::reset() noexcept
{
    std::memset (recent, 0, sizeof recent);
}

void SampleDelay::process (float* left, float* right, int n) noexcept
{
    processSide (left, recent[0], n);
    processSide (right, recent[1], n);
}

void SampleDelay::processSide (float* x, float* history, int n) noexcept
{
    // What the history will be after this block, before x is overwritten.
    float next[capacity];
    if (n >= capacity)
    {
        std::memcpy (next, x + n - capacity, sizeof next);
    }
    else
    {
        std::memcpy (next, history + n, sizeof (float) * (size_t) (capacity - n));
        std::memcpy (next + capacity - n, x, sizeof (float) * (size_t) n);
    }

    if (delay > 0)
    {
        if (n > delay)
        {
            std::memmove (x + delay, x, sizeof (float) * (size_t) (n - delay));
            std::memcpy (x, history + capacity - delay, sizeof (float) * (size_t) delay);
        }
        else
        {
            std::memcpy (x, history + capacity - delay, sizeof (float) * (size_t) n);
        }
    }
    std::memcpy (history, next, sizeof next);
}

} // namespace cs
