#include "Preamp.h"

#include "FramePair.h"
#include "VectorWidth.h"

#include <cmath>

// The preamp around a curve at a finer rate than twice the host's: the drive
// and the emphasis at twice the rate (as the standard loop has them), the
// curve at the finer rate, smoothed where the quality asks for it.

namespace cs
{

namespace
{
// Below this step of the curve's input the mean is the value at the step's
// middle: rounding in the antiderivative's difference would outweigh the
// curve's bend over the step.
constexpr double smallestStep = 1.0e-6;

// The curve's mean between a and b on every lane; fa and fb are its
// antiderivative there.
template <typename Frames>
CS_INLINE Frames meanBetween (const SaturationCurve& curve, Frames a, Frames b, Frames fa, Frames fb) noexcept
{
    using Ops = FrameOps<Frames>;
    const Frames step = b - a;
    bool wide = true;
    for (int k = 0; k < 4; ++k)
        wide = wide && std::fabs (Ops::lane (step, k)) > smallestStep;
    if (wide)
        return (fb - fa) / step;
    double mean[4];
    for (int k = 0; k < 4; ++k)
    {
        const double s = Ops::lane (step, k);
        mean[k] = std::fabs (s) > smallestStep ? (Ops::lane (fb, k) - Ops::lane (fa, k)) / s
                                               : curve (0.5 * (Ops::lane (a, k) + Ops::lane (b, k)));
    }
    return Ops::fromLanes (mean);
}

// What the curve's pass keeps from one frame to the next, per side: the
// last input, the antiderivative there and the last emphasised frame.
struct ShapeMemory
{
    Pair& lastU;
    Pair& lastF;
    Pair& lastY;
};

// The curve on pairs of frames: the same steps on every lane, each frame's
// predecessor taken from the frame before it, so the two kinds of Frames give
// the same bits. The colour sums add the earlier and the later frames apart.
template <typename Frames, bool smooth>
CS_INLINE void shapePairs (const SaturationCurve& curve, float* frames, int numPairs, Pair bias, Pair t0,
                           Pair inverseSlope, ShapeMemory memory, ColourSums& colour) noexcept
{
    using Ops = FrameOps<Frames>;
    const Frames b = Ops::of (bias[0], bias[1]), t = Ops::of (t0[0], t0[1]);
    const Frames k = Ops::of (inverseSlope[0], inverseSlope[1]), half = Ops::of (0.5, 0.5);
    // The later halves hold the frame before the next pair.
    Frames u0 = Ops::of (memory.lastU[0], memory.lastU[1]), f0 = Ops::of (memory.lastF[0], memory.lastF[1]);
    Frames y0 = Ops::of (memory.lastY[0], memory.lastY[1]);
    Frames distortion = Ops::of (0.0, 0.0), signal = Ops::of (0.0, 0.0);
    for (int i = 0; i < numPairs; ++i)
    {
        float* at = frames + 4 * i;
        const Frames y = Ops::load (at);
        const Frames u = y + b;
        Frames z, heard = y;
        if constexpr (smooth)
        {
            const Frames f = curve.antiderivative (u);
            z = meanBetween (curve, Ops::shiftIn (u0, u), u, Ops::shiftIn (f0, f), f);
            // The mean lies half a frame back: so does what it departs from.
            heard = half * (y + Ops::shiftIn (y0, y));
            u0 = u;
            f0 = f;
            y0 = y;
        }
        else
        {
            z = curve (u);
        }
        // Take out the bias's offset and restore unit small-signal gain.
        z = (z - t) * k;

        distortion += (z - heard) * (z - heard);
        signal += heard * heard;
        Ops::store (at, z);
    }
    memory.lastU = pairOf (Ops::lane (u0, 2), Ops::lane (u0, 3));
    memory.lastF = pairOf (Ops::lane (f0, 2), Ops::lane (f0, 3));
    memory.lastY = pairOf (Ops::lane (y0, 2), Ops::lane (y0, 3));
    for (int side = 0; side < 2; ++side)
    {
        colour.distortion += Ops::lane (distortion, side) + Ops::lane (distortion, side + 2);
        colour.signal += Ops::lane (signal, side) + Ops::lane (signal, side + 2);
    }
}
} // namespace

template <typename Each>
void Preamp::forEachGain (int numFrames, Each each) noexcept
{
    Pair gain = pairOf (fineGainStart[0], fineGainStart[1]);
    Pair inverse = 1.0 / gain;
    for (int i = 0; i < numFrames; ++i)
    {
        if (i < fineGlide)
        {
            gain *= fineSetting.glideStep;
            inverse *= fineSetting.inverseGlideStep;
        }
        else if (i == fineGlide && glideEnds)
        {
            // The glide's end: its target exactly, not the steps' rounding.
            gain = pairOf (gainTarget[0], gainTarget[1]);
            inverse = 1.0 / gain;
        }
        each (i, gain, inverse);
    }
}

void Preamp::emphasise (float* frames, int numFrames, const DeskDef& desk, const Params& p,
                        const Tolerances& tol) noexcept
{
    Setting& s = fineSetting;
    fineCurve = &settingFor (desk, p, tol, s);
    if (lastLow >= 0.0 && (s.low != lastLow || s.high != lastHigh))
    {
        oldLow = lastLow;
        oldHigh = lastHigh;
        oldEmphasisLeft = stagesLag;
    }
    lastLow = s.low;
    lastHigh = s.high;

    fineGlide = glideLeft < numFrames ? glideLeft : numFrames;
    glideEnds = fineGlide > 0 && fineGlide == glideLeft;
    for (int side = 0; side < 2; ++side)
    {
        fineGainStart[side] = gainNow[side];
        if (fineGlide > 0)
        {
            const double step = std::pow (gainTarget[side] / gainNow[side], 1.0 / glideLeft);
            s.glideStep[side] = step;
            s.inverseGlideStep[side] = 1.0 / step;
        }
    }

    PolePair lowIn = PolePair::load (lowPre[0], lowPre[1]);
    PolePair highIn = PolePair::load (highPre[0], highPre[1]);
    const bool low = s.low > 0.0, high = s.high > 0.0;
    Pair last = pairOf (fineGainStart[0], fineGainStart[1]);
    forEachGain (numFrames,
                 [&] (int i, Pair gain, Pair)
                 {
                     const Pair x = pairOf (frames[2 * i], frames[2 * i + 1]) * gain;
                     Pair y = x;
                     // Emphasis makes the lows or highs saturate first.
                     if (low)
                         y = x + s.low * lowIn.lowPass (x);
                     if (high)
                         y = y + s.high * (x - highIn.lowPass (x));
                     frames[2 * i] = static_cast<float> (y[0]);
                     frames[2 * i + 1] = static_cast<float> (y[1]);
                     last = gain;
                 });
    lowIn.store (lowPre[0], lowPre[1]);
    highIn.store (highPre[0], highPre[1]);

    if (fineGlide > 0)
    {
        glideLeft -= fineGlide;
        for (int side = 0; side < 2; ++side)
            gainNow[side] = glideLeft > 0 ? last[side] : gainTarget[side];
    }
}

template <bool smooth>
void Preamp::shapeWith (float* frames, int numFrames, ColourSums& colour) noexcept
{
    const Setting& s = fineSetting;
    const SaturationCurve& curve = *fineCurve;
    if (smooth && ! smoothStarted)
    {
        // The first frame steps from rest, as if silence had come before it.
        lastU = s.bias;
        lastF = curve.antiderivative (s.bias);
        lastY = Pair {};
        smoothStarted = true;
        smoothedCurve = &curve;
    }
    else if (smooth && smoothedCurve != &curve)
    {
        // Another desk's curve: the step from the last input is taken on the
        // new curve, whose integral there differs from the old one's.
        lastF = curve.antiderivative (lastU);
        smoothedCurve = &curve;
    }
    const ShapeMemory memory { lastU, lastF, lastY };
    const int pairs = numFrames / 2;
    if (! paths.baselineVectors && vectorWidthInUse() == VectorWidth::avx2)
        shapeWide<smooth> (frames, pairs, colour);
    else
        shapePairs<SplitFrames, smooth> (curve, frames, pairs, s.bias, s.t0, s.inverseSlope, memory, colour);
    if (numFrames % 2 != 0)
    {
        // The finer rates give an even count. An odd one's last frame goes as
        // a pair with a copy of itself: the copy steps nowhere, so the memory
        // after it is the last frame's (its colour counts twice).
        float* last = frames + 2 * (numFrames - 1);
        float pair[4] = { last[0], last[1], last[0], last[1] };
        shapePairs<SplitFrames, smooth> (curve, pair, 1, s.bias, s.t0, s.inverseSlope, memory, colour);
        last[0] = pair[0];
        last[1] = pair[1];
    }
    restU = s.bias;
}

template <bool smooth>
__attribute__ ((target ("avx2"))) void Preamp::shapeWide (float* frames, int numPairs, ColourSums& colour) noexcept
{
    const Setting& s = fineSetting;
    shapePairs<FramePair, smooth> (*fineCurve, frames, numPairs, s.bias, s.t0, s.inverseSlope,
                                   ShapeMemory { lastU, lastF, lastY }, colour);
}

void Preamp::shape (float* frames, int numFrames, ColourSums& colour) noexcept
{
    if (smoothing)
        shapeWith<true> (frames, numFrames, colour);
    else
        shapeWith<false> (frames, numFrames, colour);
}

void Preamp::deEmphasise (float* frames, int numFrames) noexcept
{
    const Setting& s = fineSetting;
    PolePair lowOut = PolePair::load (lowPost[0], lowPost[1]);
    PolePair highOut = PolePair::load (highPost[0], highPost[1]);
    // The frames that left before a change of desk carry the old emphasis.
    const double oldLowUndo = oldLow / (oldLow + 1.0), oldHighUndo = oldHigh / (oldHigh + 1.0);
    const int old = oldEmphasisLeft;
    forEachGain (numFrames,
                 [&] (int i, Pair, Pair inverseGain)
                 {
                     const bool before = i < old;
                     const double lowAmount = before ? oldLow : s.low, highAmount = before ? oldHigh : s.high;
                     Pair z = pairOf (frames[2 * i], frames[2 * i + 1]);
                     if (lowAmount > 0.0)
                         z = z - (before ? oldLowUndo : s.lowUndo) * lowOut.lowPass (z);
                     if (highAmount > 0.0)
                         z = z - (before ? oldHighUndo : s.highUndo) * (z - highOut.lowPass (z));
                     z *= inverseGain;
                     frames[2 * i] = static_cast<float> (z[0]);
                     frames[2 * i + 1] = static_cast<float> (z[1]);
                 });
    oldEmphasisLeft = old > numFrames ? old - numFrames : 0;
    lowOut.store (lowPost[0], lowPost[1]);
    highOut.store (highPost[0], highPost[1]);
    snapFilters();
}

} // namespace cs
