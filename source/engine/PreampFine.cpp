#include "Preamp.h"

#include <cmath>

// The preamp above twice the rate, one frame at a time: the same steps as
// the standard loop, with each emphasis filter's memory `spread` frames back
// and, where the quality asks for it, the curve's mean over each step of its
// input in place of its value at the step's end.

namespace cs
{

namespace
{
// Below this step of the curve's input the mean is the value at the step's
// middle: rounding in the antiderivative's difference would outweigh the
// curve's bend over the step.
constexpr double smallestStep = 1.0e-6;

// The curve's mean between a and b; fa and fb are its antiderivative there.
inline double meanBetween (const SaturationCurve& curve, double a, double b, double fa, double fb) noexcept
{
    const double step = b - a;
    return std::fabs (step) > smallestStep ? (fb - fa) / step : curve (0.5 * (a + b));
}
} // namespace

template <bool smooth>
void Preamp::runFine (float* frames, int numFrames, Setting& s, const SaturationCurve& curve,
                      ColourSums& colour) noexcept
{
    const Pair lowC = pairOf (lowPre[0].coef), highC = pairOf (highPre[0].coef);
    const Pair lowD = 1.0 - lowC, highD = 1.0 - highC;
    const bool low = s.low > 0.0, high = s.high > 0.0;
    const int mask = spread - 1;

    int glide = glideLeft < numFrames ? glideLeft : numFrames;
    for (int side = 0; side < 2; ++side)
    {
        if (glide > 0)
        {
            const double step = std::pow (gainTarget[side] / gainNow[side], 1.0 / glideLeft);
            s.glideStep[side] = step;
            s.inverseGlideStep[side] = 1.0 / step;
        }
        s.gain[side] = gainNow[side];
        s.inverseGain[side] = 1.0 / gainNow[side];
    }
    if (smooth && ! smoothStarted)
    {
        // The first frame steps from rest, as if silence had come before it.
        lastU = s.bias;
        lastF = pairOf (curve.antiderivative (s.bias[0]), curve.antiderivative (s.bias[1]));
        lastY = Pair {};
        smoothStarted = true;
    }

    Pair distortion = pairOf (0.0), signal = pairOf (0.0);
    int at = fineAt;
    for (int i = 0; i < numFrames; ++i, at = (at + 1) & mask)
    {
        if (i < glide)
        {
            s.gain *= s.glideStep;
            s.inverseGain *= s.inverseGlideStep;
        }
        else if (i == glide && glide == glideLeft && glide > 0)
        {
            // The glide's end: its target exactly, not the steps' rounding.
            s.gain = pairOf (gainTarget[0], gainTarget[1]);
            s.inverseGain = 1.0 / s.gain;
        }
        const Pair x = pairOf (frames[2 * i], frames[2 * i + 1]) * s.gain;
        Pair y = x;
        if (low)
        {
            lowIn[at] = lowC * lowIn[at] + lowD * x;
            y = x + s.low * lowIn[at];
        }
        if (high)
        {
            highIn[at] = highC * highIn[at] + highD * x;
            y = y + s.high * (x - highIn[at]);
        }

        const Pair u = y + s.bias;
        Pair z, heard = y;
        if constexpr (smooth)
        {
            const Pair f = pairOf (curve.antiderivative (u[0]), curve.antiderivative (u[1]));
            z = pairOf (meanBetween (curve, lastU[0], u[0], lastF[0], f[0]),
                        meanBetween (curve, lastU[1], u[1], lastF[1], f[1]));
            // The mean lies half a frame back: so does what it departs from.
            heard = 0.5 * (y + lastY);
            lastU = u;
            lastF = f;
            lastY = y;
        }
        else
        {
            z = curve (u);
        }
        z = (z - s.t0) * s.inverseSlope;

        distortion += (z - heard) * (z - heard);
        signal += heard * heard;

        if (low)
        {
            lowOut[at] = lowC * lowOut[at] + lowD * z;
            z = z - s.lowUndo * lowOut[at];
        }
        if (high)
        {
            highOut[at] = highC * highOut[at] + highD * z;
            z = z - s.highUndo * (z - highOut[at]);
        }

        z *= s.inverseGain;
        frames[2 * i] = static_cast<float> (z[0]);
        frames[2 * i + 1] = static_cast<float> (z[1]);
    }
    fineAt = at;
    restU = s.bias;

    if (glide > 0)
    {
        glideLeft -= glide;
        for (int side = 0; side < 2; ++side)
            gainNow[side] = glideLeft > 0 ? s.gain[side] : gainTarget[side];
    }
    for (Pair* ring : { lowIn, lowOut, highIn, highOut })
        for (int k = 0; k < spread; ++k)
            for (int side = 0; side < 2; ++side)
                ring[k][side] = OnePole::snappedToZero (ring[k][side]);
    for (int side = 0; side < 2; ++side)
    {
        colour.distortion += distortion[side];
        colour.signal += signal[side];
    }
}

bool Preamp::fineAtRest() const noexcept
{
    for (const Pair* ring : { lowIn, lowOut, highIn, highOut })
        for (int k = 0; k < spread; ++k)
            if (ring[k][0] != 0.0 || ring[k][1] != 0.0)
                return false;
    // A smoothed curve at rest last took the bias alone.
    return ! smoothing || ! smoothStarted || (lastU[0] == restU[0] && lastU[1] == restU[1]);
}

template void Preamp::runFine<true> (float*, int, Setting&, const SaturationCurve&, ColourSums&) noexcept;
template void Preamp::runFine<false> (float*, int, Setting&, const SaturationCurve&, ColourSums&) noexcept;

} // namespace cs
