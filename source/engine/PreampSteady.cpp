#include "Preamp.h"

#include "FramePair.h"
#include "VectorWidth.h"

// The preamp's steady frames, two at a time: the same steps as its
// frame-by-frame loop, laid out so that the emphasis filters, the curve and
// the de-emphasis each run over a short run of frames.

namespace cs
{

namespace
{
// The one-pole low-pass y = c y + (1 - c) x on two frames at once, the later
// frame's output found straight from the state before the earlier one, so a
// frame pair waits for one multiply and one add instead of two of each.
template <typename Frames>
struct PoleFrames
{
    using Ops = FrameOps<Frames>;
    Frames c, d, c2, cd; // c, 1 - c, c^2 and c (1 - c) on every lane
    Frames state;        // the last output, left and right in both halves

    template <typename Pole>
    CS_INLINE static PoleFrames load (const Pole& left, const Pole& right) noexcept
    {
        const double k = left.coef, rest = 1.0 - k;
        return { Ops::of (k, k), Ops::of (rest, rest), Ops::of (k * k, k * k), Ops::of (k * rest, k * rest),
                 Ops::of (left.state, right.state) };
    }

    template <typename Pole>
    CS_INLINE void store (Pole& left, Pole& right) const noexcept
    {
        left.state = Ops::lane (state, 2);
        right.state = Ops::lane (state, 3);
    }

