#pragma once

#include "EqDesign.h"
#include "OnePole.h"
#include "Pair.h"

#include <cstddef>
#include <cstring>

namespace cs
{

// One section in transposed direct form II, on a double or on a Pair (each
// lane rounds as the double would). The output's share of each memory joins
// last: the next sample waits for one multiply and one subtraction.
template <typename Value>
inline Value sectionTick (Value x, const Value& b0, const Value& b1, const Value& b2, const Value& a1, const Value& a2,
                          Value& s0, Value& s1) noexcept
{
    const Value y = b0 * x + s0;
    s0 = (b1 * x + s1) - a1 * y;
    s1 = b2 * x - a2 * y;
    return y;
}

// A designed cascade with its filter memory (transposed direct form II, in
// double precision).
struct Cascade
{
    EqDesign design;
    double state[EqDesign::capacity][2] = {};

    // Takes a new design. Each section's memory goes with the filter or band
    // it belongs to, so a moving knob does not click and a band that comes or
    // goes leaves the others undisturbed; a section that newly enters starts
    // from silence. When sections come or go, the cascade as it was plays on
    // and fades out over `fadeSamples`, so the change itself makes no step; a
    // further change of sections waits for that fade to end.
    void install (const EqDesign& next, int fadeSamples = 0) noexcept
    {
        if (fadeLeft > 0 && ! sameOwners (next))
        {
            pending = next;
            pendingFade = fadeSamples;
            hasPending = true;
            return;
        }
        hasPending = false;
        if (! sameOwners (next))
        {
            if (fadeSamples > 0 && (design.count > 0 || next.count > 0))
            {
                previous.design = design;
                std::memcpy (previous.state, state, sizeof state);
                fadeLeft = fadeSamples;
                fadeStep = 1.0 / fadeSamples;
            }
            double kept[EqDesign::capacity][2];
            for (int k = 0; k < next.count; ++k)
            {
                const int from = next.owners[k] == owner::none ? -1 : find (next.owners[k]);
                kept[k][0] = from >= 0 ? state[from][0] : 0.0;
                kept[k][1] = from >= 0 ? state[from][1] : 0.0;
            }
            clearState();
            for (int k = 0; k < next.count; ++k)
            {
                state[k][0] = kept[k][0];
                state[k][1] = kept[k][1];
            }
        }
        design = next;
    }

    // Ends a fade at once (the side is not being played).
    void stopFading() noexcept
    {
        fadeLeft = 0;
        if (hasPending)
            install (pending);
    }

    // Back to pass-through with no memory.
    void clear() noexcept
    {
        design = EqDesign();
        clearState();
        fadeLeft = 0;
        hasPending = false;
    }

    void clearState() noexcept
    {
        for (auto& s : state)
            s[0] = s[1] = 0.0;
    }

    bool sameOwners (const EqDesign& next) const noexcept
    {
        if (next.count != design.count)
            return false;
        for (int k = 0; k < next.count; ++k)
            if (next.owners[k] != design.owners[k])
                return false;
        return true;
    }

    int find (uint8_t by) const noexcept
    {
        for (int k = 0; k < design.count; ++k)
            if (design.owners[k] == by)
                return k;
        return -1;
    }

    // True while the cascade as it was before sections came or went fades out.
    bool fading() const noexcept { return fadeLeft > 0; }

    // Memories far below what a float shows become exact silence. Only the
    // sections in use: a new design clears the rest, and the cascade that
    // fades out matters only while it fades.
    void snapToZero() noexcept
    {
        snapSections (state, design.count);
        if (fadeLeft > 0)
            snapSections (previous.state, previous.design.count);
    }

    // Silent memories and no fade: a silent input plays silence and changes nothing.
    bool atRest() const noexcept
    {
        if (fadeLeft > 0 || hasPending)
            return false;
        for (int k = 0; k < design.count; ++k)
            if (state[k][0] != 0.0 || state[k][1] != 0.0)
                return false;
        return true;
    }

    double tick (double x) noexcept
    {
        const double y = run (design, state, x);
        if (fadeLeft <= 0)
            return y;
        const double before = run (previous.design, previous.state, x);
        // An S-shaped fade: no corner at either end to splash above the note.
        const double t = 1.0 - fadeLeft * fadeStep;
        const double w = t * t * (3.0 - 2.0 * t);
        if (--fadeLeft == 0 && hasPending)
            install (pending, pendingFade);
        return before + (y - before) * w;
    }

