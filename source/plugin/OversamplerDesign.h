#pragma once

#include "HalfBandOversampler.h"

// Gives the preamp's 2x oversampler JUCE's polyphase half-band design at its
// highest quality: narrow transition bands, 90 dB (up) and 75 dB (down) of
// stop band. Allocates; call outside the audio callback.
void designOversampler (cs::HalfBandOversampler& oversampler);