    CS_INLINE Frames lowPass (Frames x) noexcept
    {
        const Frames earlier = Ops::earlier (x);
        const Frames first = c * state + d * earlier;
        // Both halves of second hold the later frame already, so it is the
        // next state as it stands, with no shuffle between one pair and the next.
        const Frames second = c2 * state + (cd * earlier + d * Ops::later (x));
        state = second;
        return Ops::join (first, second);
    }
};

// What stays the same through a block, laid out for two frames at once.
template <typename Frames>
struct SteadyFrames
{
    Frames gain, inverseGain, bias, t0, inverseSlope, low, high, lowUndo, highUndo;
};

template <typename Frames>
struct FrameFilters
{
    PoleFrames<Frames> lowIn, lowOut, highIn, highOut;
};

// In three passes over short runs of frames: the emphasis, whose filters
// carry from frame to frame; the curve, where no frame waits for another, so
// the processor overlaps many; the de-emphasis.
template <typename Frames, bool low, bool high>
CS_INLINE void steadyFrames (float* frames, int numPairs, const SteadyFrames<Frames>& settings,
                             FrameFilters<Frames>& filters, const SaturationCurve& curve, Frames& distortionSum,
                             Frames& signalSum) noexcept
{
    using Ops = FrameOps<Frames>;
    // Local copies stay in registers: a store to the frames could otherwise be
    // a store to any of these, as far as the compiler can tell.
    const SteadyFrames<Frames> k = settings;
    FrameFilters<Frames> f = filters;
    Frames distortion = distortionSum, signal = signalSum;

    constexpr int run = 32;
    Frames emphasised[run], curved[run];
    for (int start = 0; start < numPairs; start += run)
    {
        const int count = numPairs - start < run ? numPairs - start : run;
        float* at = frames + 4 * start;

        for (int i = 0; i < count; ++i)
        {
            const Frames x = Ops::load (at + 4 * i) * k.gain;
            Frames y = x;
            if (low)
                y = x + k.low * f.lowIn.lowPass (x);
            if (high)
                y = y + k.high * (x - f.highIn.lowPass (x));
            emphasised[i] = y;
        }

        for (int i = 0; i < count; ++i)
            curved[i] = (curve (emphasised[i] + k.bias) - k.t0) * k.inverseSlope;

        // The colour sums here, where fewer values are live than in the curve's pass.
        for (int i = 0; i < count; ++i)
        {
            const Frames y = emphasised[i];
            Frames z = curved[i];
            distortion += (z - y) * (z - y);
            signal += y * y;
            if (low)
                z = z - k.lowUndo * f.lowOut.lowPass (z);
            if (high)
                z = z - k.highUndo * (z - f.highOut.lowPass (z));
            Ops::store (at + 4 * i, z * k.inverseGain);
        }
    }
    filters = f;
    distortionSum = distortion;
    signalSum = signal;
}

template <typename Frames>
CS_INLINE void steadyByEmphasis (float* frames, int numPairs, const SteadyFrames<Frames>& k,
                                 FrameFilters<Frames>& f, bool low, bool high, const SaturationCurve& curve,
                                 Frames& distortion, Frames& signal) noexcept
{
    if (low && high)
        steadyFrames<Frames, true, true> (frames, numPairs, k, f, curve, distortion, signal);
    else if (low)
        steadyFrames<Frames, true, false> (frames, numPairs, k, f, curve, distortion, signal);
    else if (high)
        steadyFrames<Frames, false, true> (frames, numPairs, k, f, curve, distortion, signal);
    else
        steadyFrames<Frames, false, false> (frames, numPairs, k, f, curve, distortion, signal);
}

template <typename Frames, typename Pole, typename Setting>
CS_INLINE void steadyBlock (float* frames, int numPairs, const Setting& s, Pole (&poles)[4][2],
                            const SaturationCurve& curve, ColourSums& colour) noexcept
{
    using Ops = FrameOps<Frames>;
    const SteadyFrames<Frames> k { Ops::of (s.gain[0], s.gain[1]),
                                   Ops::of (s.inverseGain[0], s.inverseGain[1]),
                                   Ops::of (s.bias[0], s.bias[1]),
                                   Ops::of (s.t0[0], s.t0[1]),
                                   Ops::of (s.inverseSlope[0], s.inverseSlope[1]),
                                   Ops::of (s.low, s.low),
                                   Ops::of (s.high, s.high),
                                   Ops::of (s.lowUndo, s.lowUndo),
                                   Ops::of (s.highUndo, s.highUndo) };
    FrameFilters<Frames> f { PoleFrames<Frames>::load (*poles[0][0], *poles[0][1]),
                             PoleFrames<Frames>::load (*poles[1][0], *poles[1][1]),
                             PoleFrames<Frames>::load (*poles[2][0], *poles[2][1]),
                             PoleFrames<Frames>::load (*poles[3][0], *poles[3][1]) };
    Frames distortion = Ops::of (0.0, 0.0), signal = Ops::of (0.0, 0.0);
    steadyByEmphasis<Frames> (frames, numPairs, k, f, s.low > 0.0, s.high > 0.0, curve, distortion, signal);

    f.lowIn.store (*poles[0][0], *poles[0][1]);
    f.lowOut.store (*poles[1][0], *poles[1][1]);
    f.highIn.store (*poles[2][0], *poles[2][1]);
    f.highOut.store (*poles[3][0], *poles[3][1]);
    for (int side = 0; side < 2; ++side)
    {
        colour.distortion += Ops::lane (distortion, side) + Ops::lane (distortion, side + 2);
        colour.signal += Ops::lane (signal, side) + Ops::lane (signal, side + 2);
    }
}
} // namespace

__attribute__ ((target ("avx2"))) void Preamp::runSteadyWide (float* frames, int numPairs, const Setting& s,
                                                              const SaturationCurve& curve,
                                                              ColourSums& colour) noexcept
{
    OnePole* poles[4][2] = { { &lowPre[0], &lowPre[1] },
                             { &lowPost[0], &lowPost[1] },
                             { &highPre[0], &highPre[1] },
                             { &highPost[0], &highPost[1] } };
    steadyBlock<FramePair> (frames, numPairs, s, poles, curve, colour);
}

void Preamp::runSteady (float* frames, int numPairs, const Setting& s, const SaturationCurve& curve,
                        ColourSums& colour) noexcept
{
    if (numPairs <= 0)
        return;
    if (! paths.baselineVectors && vectorWidthInUse() == VectorWidth::avx2)
    {
        runSteadyWide (frames, numPairs, s, curve, colour);
        return;
    }
    OnePole* poles[4][2] = { { &lowPre[0], &lowPre[1] },
                             { &lowPost[0], &lowPost[1] },
                             { &highPre[0], &highPre[1] },
                             { &highPost[0], &highPost[1] } };
    steadyBlock<SplitFrames> (frames, numPairs, s, poles, curve, colour);
}

} // namespace cs
