#pragma once

namespace cs
{

// Delays two sides by a whole number of samples (up to `capacity`), in
// place, block by block. The delay may change between blocks: it always reads
// from what has really been played.
class SampleDelay
{
public:
    static constexpr int capacity = 64;

    void setDelay (int samples) noexcept { delay = samples < 0 ? 0 : (samples > capacity ? capacity : samples); }
    int getDelay() const noexcept { return delay; }

    // Silence in the remembered samples.
    void reset() noexcept;

    void process (float* left, float* right, int n) noexcept;

    // True when the remembered samples are all silence.
    bool atRest() const noexcept
    {
        for (const auto& side : recent)
            for (float x : side)
                if (x != 0.0f)
                    return false;
        return true;
    }

private:
    void processSide (float* x, float* history, int n) noexcept;

    int delay = 0;
    float recent[2][capacity] = {}; // the last `capacity` inputs, oldest first
};

} // namespace cs
