#pragma once

#include "DeskTypes.h"

// What a control's raw value means on a given desk. The engine, the parameter
// texts and the response curve all go through these, so what is shown is what
// is heard.
namespace cs
{

// Corner of the high-pass for a 0..1 position, or 0 when the desk has none or
// the knob sits in its "off" end (below 0.02).
float highPassHz (const CutSpec& hpf, float position) noexcept;

// Corner of the low-pass for a 0..1 position, or 0 when the desk has none or
// the knob sits in its "off" end (above 0.98).
float lowPassHz (const CutSpec& lpf, float position) noexcept;

// The gain a band applies for a gain control in dB: clamped to the band's
// limit, then, on stepped switches, the nearest step with the sign kept
// (0 counts as a step and wins ties, as does the earlier of two steps).
float bandGainDb (const BandSpec& band, float gainDb) noexcept;

// Q of a band's width knob at a 0..1 position (logarithmic from minQ to maxQ).
float widthQ (const BandSpec& band, float position) noexcept;

// Release time in seconds for a 0..1 release position, or a negative value
// when the knob is on AUTO (the top 8 % of the knob on desks that have it).
float releaseSeconds (const CompSpec& comp, float position) noexcept;

} // namespace cs
