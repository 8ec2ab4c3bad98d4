#pragma once

#include "EqDesign.h"
#include "Pair.h"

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

// Two cascades with the same number of sections run side by side: their
// coefficients and memories are loaded into pairs, ticked together and the
// memories stored back. The result is bit for bit that of two Cascade::tick.
class CascadePair
{
public:
    // Both cascades must have the same section count (see sameShape).
    CascadePair (Cascade& leftCascade, Cascade& rightCascade) noexcept
        : left (leftCascade), right (rightCascade), count (leftCascade.design.count)
    {
        for (int k = 0; k < count; ++k)
        {
            const Biquad& l = left.design.sections[k];
            const Biquad& r = right.design.sections[k];
            b0[k] = pairOf (l.b0, r.b0);
            b1[k] = pairOf (l.b1, r.b1);
            b2[k] = pairOf (l.b2, r.b2);
            a1[k] = pairOf (l.a1, r.a1);
            a2[k] = pairOf (l.a2, r.a2);
            s0[k] = pairOf (left.state[k][0], right.state[k][0]);
            s1[k] = pairOf (left.state[k][1], right.state[k][1]);
        }
    }

    ~CascadePair()
    {
        for (int k = 0; k < count; ++k)
        {
            left.state[k][0] = s0[k][0];
            left.state[k][1] = s1[k][0];
            right.state[k][0] = s0[k][1];
            right.state[k][1] = s1[k][1];
        }
    }

    CascadePair (const CascadePair&) = delete;
    CascadePair& operator= (const CascadePair&) = delete;

    static bool sameShape (const Cascade& a, const Cascade& b) noexcept { return a.design.count == b.design.count; }

    Pair tick (Pair x) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const Pair y = b0[k] * x + s0[k];
            s0[k] = b1[k] * x - a1[k] * y + s1[k];
            s1[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        return x;
    }

    // Both sides in place.
    void process (float* l, float* r, int numSamples) noexcept
    {
        if (count == 0)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            const Pair y = tick (pairOf (l[i], r[i]));
            l[i] = static_cast<float> (y[0]);
            r[i] = static_cast<float> (y[1]);
        }
    }

private:
    Cascade& left;
    Cascade& right;
    const int count;
    Pair b0[EqDesign::capacity], b1[EqDesign::capacity], b2[EqDesign::capacity];
    Pair a1[EqDesign::capacity], a2[EqDesign::capacity];
    Pair s0[EqDesign::capacity], s1[EqDesign::capacity];
};

} // namespace cs
