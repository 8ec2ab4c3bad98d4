#pragma once

#include "FastExp2.h"
#include "LastResult.h"
#include "OnePole.h"
#include "Pair.h"
#include "Params.h"
#include "PathChoice.h"
#include "TanhPieces.h"
#include "Tolerances.h"

#include <cmath>
#include <cstdint>

namespace cs
{

// The key input as the detectors take it, both sides always given (a mono
// key twice). When a block is given one, what the detector hears is written
// back over it, for listening.
struct KeyFeed
{
    float* left = nullptr;
    float* right = nullptr;

    explicit operator bool() const noexcept { return left != nullptr; }
};

// The channel's gate and compressor, stereo-linked. The gate is the same on
// every desk; the compressor takes its character from the desk's record.
class Dynamics
{
public:
    // Clears every envelope; the gate starts open, or on a voicing that asks
    // for it (gateStartsClosed) closed, until the signal or the key opens it.
    void reset (double sampleRate);

    // In place. With right == nullptr the left side feeds both detector inputs
    // and only left is written. Afterwards grMaxDb and gateMaxDb hold the
    // block's largest gain reduction and gate attenuation.
    // With a key feed the sections whose key switch is on detect from it.
    // A change of COMP IN, GATE IN, FAST, COMP KEY or GATE KEY crossfades
    // from the section as it was to the section as it is asked to be; a
    // further change waits until that fade is over.
    void process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                  KeyFeed key = {}) noexcept;

    float grMaxDb = 0.0f;
    float gateMaxDb = 0.0f;

    // What carries from one sample to the next.
    struct Envelopes
    {
        double grState = 0.0;
        double meanSquare = 0.0;
        double gateEnv = 0.0;
        double gateGain = 1.0;
        double grAverage = 0.0;
        double feedbackLevel = 0.0;
        int32_t gateHold = 0;
    };

    // What the gate took out since the reset, sample by sample and so the
    // same whatever the blocks: the most it held through 10 ms while its own
    // signal sounded (a moment on the way open is not heard as held), and
    // how deep each closing of 10 ms or more went before the gate opened again.
    struct GateRecord
    {
        static constexpr int depthSteps = 1201; // tenths of a dB, 0 to 120
        double heardLowest = 1.0;  // the lowest gain the gate held through 10 ms of sound
        int32_t spanLength = 480;  // 10 ms
        // The gate's highest gain over the 10 ms under way, counted from the
        // reset, and whether its own signal sounded in them.
        double spanHighest = 0.0;
        int32_t spanDone = 0;
        bool spanSounded = false;
        double closingLowest = 1.0; // the lowest gain held through 10 ms of sound since the gate last opened
        int32_t closingFor = 0;     // samples since it began to close, up to spanLength
        int32_t closings = 0;
        int32_t byDepth[depthSteps] = {};
        // One sample of the gate: its gain, where it is heading, and how loud its own signal is.
        void note (double gain, bool closing, double ownPeak) noexcept;
        void closed (double lowestGain) noexcept;
        // The deepest held while the signal sounded, dB.
        double deepestHeardDb() const noexcept;
        // The median of the closings' depths (dB), or -1 when the gate never opened again.
        double medianClosingDb() const noexcept;
    };
    const GateRecord& gateRecord() const noexcept { return record; }
    // The record costs a little on every sample the gate runs, so it is kept
    // only when asked for (the renderer's report).
    void keepGateRecord (bool on) noexcept { recordKept = on; }
    bool keepsGateRecord() const noexcept { return recordKept; }

