#pragma once

#include "DeskTypes.h"
#include "LastResult.h"
#include "OnePole.h"
#include "Pair.h"
#include "Params.h"
#include "PathChoice.h"
#include "Quality.h"
#include "SaturationCurve.h"
#include "Tolerances.h"

namespace cs
{

// How far a block's preamp output departs from its input: the distortion and
// signal energies, summed over both sides.
struct ColourSums
{
    double distortion = 0.0;
    double signal = 0.0;

    // dB of distortion below the signal; -100 for a silent block.
    float db() const noexcept;
};

// The desk's preamp: pre-emphasis, a biased saturation curve, and
// de-emphasis, with the level divided back so the output stays near the
// input at any drive. The emphasis filters run at twice the host rate; the
// curve at twice the rate too (process), or at a finer rate between
// emphasise and deEmphasise: filters that run on the signal at twice the
// rate before it goes up, and after it comes down, give what they would
// have given on every frame at the finer rate as a filter of the same
// design at twice the rate, so each desk's small-signal sound stays the
// standard quality's.
class Preamp
{
public:
    // The corners of the low and high emphasis filters.
    static constexpr double lowEmphasisHz = 180.0, highEmphasisHz = 2500.0;

    // Corners at 180 Hz and 2.5 kHz for twice the host rate, and the curve
    // as the quality runs it; memories cleared; the desks' saturation curves
    // built (not on the audio thread).
    void reset (double twiceRate, Quality quality = Quality::twice);

    // Memories cleared and the curve as the quality runs it, at the same rate;
    // neither allocates nor locks.
    void restart (Quality quality) noexcept;

    // How many frames at twice the rate the finer stages hold between the
    // emphasis and the de-emphasis. After a change of desk that many frames
    // come back with the old desk's emphasis, and the de-emphasis undoes
    // them as such.
    void setStagesLag (int frames) noexcept { stagesLag = frames; }

    // Processes both sides in place, interleaved (frame k is frames[2k] left
    // and frames[2k + 1] right), and adds to the block's colour sums.
    void process (float* frames, int numFrames, const DeskDef& desk, const Params& p, const Tolerances& tol,
                  ColourSums& colour) noexcept;

    // The same in three steps, for a curve at a finer rate: the drive and the
    // pre-emphasis on frames at twice the rate, in place; the curve on the
    // frames at the finer rate, adding to the colour sums; the de-emphasis
    // and the level back on frames at twice the rate again.
    void emphasise (float* frames, int numFrames, const DeskDef& desk, const Params& p,
                    const Tolerances& tol) noexcept;
    void shape (float* frames, int numFrames, ColourSums& colour) noexcept;
    void deEmphasise (float* frames, int numFrames) noexcept;

    // True when a silent block would play exact silence and change nothing:
    // no drive glide under way, the emphasis memories silent.
    bool atRest() const noexcept;

    // The forms a test compares (the library curves, the baseline vectors,
    // one frame at a time); playback keeps the defaults.
    void choosePaths (const PathChoice& choice) noexcept { paths = choice; }

private:
    // What stays the same through a block, per side.
    struct Setting
    {
        Pair gain, bias, t0;
        Pair inverseGain, inverseSlope;   // multiplying is several times quicker than dividing
        Pair glideStep, inverseGlideStep; // what the gain and its inverse change by per frame while gliding
        double low, high, lowUndo, highUndo;
    };
    // One frame at a time: the plain form, and the only one with a glide.
    template <bool low, bool high, bool glide, typename Curve>
    void run (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept;
    // Two frames at a time, without a glide.
    void runSteady (float* frames, int numPairs, const Setting& s, const SaturationCurve& curve,
                    ColourSums& colour) noexcept;
    void runSteadyWide (float* frames, int numPairs, const Setting& s, const SaturationCurve& curve,
                        ColourSums& colour) noexcept;
    template <bool glide, typename Curve>
    void runWith (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept;
    template <typename Curve>
    void runBlock (float* frames, int numFrames, Setting& s, const Curve& curve, ColourSums& colour) noexcept;
    // The block's setting and the curve in use; starts a glide to a new drive.
    const SaturationCurve& settingFor (const DeskDef& desk, const Params& p, const Tolerances& tol,
                                       Setting& s) noexcept;
    void snapFilters() noexcept;
    // The gains of this block's frames, one after another, as emphasise
    // used them and deEmphasise undoes them.
    template <typename Each>
    void forEachGain (int numFrames, Each each) noexcept;
    template <bool smooth>
    void shapeWith (float* frames, int numFrames, ColourSums& colour) noexcept;
    // Two frames at a time in four-lane vectors, where the processor has them.
    template <bool smooth>
    void shapeWide (float* frames, int numPairs, ColourSums& colour) noexcept;

    PathChoice paths;

    // The drive glides to a new setting over 30 ms in equal steps of dB
    // instead of stepping once a block.
    double oversampledRate = 96000.0;
    double gainNow[2] = { -1.0, -1.0 }; // below zero: take the next setting at once
    double gainTarget[2] = {};
    int glideLeft = 0;

    OnePole lowPre[2], lowPost[2], highPre[2], highPost[2];

    // The block's setting and curve between emphasise and deEmphasise, and
    // where its gains started: deEmphasise takes the same steps back.
    Setting fineSetting {};
    const SaturationCurve* fineCurve = nullptr;
    double fineGainStart[2] = {};
    int fineGlide = 0;    // frames of the block that glide
    bool glideEnds = false; // and whether the glide ends within it

    // The curve's mean over each step of its input in place of its value.
    bool smoothing = false;
    // The smoothed curve's last input, its antiderivative there and the last
    // emphasised frame, per side; restU is the input a silent frame gives.
    Pair lastU = {}, lastF = {}, lastY = {}, restU = {};
    bool smoothStarted = false;
    const SaturationCurve* smoothedCurve = nullptr; // the curve lastF belongs to

    // The emphasis the last block had, and the frames still due to come back
    // with the one before it.
    int stagesLag = 0;
    int oldEmphasisLeft = 0;
    double lastLow = -1.0, lastHigh = -1.0;
    double oldLow = 0.0, oldHigh = 0.0;

    // What a block's settings cost in library calls, kept until they change.
    LastResult driveGain[2];
    struct BiasPoint
    {
        const SaturationCurve* curve = nullptr;
        double bias = 0.0, inverseSlope = 1.0;
    };
    BiasPoint biasPoint[2];

    // Every desk's knee curve by its knee setting, found without a lock.
    struct KneeEntry
    {
        float knee = 0.0f;
        const SaturationCurve* curve = nullptr;
    };
    KneeEntry knees[6];
    const SaturationCurve* kneeCurve (float knee) const noexcept;
};

} // namespace cs