    void process (float* samples, int numSamples) noexcept
    {
        if (design.count == 0 && fadeLeft <= 0)
            return;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = static_cast<float> (tick (samples[i]));
    }

private:
    static void snapSections (double (&memory)[EqDesign::capacity][2], int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            for (auto& m : memory[k])
                m = OnePole::snappedToZero (m);
    }

    static double run (const EqDesign& d, double (&memory)[EqDesign::capacity][2], double x) noexcept
    {
        for (int k = 0; k < d.count; ++k)
        {
            const Biquad& c = d.sections[k];
            x = sectionTick (x, c.b0, c.b1, c.b2, c.a1, c.a2, memory[k][0], memory[k][1]);
        }
        return x;
    }

    struct
    {
        EqDesign design;
        double state[EqDesign::capacity][2] = {};
    } previous;
    int fadeLeft = 0;
    double fadeStep = 0.0;
    EqDesign pending; // sections that changed during a fade, installed when it ends
    int pendingFade = 0;
    bool hasPending = false;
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

    int sections() const noexcept { return count; }

    // Side by side needs the same section count and neither side fading.
    static bool sameShape (const Cascade& a, const Cascade& b) noexcept
    {
        return a.design.count == b.design.count && ! a.fading() && ! b.fading();
    }

    Pair tick (Pair x) noexcept
    {
        for (int k = 0; k < count; ++k)
            x = sectionTick (x, b0[k], b1[k], b2[k], a1[k], a2[k], s0[k], s1[k]);
        return x;
    }

    // Calls body (tick) with a tick (Pair) -> Pair that gives the same bits
    // as tick(). For the usual section counts it keeps the coefficients and
    // memories in registers through the block, instead of storing every
    // memory and loading it back for the next sample.
    template <typename Body>
    void withTick (Body&& body) noexcept
    {
        switch (count)
        {
            case 0: body ([] (Pair x) { return x; }); return;
            case 1: withSections<1> (body); return;
            case 2: withSections<2> (body); return;
            case 3: withSections<3> (body); return;
            case 4: withSections<4> (body); return;
            case 5: withSections<5> (body); return;
            case 6: withSections<6> (body); return;
            case 7: withSections<7> (body); return;
            case 8: withSections<8> (body); return;
            default: body ([this] (Pair x) { return tick (x); }); return;
        }
    }

    // Both sides in place.
    void process (float* l, float* r, int numSamples) noexcept
    {
        if (count == 0)
            return;
        withTick (
            [=] (auto&& cascade)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const Pair y = cascade (pairOf (l[i], r[i]));
                    l[i] = static_cast<float> (y[0]);
                    r[i] = static_cast<float> (y[1]);
                }
            });
    }

private:
    template <int n>
    struct Sections
    {
        static constexpr std::size_t size = n;
        Pair b0[size], b1[size], b2[size], a1[size], a2[size], s0[size], s1[size];

        explicit Sections (const CascadePair& c) noexcept
        {
            for (int k = 0; k < n; ++k)
            {
                b0[k] = c.b0[k];
                b1[k] = c.b1[k];
                b2[k] = c.b2[k];
                a1[k] = c.a1[k];
                a2[k] = c.a2[k];
                s0[k] = c.s0[k];
                s1[k] = c.s1[k];
            }
        }

        void store (CascadePair& c) const noexcept
        {
            for (int k = 0; k < n; ++k)
            {
                c.s0[k] = s0[k];
                c.s1[k] = s1[k];
            }
        }

        Pair operator() (Pair x) noexcept
        {
            for (int k = 0; k < n; ++k)
                x = sectionTick (x, b0[k], b1[k], b2[k], a1[k], a2[k], s0[k], s1[k]);
            return x;
        }
    };

    template <int n, typename Body>
    void withSections (Body& body) noexcept
    {
        Sections<n> sections (*this);
        body (sections);
        sections.store (*this);
    }

    Cascade& left;
    Cascade& right;
    const int count;
    Pair b0[EqDesign::capacity], b1[EqDesign::capacity], b2[EqDesign::capacity];
    Pair a1[EqDesign::capacity], a2[EqDesign::capacity];
    Pair s0[EqDesign::capacity], s1[EqDesign::capacity];
};

} // namespace cs
