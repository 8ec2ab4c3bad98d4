#pragma once

#include "Biquad.h"

namespace cs::matched
{

// Sections whose magnitude follows their analogue prototype up to the top of
// the audio band, where a bilinear design is pulled down to 0 dB at half the
// rate. Each is fitted through five conditions on its squared magnitude (a
// ratio of two quadratics in sin^2 of half the angle), so its poles move as
// well as its zeros; where no stable fit of minimum phase exists, it keeps the
// analogue poles (impulse invariance) and matches three points. Any frequency
// above zero gives a stable section, also at or beyond half the rate.

// Which design made a bell or shelf: 0 the fit around its corner; up to 5
// the other fits and the match that take over where that has no stable
// section or strays. A change of route changes the section's shape more than
// a turn of a knob should, so the caller fades between the two rather than
// stepping.
constexpr int routeCount = 6;

// A bell of quality q, as the analogue 1 + (A - 1/A)/Q s / (s^2 + s/(A Q) + 1).
Biquad peak (double frequency, double gainDb, double q, double sampleRate, int* route = nullptr) noexcept;

// A low or high shelf of slope S (the shelf's Q follows from S and the gain).
Biquad shelf (double frequency, double gainDb, double slope, bool high, double sampleRate,
              int* route = nullptr) noexcept;

// A first-order Butterworth high- or low-pass.
Biquad firstOrder (double frequency, bool highPass, double sampleRate) noexcept;

// A second-order high- or low-pass of quality q. A low-pass also takes up how
// far `ahead`, the first-order low-pass before it at the same corner, strays
// from its prototype, so the pair follows the third-order filter.
Biquad secondOrder (double frequency, double q, bool highPass, double sampleRate,
                    const Biquad* ahead = nullptr) noexcept;

} // namespace cs::matched
