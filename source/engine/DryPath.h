#pragma once

#include "OversamplingChain.h"

namespace cs
{

// The dry signal's way to Mix, Compare and gain match: the oversampler's
// filters without the preamp between them, so that it lines up with the
// processed signal. It runs only while something listens to it; when it is
// needed again it first plays the last `history` input samples through, so
// it comes in as if it had never stopped.
class DryPath
{
public:
    static constexpr int history = 512;

    // The filters, to be given the processed path's quality.
    OversamplingChain& filters() noexcept { return oversampler; }

    // Clears the filters and the remembered input.
    void reset() noexcept;

    // Remembers the block and, when `needed`, filters it in place.
    void process (float* left, float* right, int n, bool needed) noexcept;

    // True when the remembered input is silence and, while running, the
    // filters are silent too.
    bool atRest() const noexcept;

private:
    void remember (const float* left, const float* right, int n) noexcept;
    void warmUp() noexcept;

    OversamplingChain oversampler;
    float recent[2][history] = {};
    int oldest = 0; // the ring's oldest sample, where the next one goes
    bool running = false;
};

} // namespace cs
