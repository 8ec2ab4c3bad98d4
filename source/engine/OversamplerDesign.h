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

// Gives an oversampler those two filters and clears its memories.
void designOversampler (HalfBandOversampler& oversampler) noexcept;

} // namespace cs
