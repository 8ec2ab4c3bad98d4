#pragma once

#include "EqDesign.h"

namespace cs
{

// A designed cascade with its filter memory (transposed direct form II, in
// double precision).
struct Cascade
{
    EqDesign design;
    double state[EqDesign::capacity][2] = {};

    // Takes a new design. The memory carries on when only coefficients change,
    // so a moving knob does not click; it is cleared when sections come or go.
    void install (const EqDesign& next) noexcept
    {
        if (next.count != design.count)
            clearState();
        design = next;
    }

    // Back to pass-through with no memory.
    void clear() noexcept
    {
        design = EqDesign();
        clearState();
    }

    void clearState() noexcept
    {
        for (auto& s : state)
            s[0] = s[1] = 0.0;
    }

    double tick (double x) noexcept
    {
        for (int k = 0; k < design.count; ++k)
        {
            const Biquad& c = design.sections[k];
            double* s = state[k];
            const double y = c.b0 * x + s[0];
            s[0] = c.b1 * x - c.a1 * y + s[1];
            s[1] = c.b2 * x - c.a2 * y;
            x = y;
        }
        return x;
    }

    void process (float* samples, int numSamples) noexcept
    {
        if (design.count == 0)
            return;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = static_cast<float> (tick (samples[i]));
    }
};

} // namespace cs