    // A block sample by sample, for a loop that runs other stages with it:
    // begin() fills a Block (false: both are off and the samples pass
    // untouched), Block::step() takes each sample pair, end() keeps what the
    // block left. Keep the Block a local of the loop, so its envelopes stay
    // in registers. step<true> also takes the key and leaves in `heard` what
    // the detector that is listened to hears.
    struct Block
    {
        bool gateOn = false, compOn = false, feedback = false, rms = false, sidechainHpf = false,
             autoRelease = false, exact = false;
        bool keyFed = false, gateKeyed = false, compKeyed = false, listenToGate = false;
        Pair heard {};
        double cRelease = 0.0, cA = 0.0, attackRest = 0.0, cRms = 0.0, rmsRest = 0.0, cAvg = 0.0, cEnv = 0.0,
               cOpen = 0.0, cClose = 0.0, fs = 0.0;
        int32_t holdLength = 0;
        double threshold = 0.0, grScale = 0.0, knee = 0.0, halfKnee = 0.0, kneeScale = 0.0, gateOpen = 0.0,
               gateFloor = 0.0, saturation = 0.0;
        double hardAttack = 0.0, hardRelease = 0.0, kneeAttack = 0.0, kneeRelease = 0.0; // shares of the slopes
        Envelopes e;
        OnePole sidechainLeft, sidechainRight;
        OnePole keyLeft, keyRight; // the key's own detector high-pass

        // What the compressor's detector takes from this sample pair and the
        // key: through the desk's detector high-pass where it has one (the
        // channel's runs beside the key's, so a switch between them finds
        // each memory where its own signal left it).
        Pair detectorFeed (Pair own, Pair key) noexcept
        {
            if (! sidechainHpf || feedback)
                return compKeyed ? key : own;
            const Pair ownHigh = pairOf (own[0] - sidechainLeft.lowPass (own[0]), own[1] - sidechainRight.lowPass (own[1]));
            if (! compKeyed)
                return ownHigh;
            return pairOf (key[0] - keyLeft.lowPass (key[0]), key[1] - keyRight.lowPass (key[1]));
        }
        double grMax = 0.0, gateLowest = 1.0; // the block's largest reduction and lowest gate gain, for the meters
        GateRecord* record = nullptr;         // where the gate's record goes, when one is kept
        double makeup = 1.0, feedbackScale = 0.5, detectorScale = 1.0;
        double makeupNow = 1.0, makeupStep = 0.0, makeupTarget = 1.0;
        int32_t makeupLeft = 0;

        // With `recording` the gate's every sample goes to `record` (the
        // renderer's report); without it the loop carries nothing of it.
        template <bool keyed, bool recording = false>
        __attribute__ ((always_inline)) Pair step (Pair x, Pair key) noexcept;
        __attribute__ ((always_inline)) Pair step (Pair x) noexcept { return step<false> (x, x); }
    };
    // With `keyed`, a block runs (for listening) even with both sections off.
    // For a loop of its own that runs only while switchesSettled (p).
    bool begin (Block& block, const Params& p, const Tolerances& tol, bool keyed = false) noexcept;
    void end (const Block& block, int numSamples) noexcept;

    // True when no switch fades or waits to, and p's switches are those playing:
    // a block of p may then run through begin(), step() and end().
    bool switchesSettled (const Params& p) const noexcept;

    // Whether the next block needs the key input for a section that fades or
    // waits, whatever p's own switches ask.
    bool keyStillHeard() const noexcept;

    // True when, with the settings of the last block, a silent block would
    // play exact silence and leave every envelope where it is, but for the
    // long-term average of the gain reduction, which restFor() carries on.
    bool atRest() const noexcept { return resting; }

    // What a silent block of n samples does to envelopes at rest: the
    // average falls, with the same arithmetic, nothing else moves.
    void restFor (int numSamples) noexcept;

    // Only the library functions matter here; playback keeps the fast ones.
    void choosePaths (const PathChoice& choice) noexcept { exactFunctions = choice.exactFunctions; }

    // Every switch crossfades over this long.
    static constexpr double switchFadeSeconds = 0.01;

