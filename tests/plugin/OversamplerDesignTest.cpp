// The oversampler's stored coefficients are the design JUCE makes for the
// same transition widths and stop bands, number for number.

#include "OversamplerDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <vector>

TEST (OversamplerDesign, StoredCoefficientsAreJucesDesign)
{
    for (const auto* d : { &cs::oversamplingUp, &cs::oversamplingDown, &cs::oversamplingDownFine,
                           &cs::oversamplingFour, &cs::oversamplingEight })
    {
        const auto made = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            d->transitionWidth, -d->stopbandDb);
        // Each section is the all-pass (a + z^-2) / (1 + a z^-2): its first
        // coefficient is a; the odd chain starts with a pure delay.
        std::vector<float> expected;
        for (int i = 0; i < made.directPath.size(); ++i)
            expected.push_back (made.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < made.delayedPath.size(); ++i)
            expected.push_back (made.delayedPath.getObjectPointer (i)->coefficients[0]);

        const std::vector<float> stored (d->coefficients, d->coefficients + d->count);
        EXPECT_EQ (stored, expected) << "transition " << d->transitionWidth << ", " << d->stopbandDb << " dB";
    }
}
