#pragma once

#include "LastResult.h"

namespace cs
{

// Keeps the processed signal as loud as the untouched one: running two-second
// averages of the dry and processed power, and the gain that would equalise
// them, limited to +-24 dB.
class GainMatch
{
public:
    static constexpr double minGain = 0.0630957; // -24 dB
    static constexpr double maxGain = 15.848933; // +24 dB

    // Forgets both averages and sets the averaging time for `sampleRate`.
    void reset (double sampleRate) noexcept;

    // Folds one stereo block of n samples into the averages. A block whose dry
    // input is near silence leaves them alone, so the correction holds through
    // pauses.
    void measure (const float* dryL, const float* dryR, const float* wetL, const float* wetR, int n) noexcept;

    // The correcting gain while matching is on, else exactly 1.
    double targetGain (bool enabled) const noexcept;

    double dryMeanSquare() const noexcept { return matchDry; }
    double wetMeanSquare() const noexcept { return matchWet; }

private:
    double matchDry = 0.0;
    double matchWet = 0.0;
    double matchCoef = 0.0;
    LastResult blockDecay; // the per-sample decay compounded over a block's length
};

} // namespace cs