    // The switches a fade moves between.
    struct Switches
    {
        bool compOn = false, gateOn = false, compFast = false, compKey = false, gateKey = false;
        static Switches of (const Params& p) noexcept { return { p.compOn, p.gateOn, p.compFast, p.compKey, p.gateKey }; }
        Params into (Params p) const noexcept
        {
            p.compOn = compOn;
            p.gateOn = gateOn;
            p.compFast = compFast;
            p.compKey = compKey;
            p.gateKey = gateKey;
            return p;
        }
        bool keyed() const noexcept { return compKey || gateKey; }
        bool operator== (const Switches&) const = default;
    };

private:
    double sampleRate = 48000.0;

    // What one arrangement of the switches carries from block to block.
    struct PathState
    {
        Envelopes envelopes;
        double feedbackLevelScale = 1.0; // the detector scale envelopes.feedbackLevel carries
        OnePole sidechainLp[2];
        OnePole keyLp[2];
        // The make-up gain glides to a new setting over 30 ms instead of stepping.
        double makeupNow = -1.0; // below zero: take the next setting at once
        double makeupTarget = 0.0;
        double makeupStep = 0.0;
        int32_t makeupLeft = 0;
    };
    PathState now;      // the switches playing (or being faded to)
    PathState outgoing; // the switches a fade leaves, while it lasts
    void aimMakeup (double target) noexcept;

    // The switches playing, those a fade leaves, and how far it has gone.
    Switches playing, leaving;
    bool playingKnown = false; // false after a reset: the first block takes its switches as they are
    int32_t fadeLength = 1, fadeDone = 0, fadeLeft = 0;
    // Switched in, the compressor's make-up rises from unity along half a
    // cosine over 30 ms: the saturation of a desk that has one starts as the
    // reduction passes 0.1 dB, within the first moments, and must meet a
    // signal still near its own level.
    int32_t arrivalLength = 1, arrivalDone = 0, arrivalLeft = 0;
    bool startsFresh = true; // the first block after a reset, for a gate that starts closed
    bool beginPath (Block& block, const Params& p, const Tolerances& tol, bool keyed) noexcept;
    void endPath (const Block& block, int numSamples) noexcept;
    void startFade (const Switches& to) noexcept;
    void processFading (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                        KeyFeed key) noexcept;

    // Coefficients that follow from the rate alone, and those that follow
    // from the compressor's knobs, found again only when those change.
    struct RateCoefficients
    {
        double rms = 0.0, average = 0.0, open = 0.0;
    };
    RateCoefficients atRate;
    struct Timing
    {
        int desk = -1;
        float ratioKnob = 0.0f, releaseKnob = 0.0f;
        bool fast = false;
        double ratio = 1.0, releaseS = 0.0, cRelease = 0.0, cA = 0.0;
    };
    Timing timing;
    const Timing& timingFor (const Params& p) noexcept;
    // The gate's release and hold, from their knobs in milliseconds.
    struct GateTiming
    {
        float releaseMs = -1.0f, holdMs = -1.0f;
        double cEnvelope = 0.0, cClose = 0.0;
        int32_t hold = 0;
    };
    GateTiming gateTiming;
    GateRecord record;
    bool recordKept = false;
    const GateTiming& gateTimingFor (const Params& p) noexcept;
    LastResult makeupGain, gateOpenGain, gateFloorGain;

    // What a block with gate and compressor both off leaves.
    void passedUntouched (int numSamples) noexcept;
    // The detector's high-pass memories a block listened through.
    void keepKeyedMemories (const Block& b) noexcept;
    // A block's samples with the key.
    static void runKeyed (Block& block, float* left, float* right, int numSamples, KeyFeed key, bool recording) noexcept;

    bool exactFunctions = false;
    bool resting = false;
    bool averaging = false;     // the compressor ran in the last block
    double averageCoef = 0.0;   // the average's per-sample fall
};

namespace dynamics
{
constexpr double log2e = 1.4426950408889634;

// std::fmax and std::fmin are library calls at the x86-64 baseline; nothing
// here is ever NaN, so plain comparisons give the same results inline.
inline double larger (double a, double b) noexcept
{
    return a < b ? b : a;
}

inline double smaller (double a, double b) noexcept
{
    return b < a ? b : a;
}
} // namespace dynamics

