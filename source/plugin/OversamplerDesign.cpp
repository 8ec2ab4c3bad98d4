/*
 * Turns two half-band filter designs, one for going up in rate and one for coming back down, into
 * flat coefficient lists and hands both to the oversampler in a single call.
 */
#include "OversamplerDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace
{
// The all-pass coefficients, the even chain's first, then the odd chain's
// (whose leading pure delay is left out).
std::vector<float> halfBandCoefficients (float transitionWidth, float stopbandDb)
{
    const auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    std::vector<float> coefficients;
    // An all-pass section's denominator is its numerator in reverse, so the first coefficient is
    // enough to describe it.
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
    // A narrower transition or a deeper stop band needs more sections, and both chains together
    // count against maxStages.
    jassert (coefficients.size() <= (size_t) cs::HalfBandOversampler::maxStages);
    return coefficients;
}
} // namespace

void designOversampler (cs::HalfBandOversampler& oversampler)
{
    const auto up = halfBandCoefficients (0.05f, -90.0f);
    const auto down = halfBandCoefficients (0.06f, -75.0f);
    oversampler.setCoefficients (up.data(), (int) up.size(), down.data(), (int) down.size());
}
