/*
 * A ring per side keeps the latest unfiltered input even while the filters are idle, so they can
 * restart from it. process() replays the ring on a start, stores the block, then filters it in
 * place. The replay's output is dropped, since only the filter state it leaves matters.
 */
#include "DryPath.h"

#include <algorithm>
#include <cstring>

namespace cs
{

void DryPath::reset() noexcept
{
    oversampler.reset();
    std::memset (recent, 0, sizeof recent);
    oldest = 0;
    running = false;
}

void DryPath::process (float* left, float* right, int n, bool needed) noexcept
{
    // Must precede remember(), or the filters would hear this block twice.
    if (needed && ! running)
        warmUp();
    // Stored before upDown() overwrites the samples.
    remember (left, right, n);
    if (needed)
        oversampler.upDown (left, right, n);
    running = needed;
}

void DryPath::remember (const float* left, const float* right, int n) noexcept
{
    if (n >= history)
    {
        std::memcpy (recent[0], left + n - history, sizeof recent[0]);
        std::memcpy (recent[1], right + n - history, sizeof recent[1]);
        oldest = 0;
        return;
    }
    // With oldest 500 and n 100, 12 samples fill the end, 88 wrap to the start, and oldest becomes
    // 88.
    const int first = std::min (n, history - oldest);
    std::memcpy (recent[0] + oldest, left, sizeof (float) * (size_t) first);
    std::memcpy (recent[1] + oldest, right, sizeof (float) * (size_t) first);
    std::memcpy (recent[0], left + first, sizeof (float) * (size_t) (n - first));
    std::memcpy (recent[1], right + first, sizeof (float) * (size_t) (n - first));
    oldest = (oldest + n) % history;
}

bool DryPath::atRest() const noexcept
{
    for (const auto& side : recent)
        for (float x : side)
            if (x != 0.0f)
                return false;
    // Stopped filters may hold old state, but warmUp() resets them before their next use.
    return ! running || oversampler.atRest();
}

void DryPath::warmUp() noexcept
{
    // The filters forget their start within a few hundred samples, so the
    // remembered input leaves them where a path that never stopped would be.
    oversampler.reset();
    constexpr int chunk = 64;
    float l[chunk], r[chunk];
    for (int done = 0; done < history; done += chunk)
    {
        for (int i = 0; i < chunk; ++i)
        {
            const int at = (oldest + done + i) % history;
            l[i] = recent[0][at];
            r[i] = recent[1][at];
        }
        oversampler.upDown (l, r, chunk);
    }
}

} // namespace cs
