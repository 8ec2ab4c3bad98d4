#pragma once

#include "EqDesign.h"

namespace cs
{

// The loudness standard's weighting: a high shelf of about +4 dB above 2 kHz
// (the head's effect) and a high-pass near 38 Hz, designed for any rate from
// the analogue prototype, so that it measures alike at 44.1 and 192 kHz.
struct KWeighting
{
    Biquad shelf, highPass;

    static KWeighting design (double sampleRate) noexcept;

    // |H| in dB at `hz` for a filter designed at `sampleRate`.
    double magnitudeDb (double hz, double sampleRate) const noexcept;
};

} // namespace cs