// One sample pair; the feedback detector hears the output with the make-up taken out.
template <bool keyed, bool recording>
inline __attribute__ ((always_inline)) Pair Dynamics::Block::step (Pair x, Pair key) noexcept
{
    using dynamics::larger;
    using dynamics::smaller;
    double l = x[0], r = x[1];
    if constexpr (keyed)
        heard = gateKeyed ? key : x;

    if (gateOn)
    {
        const Pair source = keyed && gateKeyed ? key : x;
        const double peak = larger (std::fabs (source[0]), std::fabs (source[1]));
        e.gateEnv = peak > e.gateEnv ? peak : peak + (e.gateEnv - peak) * cEnv;

        double target;
        if (e.gateEnv >= gateOpen)
        {
            e.gateHold = holdLength;
            target = 1.0;
        }
        else if (e.gateHold > 0)
        {
            --e.gateHold;
            target = 1.0;
        }
        else
        {
            target = gateFloor;
        }

        e.gateGain = target + (e.gateGain - target) * (target > e.gateGain ? cOpen : cClose);
        l *= e.gateGain;
        r *= e.gateGain;
        gateLowest = smaller (gateLowest, e.gateGain);
        if constexpr (recording)
            if (record != nullptr)
                record->note (e.gateGain, target < 1.0, keyed && gateKeyed ? larger (std::fabs (x[0]), std::fabs (x[1])) : peak);
    }
    else
    {
        e.gateGain = 1.0;
    }

    if (compOn)
    {
        // While the make-up glides, its gain and its reciprocal change every sample.
        double gainUp = makeup, scale = feedbackScale;
        if (makeupLeft > 0)
        {
            makeupNow = --makeupLeft == 0 ? makeupTarget : makeupNow + makeupStep;
            gainUp = makeupNow;
            scale = 0.5 / larger (makeupNow, 1e-9) * detectorScale;
            if (makeupLeft == 0)
            {
                makeup = gainUp;
                feedbackScale = scale;
            }
        }

        double level;
        if constexpr (keyed)
        {
            // A keyed feedback desk is wired feed-forward (feedback is off then).
            const Pair source = detectorFeed (pairOf (l, r), key);
            if (! listenToGate)
                heard = source;
            level = feedback ? e.feedbackLevel : larger (std::fabs (source[0]), std::fabs (source[1]));
        }
        else if (feedback)
            level = e.feedbackLevel; // a sum of magnitudes, never negative
        else if (sidechainHpf)
            level = larger (std::fabs (l - sidechainLeft.lowPass (l)), std::fabs (r - sidechainRight.lowPass (r)));
        else
            level = larger (std::fabs (l), std::fabs (r));

        // How far over the threshold, and over the foot of the knee. The floor
        // under the level only keeps the logarithm finite in silence, so it is
        // a comparison rather than an addition on the way from one sample to
        // the next.
        double over, overKnee;
        if (rms)
        {
            // A feedback level comes already scaled by the square root of the
            // input's share, one multiply less between one sample and the next.
            const double sq = level * level;
            e.meanSquare = cRms * e.meanSquare + (feedback ? sq : rmsRest * sq);
            // Twice the mean square, so that a sine reads its peak. The fast
            // form takes the decibels of the power instead of its root (with
            // the floor squared): what that changes is far below the float output.
            if (exact)
            {
                over = 20.0 * std::log10 (std::sqrt (2.0 * e.meanSquare) + 1e-9) - threshold;
                overKnee = over + halfKnee;
            }
            else
            {
                const double power = larger (e.meanSquare, 5e-19);
                constexpr double twice = 3.0102999566398120; // 10 log10 (2)
                over = fast::powerDecibels (power, threshold - twice);
                overKnee = fast::powerDecibels (power, threshold - twice - halfKnee);
            }
        }
        else if (exact)
        {
            over = 20.0 * std::log10 (level + 1e-9) - threshold;
            overKnee = over + halfKnee;
        }
        else
        {
            over = fast::decibels (larger (level, 1e-9), threshold);
            overKnee = fast::decibels (larger (level, 1e-9), threshold - halfKnee);
        }

        // GainComputer::reductionDb (over), as reach * slope: below, in and
        // above the knee. The attack's and release's shares of the slope are
        // found once a block, so the new reduction joins the envelope one
        // multiply sooner.
        double reach = 0.0, slope = 0.0, attackSlope = 0.0, releaseSlope = 0.0;
        if (2.0 * over < -knee)
        {
        }
        else if (knee > 0.0 && 2.0 * std::fabs (over) <= knee)
        {
            reach = overKnee * overKnee;
            slope = kneeScale;
            attackSlope = kneeAttack;
            releaseSlope = kneeRelease;
        }
        else
        {
            reach = over;
            slope = grScale;
            attackSlope = hardAttack;
            releaseSlope = hardRelease;
        }
        const double gr = reach * slope;

        if (gr > e.grState)
        {
            e.grState = cA * e.grState + attackSlope * reach;
        }
        else if (autoRelease)
        {
            // Light compression lets go quickly; a long stretch of heavy reduction slows it.
            const double avg = e.grAverage / 8.0;
            const double t = 0.08 + 1.4 * (avg < 0.0 ? 0.0 : (avg > 1.0 ? 1.0 : avg));
            const double exponent = -1.0 / (t * fs);
            const double cR = exact ? std::exp (exponent) : fast::exp2 (exponent * dynamics::log2e);
            e.grState = cR * e.grState + (1.0 - cR) * gr;
        }
        else
        {
            e.grState = cRelease * e.grState + releaseSlope * reach;
        }
        e.grAverage = e.grState + (e.grAverage - e.grState) * cAvg;

        // Past 0.1 dB of reduction some desks saturate, the harder the more
        // they reduce; the drive into the curve joins the gain.
        const bool saturating = saturation > 0.0 && e.grState > 0.1;
        const double m = saturating ? 1.0 + smaller (e.grState, 20.0) * saturation * 0.08 : 1.0;
        const double inverseM = 1.0 / m; // found while the gain is
        if (exact)
        {
            const double gain = std::pow (10.0, -e.grState / 20.0) * (gainUp * m);
            l *= gain;
            r *= gain;
        }
        else
        {
            // The samples take the power of two and the fixed gains while the
            // rest of the reduction is found, and the rest last.
            const fast::Exp2Parts reduction = fast::gainOfDbParts (-e.grState);
            const double ahead = reduction.octave * (gainUp * m);
            l = (l * ahead) * reduction.fraction;
            r = (r * ahead) * reduction.fraction;
        }

        if (saturating)
        {
            // The detector hears magnitudes, so the curve runs on them and
            // the output takes its sign back afterwards.
            const Pair v = pairOf (std::fabs (l), std::fabs (r));
            const Pair curved = exact ? Pair { std::tanh (v[0]), std::tanh (v[1]) } : tanhPieces (v);
            l = std::copysign (curved[0], l) * inverseM;
            r = std::copysign (curved[1], r) * inverseM;
            e.feedbackLevel = (curved[0] + curved[1]) * (inverseM * scale);
        }
        else
        {
            e.feedbackLevel = (std::fabs (l) + std::fabs (r)) * scale;
        }
        grMax = larger (grMax, e.grState);
    }
    else
    {
        e.grState = 0.0;
        e.feedbackLevel = 0.0;
        if constexpr (keyed)
        {
            // Listening with the compressor out: what it would hear.
            if (! listenToGate)
                heard = detectorFeed (pairOf (l, r), key);
        }
    }
    return pairOf (l, r);
}

} // namespace cs
