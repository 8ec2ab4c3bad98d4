#include "Preamp.h"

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

// The curve's mean between a and b on both sides; fa and fb are its
// antiderivative there.
inline Pair meanBetween (const SaturationCurve& curve, Pair a, Pair b, Pair fa, Pair fb) noexcept
{
    const Pair step = b - a;
    if (std::fabs (step[0]) > smallestStep && std::fabs (step[1]) > smallestStep)
        return (fb - fa) / step;
    Pair mean;
    for (int side = 0; side < 2; ++side)
        mean[side] = std::fabs (step[side]) > smallestStep ? (fb[side] - fa[side]) / step[side]
                                                             : curve (0.5 * (a[side] + b[side]));
    return mean;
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
    }

    // Locals, so that they stay in registers from one frame to the next.
    const Pair bias = s.bias, t0 = s.t0, inverseSlope = s.inverseSlope;
    Pair u0 = lastU, f0 = lastF, y0 = lastY;
    Pair distortion = pairOf (0.0), signal = pairOf (0.0);
    for (int i = 0; i < numFrames; ++i)
    {
        const Pair y = pairOf (frames[2 * i], frames[2 * i + 1]);
        const Pair u = y + bias;
        Pair z, heard = y;
        if constexpr (smooth)
        {
            const Pair f = curve.antiderivative (u);
            z = meanBetween (curve, u0, u, f0, f);
            // The mean lies half a frame back: so does what it departs from.
            heard = 0.5 * (y + y0);
            u0 = u;
            f0 = f;
            y0 = y;
        }
        else
        {
            z = curve (u);
        }
        // Take out the bias's offset and restore unit small-signal gain.
        z = (z - t0) * inverseSlope;

        distortion += (z - heard) * (z - heard);
        signal += heard * heard;
        frames[2 * i] = static_cast<float> (z[0]);
        frames[2 * i + 1] = static_cast<float> (z[1]);
    }
    lastU = u0;
    lastF = f0;
    lastY = y0;
    restU = bias;
    for (int side = 0; side < 2; ++side)
    {
        colour.distortion += distortion[side];
        colour.signal += signal[side];
    }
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
    const bool low = s.low > 0.0, high = s.high > 0.0;
    forEachGain (numFrames,
                 [&] (int i, Pair, Pair inverseGain)
                 {
                     Pair z = pairOf (frames[2 * i], frames[2 * i + 1]);
                     if (low)
                         z = z - s.lowUndo * lowOut.lowPass (z);
                     if (high)
                         z = z - s.highUndo * (z - highOut.lowPass (z));
                     z *= inverseGain;
                     frames[2 * i] = static_cast<float> (z[0]);
                     frames[2 * i + 1] = static_cast<float> (z[1]);
                 });
    lowOut.store (lowPost[0], lowPost[1]);
    highOut.store (highPost[0], highPost[1]);
    snapFilters();
}

} // namespace cs
