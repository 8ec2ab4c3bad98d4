#pragma once

#include "DeskTypes.h"

#include <cstdint>

namespace cs
{

// Phase delay, in samples of the host rate, that a desk's fixed path gives a
// small signal at `frequency`: the preamp's emphasis and de-emphasis (at twice
// the rate), its tone filters and its bandwidth limit. With the EQ flat and
// Drift at zero this and the oversampler's delay are the whole channel's.
// On `voicing` 1 and later the tone filters and bandwidth limit are matched designs.
double deskDelay (const DeskDef& desk, double frequency, double sampleRate, int32_t voicing = 0) noexcept;

} // namespace cs
