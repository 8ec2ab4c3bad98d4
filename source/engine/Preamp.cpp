/*
 * Drives interleaved stereo frames into a biased saturation curve, boosting lows or highs
 * beforehand and cutting them again afterwards. Each process() call has settingFor() work out the
 * block's bias and gain targets, then runBlock() splits the frames into a gliding stretch and a
 * steady one, and runWith() picks the loop compiled for the filters in use. Filter states, current
 * gains and the remaining glide carry over from block to block. reset() has to come first, since
 * it prepares the curves and filter corners; restart() clears only the running state.
 */
#include "Preamp.h"

#include "DeskTable.h"
#include "FastExp2.h"
#include "FramePair.h"

#include <cmath>
#include <type_traits>

namespace cs
{

namespace
{
// A saturation curve in its library form, for the exact path.
struct LibraryCurve
{
    // Held by reference, so the curve must outlive this wrapper; process() builds one just for a
    // single call.
    const SaturationCurve& curve;
    Pair operator() (Pair u) const noexcept { return Pair { curve.exact (u[0]), curve.exact (u[1]) }; }
};

} // namespace

float ColourSums::db() const noexcept
{
    // Written as a negated comparison so that a NaN sum also gives the -100 floor, along with
    // silence. Below, the added 1e-12 keeps the argument above zero when there is no distortion.
    if (! (signal > 1e-12))
        return -100.0f;
    // The table form, as for the level meters.
    return static_cast<float> (fast::powerDecibels (distortion / signal + 1e-12));
}

void Preamp::reset (double twiceRate, Quality quality)
{
    oversampledRate = twiceRate;
    SaturationCurve::prepareDeskCurves();
    for (int d = 0; d < 6; ++d)
    {
        const float k = desk (d).pre.curveKnee;
        // A null entry means the desk uses the tanh curve; settingFor() tests the same 1.01 limit.
        // Finding the curves here leaves only a search of six entries per block.
        knees[d] = { k, k > 1.01f ? &SaturationCurve::forKnee (k) : nullptr };
    }
    for (int side = 0; side < 2; ++side)
    {
        lowPre[side].setCorner (lowEmphasisHz, twiceRate);
        lowPost[side].setCorner (lowEmphasisHz, twiceRate);
        highPre[side].setCorner (highEmphasisHz, twiceRate);
        highPost[side].setCorner (highEmphasisHz, twiceRate);
    }
    restart (quality);
}

void Preamp::restart (Quality quality) noexcept
{
    smoothing = smoothsCurve (quality);
    lastU = lastF = lastY = restU = Pair {};
    smoothStarted = false;
    smoothedCurve = nullptr;
    lastLow = lastHigh = -1.0;
    oldEmphasisLeft = 0;
    // A negative gain marks "none yet": the next settingFor() then starts at its target instead of
    // gliding there.
    gainNow[0] = gainNow[1] = -1.0;
    glideLeft = 0;
    biasPoint[0] = biasPoint[1] = {};
    for (int side = 0; side < 2; ++side)
        for (OnePole* f : { &lowPre[side], &lowPost[side], &highPre[side], &highPost[side] })
            f->state = 0.0;
}

const SaturationCurve* Preamp::kneeCurve (float knee) const noexcept
{
    // Exact float equality works because the stored knees were copied from the desks' own values.
    for (const auto& entry : knees)
        if (entry.curve != nullptr && entry.knee == knee)
            return entry.curve;
    return nullptr;
}

// The flags are template arguments, so an unused filter or glide costs nothing per frame. Filter
// states live in local pairs during the loop and are written back after it. The glided gain stays
// in s, where runBlock() reads it.
template <bool low, bool high, bool glide, typename Curve>
void Preamp::run (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept
{
    PolePair lowIn = PolePair::load (lowPre[0], lowPre[1]);
    PolePair lowOut = PolePair::load (lowPost[0], lowPost[1]);
    PolePair highIn = PolePair::load (highPre[0], highPre[1]);
    PolePair highOut = PolePair::load (highPost[0], highPost[1]);
    Pair distortion = pairOf (0.0), signal = pairOf (0.0);

    for (int i = 0; i < numFrames; ++i)
    {
        if (glide)
        {
            // Stepped before use, so the last frame of a glide already has the target gain. The
            // inverse has its own step, which saves a division per frame.
            s.gain *= s.glideStep;
            s.inverseGain *= s.inverseGlideStep;
        }
        const Pair x = pairOf (frames[2 * i], frames[2 * i + 1]) * s.gain;
        Pair y = x;
        // Emphasis makes the lows or highs saturate first.
        if (low)
            y = x + s.low * lowIn.lowPass (x);
        // The high-pass part is taken from x, not y, so the low boost does not leak into it.
        if (high)
            y = y + s.high * (x - highIn.lowPass (x));

        const Pair u = y + s.bias;
        Pair z = curve (u);
        // Take out the bias's offset and restore unit small-signal gain.
        z = (z - s.t0) * s.inverseSlope;

        // The curve has unit small-signal gain by now, so whatever separates z from y is what
        // saturation added. It is measured before the emphasis is undone.
        distortion += (z - y) * (z - y);
        signal += y * y;

        if (low)
            z = z - s.lowUndo * lowOut.lowPass (z);
        if (high)
            z = z - s.highUndo * (z - highOut.lowPass (z));

        // Dividing the drive back out means it changes how hard the curve is hit, not the level of
        // small signals.
        z *= s.inverseGain;
        frames[2 * i] = static_cast<float> (z[0]);
        frames[2 * i + 1] = static_cast<float> (z[1]);
    }

    lowIn.store (lowPre[0], lowPre[1]);
    lowOut.store (lowPost[0], lowPost[1]);
    highIn.store (highPre[0], highPre[1]);
    highOut.store (highPost[0], highPost[1]);
    for (int side = 0; side < 2; ++side)
    {
        colour.distortion += distortion[side];
        colour.signal += signal[side];
    }
}

const SaturationCurve& Preamp::settingFor (const DeskDef& desk, const Params& p, const Tolerances& tol,
                                           Setting& s) noexcept
{
    const PreampSpec& pre = desk.pre;
    const SaturationCurve* knee = pre.curveKnee > 1.01f ? kneeCurve (pre.curveKnee) : nullptr;
    const SaturationCurve& curve = knee != nullptr ? *knee : SaturationCurve::tanh();

    for (int side = 0; side < 2; ++side)
    {
        // The offset and the small-signal slope come from the curve in use, the
        // same evaluation the samples get, so silence stays exactly silent.
        const double bias = pre.bias + tol.biasOffset[side];
        BiasPoint& point = biasPoint[side];
        // The slope and its division are redone only when the curve or this side's bias changes.
        if (point.curve != &curve || point.bias != bias)
            point = { &curve, bias, 1.0 / curve.slopeAt (bias) };
        s.bias[side] = bias;
        s.t0[side] = paths.exactFunctions ? curve.exact (bias) : curve (bias);
        s.inverseSlope[side] = point.inverseSlope;

        const double target = driveGain[side] (p.drive + tol.driveDb[side],
                                               [] (double db) { return std::pow (10.0, db / 20.0); })
                              / pre.driveScale;
        if (gainNow[side] < 0.0)
        {
            gainNow[side] = gainTarget[side] = target;
        }
        else if (target != gainTarget[side])
        {
            // A target that moves during a glide restarts the full 0.03 s from the gain reached so
            // far, about 2880 frames at a rate of 96000. Both sides share the counter; a side
            // already at its target just gets a step of 1.
            gainTarget[side] = target;
            glideLeft = static_cast<int> (0.03 * oversampledRate);
        }
    }
    s.low = pre.lowEmphasis;
    s.high = pre.highEmphasis;
    // Cancels the boost where the low-pass passes fully: with low = 1 the lows are doubled, and 1
    // - 1/2 halves them again.
    s.lowUndo = s.low / (s.low + 1.0);
    s.highUndo = s.high / (s.high + 1.0);
    return curve;
}

void Preamp::process (float* frames, int numFrames, const DeskDef& desk, const Params& p, const Tolerances& tol,
                      ColourSums& colour) noexcept
{
    Setting s;
    const SaturationCurve& curve = settingFor (desk, p, tol, s);

    if (paths.exactFunctions)
        runBlock (frames, numFrames, s, LibraryCurve { curve }, colour);
    else
        runBlock (frames, numFrames, s, curve, colour);

    // Lets decayed filter states reach exact zero, which atRest() tests for.
    snapFilters();
}

void Preamp::snapFilters() noexcept
{
    for (int side = 0; side < 2; ++side)
        for (OnePole* f : { &lowPre[side], &lowPost[side], &highPre[side], &highPost[side] })
            f->snapToZero();
}

// A glide first, then a frame left over from it or from an odd count one
// at a time, then the steady frames two at a time (the curve's kept form) or
// one at a time.
template <typename Curve>
void Preamp::runBlock (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept
{
    int done = 0;
    if (glideLeft > 0)
    {
        done = glideLeft < numFrames ? glideLeft : numFrames;
        for (int side = 0; side < 2; ++side)
        {
            // An equal ratio per frame, worked out afresh each block from what is left. From 1 to
            // 2 over two frames the step is 1.414, and splitting those frames between two blocks
            // gives the same step again. Both gains must be above zero.
            const double step = std::pow (gainTarget[side] / gainNow[side], 1.0 / glideLeft);
            s.gain[side] = gainNow[side];
            s.inverseGain[side] = 1.0 / gainNow[side];
            s.glideStep[side] = step;
            s.inverseGlideStep[side] = 1.0 / step;
        }
        runWith<true> (frames, done, s, curve, colour);
        glideLeft -= done;
        // Landing on the stored target itself drops the rounding gathered over the
        // multiplications.
        for (int side = 0; side < 2; ++side)
            gainNow[side] = glideLeft > 0 ? s.gain[side] : gainTarget[side];
    }
    if (done < numFrames)
    {
        for (int side = 0; side < 2; ++side)
        {
            s.gain[side] = gainNow[side];
            s.inverseGain[side] = 1.0 / gainNow[side];
        }
        // A frame left over from a glide or an odd count, then two frames at a time.
        if ((numFrames - done) % 2 != 0)
        {
            // Offsets are doubled because a frame is two floats. A steady block of 65 frames runs
            // one here and leaves 32 pairs.
            runWith<false> (frames + 2 * done, 1, s, curve, colour);
            ++done;
        }
        // LibraryCurve is another type, so the exact path never reaches the paired loop.
        if constexpr (std::is_same_v<Curve, SaturationCurve>)
        {
            if (! paths.preampPerFrame)
            {
                runSteady (frames + 2 * done, (numFrames - done) / 2, s, curve, colour);
                return;
            }
        }
        runWith<false> (frames + 2 * done, numFrames - done, s, curve, colour);
    }
}

bool Preamp::atRest() const noexcept
{
    // An unfinished glide counts as activity even in silence, since the gain has yet to arrive.
    if (glideLeft > 0)
        return false;
    // A smoothed curve at rest last took the bias alone.
    if (smoothing && smoothStarted && ! (lastU[0] == restU[0] && lastU[1] == restU[1]))
        return false;
    for (int side = 0; side < 2; ++side)
        for (const OnePole* f : { &lowPre[side], &lowPost[side], &highPre[side], &highPost[side] })
            if (f->state != 0.0)
                return false;
    return true;
}

template <bool glide, typename Curve>
void Preamp::runWith (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept
{
    // An emphasis of zero skips its filters, whose states then stay as they were.
    if (s.low > 0.0 && s.high > 0.0)
        run<true, true, glide> (frames, numFrames, s, curve, colour);
    else if (s.low > 0.0)
        run<true, false, glide> (frames, numFrames, s, curve, colour);
    else if (s.high > 0.0)
        run<false, true, glide> (frames, numFrames, s, curve, colour);
    else
        run<false, false, glide> (frames, numFrames, s, curve, colour);
}

} // namespace cs
