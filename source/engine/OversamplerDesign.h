#pragma once

#include "HalfBandOversampler.h"

namespace cs
{

// One half-band low-pass of the preamp's oversampler, as the all-pass
// coefficients HalfBandOversampler takes (the even chain's, then the odd
// chain's), with what it was designed for.
struct HalfBandDesign
{
    const float* coefficients;
    int count;
    float transitionWidth; // as a fraction of the higher rate
    float stopbandDb;      // attenuation, positive
};

// The polyphase all-pass design (as JUCE's FilterDesign makes it) at its
// highest quality: narrow transition bands, 90 dB of stop band going up and
// 75 dB coming down, where the preamp's own harmonics are lower still.
// Stored as numbers so that the engine needs no design library.
extern const HalfBandDesign oversamplingUp, oversamplingDown;

// The finer qualities come down from twice the rate through 103 dB of stop
// band, passing up to 20.07 kHz at 44.1 kHz: what folds onto the audible
// band from a driven curve's strong harmonics must stay below 90 dB.
extern const HalfBandDesign oversamplingDownFine;

// Between two raised rates the signal fills only the bottom of the band,
// so wide transitions do: four times the rate (stop band from 0.375 of it)
// and eight times (from 0.4375), both beyond 110 dB.
extern const HalfBandDesign oversamplingFour, oversamplingEight;

// Gives an oversampler those two filters and clears its memories.
void designOversampler (HalfBandOversampler& oversampler) noexcept;

// Gives an oversampler one design both ways and clears its memories.
void designOversampler (HalfBandOversampler& oversampler, const HalfBandDesign& up,
                        const HalfBandDesign& down) noexcept;

} // namespace cs
