#include "Dynamics.h"

#include "ControlMapping.h"
#include "DeskTable.h"
#include "FastExp2.h"
#include "GainComputer.h"
#include "Voicing.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace cs
{
using dynamics::larger;

void Dynamics::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    now = {};
    outgoing = {};
    resting = false;
    averaging = false;
    playingKnown = false;
    fadeLeft = fadeDone = 0;
    arrivalLeft = arrivalDone = 0;
    startsFresh = true;

    const double fs = sampleRate;
    atRate.rms = std::exp (-1.0 / (0.008 * fs));
    atRate.average = std::exp (-1.0 / (1.5 * fs));
    atRate.open = std::exp (-1.0 / (0.0008 * fs));
    fadeLength = std::max (1, static_cast<int32_t> (switchFadeSeconds * fs));
    arrivalLength = std::max (1, static_cast<int32_t> (0.03 * fs));
    timing = {};
    gateTiming = {};
    record = {};
}

void Dynamics::GateRecord::note (double gain, bool closing, double ownPeak) noexcept
{
    // Quieter than -90 dBFS the gate's own signal is silence: turning it down takes nothing out.
    spanHighest = std::max (spanHighest, gain);
    spanSounded = spanSounded || ownPeak > 3.1622776601683795e-5;
    if (++spanDone == spanLength)
    {
        // What the gate held through the 10 ms, as a listener hears it held.
        if (spanSounded)
        {
            heardLowest = std::min (heardLowest, spanHighest);
            if (closingFor > 0)
                closingLowest = std::min (closingLowest, spanHighest);
        }
        spanHighest = 0.0;
        spanDone = 0;
        spanSounded = false;
    }
    if (closing)
    {
        if (closingFor < spanLength)
            ++closingFor;
    }
    else if (closingFor > 0)
    {
        // Shorter than 10 ms, a closing is the gate fluttering at its threshold.
        if (closingFor >= spanLength && closingLowest < 1.0)
            closed (closingLowest);
        closingLowest = 1.0;
        closingFor = 0;
    }
}

void Dynamics::GateRecord::closed (double lowestGain) noexcept
{
    const double db = -20.0 * std::log10 (lowestGain + 1e-9);
    // A dip of under a dB is the gate fluttering at its threshold, not closing.
    if (db < 1.0)
        return;
    const int step = (int) std::lround (std::clamp (db, 0.0, (depthSteps - 1) * 0.1) * 10.0);
    ++byDepth[step];
    ++closings;
}

double Dynamics::GateRecord::deepestHeardDb() const noexcept
{
    return std::max (0.0, -20.0 * std::log10 (heardLowest + 1e-9));
}

double Dynamics::GateRecord::medianClosingDb() const noexcept
{
    if (closings == 0)
        return -1.0;
    // The middle closing, or the mean of the two middle ones.
    auto depthAt = [this] (int rank)
    {
        for (int step = 0, seen = 0; step < depthSteps; ++step)
            if ((seen += byDepth[step]) > rank)
                return step * 0.1;
        return (depthSteps - 1) * 0.1;
    };
    return 0.5 * (depthAt ((closings - 1) / 2) + depthAt (closings / 2));
}

const Dynamics::Timing& Dynamics::timingFor (const Params& p) noexcept
{
    if (timing.desk == p.desk && timing.ratioKnob == p.compRatio && timing.releaseKnob == p.compRelease
        && timing.fast == p.compFast)
        return timing;

    const CompSpec& d = desk (p.desk).comp;
    const double fs = sampleRate;
    timing.desk = p.desk;
    timing.ratioKnob = p.compRatio;
    timing.releaseKnob = p.compRelease;
    timing.fast = p.compFast;
    timing.ratio = d.ratio.at (p.compRatio);
    timing.releaseS = releaseSeconds (d, p.compRelease);
    timing.cRelease = timing.releaseS < 0.0 ? 0.0 : std::exp (-1.0 / (timing.releaseS * fs));
    double attack = (p.compFast ? d.attackFastMs : d.attackMs) * 0.001;
    if (attack < 2e-5)
        attack = 2e-5;
    timing.cA = std::exp (-1.0 / (attack * fs));
    return timing;
}

// The release is the close's time constant, and the peak envelope's fall
// keeps its share of it (50 ms to 120 ms): the fall decides when the close
// begins, so a short release also lets go soon after a hit, and every
// setting closes with the same shape.
const Dynamics::GateTiming& Dynamics::gateTimingFor (const Params& p) noexcept
{
    if (gateTiming.releaseMs == p.gateRelease && gateTiming.holdMs == p.gateHold)
        return gateTiming;
    const double fs = sampleRate;
    const double releaseMs = std::max (0.01, (double) p.gateRelease);
    gateTiming.releaseMs = p.gateRelease;
    gateTiming.holdMs = p.gateHold;
    gateTiming.cEnvelope = std::exp (-1.0 / (releaseMs * 5.0 / 12.0 / 1000.0 * fs));
    gateTiming.cClose = std::exp (-1.0 / (releaseMs / 1000.0 * fs));
    gateTiming.hold = static_cast<int32_t> (std::max (0.0, (double) p.gateHold) / 1000.0 * fs);
    return gateTiming;
}

void Dynamics::aimMakeup (double target) noexcept
{
    PathState& s = now;
    if (s.makeupNow < 0.0)
    {
        s.makeupNow = s.makeupTarget = target;
        s.makeupLeft = 0;
        return;
    }
    if (target == s.makeupTarget)
        return;
    s.makeupTarget = target;
    s.makeupLeft = static_cast<int32_t> (0.03 * sampleRate);
    if (s.makeupLeft <= 0)
    {
        s.makeupNow = target;
        s.makeupLeft = 0;
        return;
    }
    s.makeupStep = (target - s.makeupNow) / s.makeupLeft;
}

void Dynamics::restFor (int numSamples) noexcept
{
    if (! averaging || now.envelopes.grAverage == 0.0)
        return;
    // With the reduction at rest (0) the average's step is exactly this product.
    double average = now.envelopes.grAverage;
    for (int i = 0; i < numSamples; ++i)
        average *= averageCoef;
    now.envelopes.grAverage = average < 1.0e-9 ? 0.0 : average;
}

bool Dynamics::switchesSettled (const Params& p) const noexcept
{
    return fadeLeft == 0 && arrivalLeft == 0 && (! playingKnown || playing == Switches::of (p));
}

bool Dynamics::keyStillHeard() const noexcept
{
    return playingKnown && (playing.keyed() || (fadeLeft > 0 && leaving.keyed()));
}

bool Dynamics::begin (Block& b, const Params& p, const Tolerances& tol, bool keyed) noexcept
{
    playing = Switches::of (p);
    playingKnown = true;
    const bool runs = beginPath (b, p, tol, keyed);
    // A fresh gate on a voicing that asks for it waits closed for the signal to open it.
    if (startsFresh && runs && p.gateOn && gateStartsClosed (p.voicing))
        b.e.gateGain = b.gateFloor;
    startsFresh = false;
    return runs;
}

bool Dynamics::beginPath (Block& b, const Params& p, const Tolerances& tol, bool keyed) noexcept
{
    PathState& s = now;
    // Both off: the samples pass untouched, so only what a sample would reset is reset.
    // Switched out, the compressor applies no make-up: switched in again, the
    // switch's fade brings it up from unity.
    if (! p.compOn)
    {
        s.makeupNow = s.makeupTarget = 1.0;
        s.makeupLeft = 0; // a glide cut short by the switch must not resume later
    }

    b.gateOn = p.gateOn;
    b.compOn = p.compOn;
    if (! p.gateOn && ! p.compOn && ! keyed)
        return false;

    const CompSpec& d = desk (p.desk).comp;
    // The key is not in a feedback desk's loop, so keyed it listens ahead of the gain.
    const bool feedback = d.feedback && ! (keyed && p.compKey);
    b.keyFed = keyed;
    b.gateKeyed = keyed && p.gateKey;
    b.compKeyed = keyed && p.compKey;
    b.listenToGate = p.listensToGate();
    const double fs = sampleRate;

    const Timing& timed = timingFor (p);
    b.autoRelease = timed.releaseS < 0.0;
    b.cRelease = timed.cRelease;
    b.cA = timed.cA;
    b.attackRest = 1.0 - timed.cA;
    b.cRms = atRate.rms;
    b.rmsRest = 1.0 - atRate.rms;
    b.cAvg = atRate.average;
    const GateTiming& gate = gateTimingFor (p);
    b.cEnv = gate.cEnvelope;
    b.cOpen = atRate.open;
    b.cClose = gate.cClose;
    b.holdLength = gate.hold;
    b.fs = fs;

    b.threshold = p.compThresh + tol.thresholdDb;
    auto gainOfKnob = [] (double db) { return std::pow (10.0, db / 20.0); };
    if (p.compOn)
        aimMakeup (makeupGain (p.compMakeup, gainOfKnob));
    // The static curve in the arrangement step() takes it: the slope above
    // the knee, and the knee's parabola as a scale on the square of how far
    // into the knee the level is.
    const GainComputer curve = GainComputer::of (d, timed.ratio, feedback);
    b.grScale = curve.slope;
    b.halfKnee = curve.kneeDb / 2.0;
    b.kneeScale = curve.kneeDb > 0.0 ? curve.slope / (2.0 * curve.kneeDb) : 0.0;
    b.knee = curve.kneeDb;
    b.hardAttack = b.attackRest * b.grScale;
    b.hardRelease = (1.0 - b.cRelease) * b.grScale;
    b.kneeAttack = b.attackRest * b.kneeScale;
    b.kneeRelease = (1.0 - b.cRelease) * b.kneeScale;

    b.sidechainHpf = d.sidechainHpfHz > 0.0f;
    if (b.sidechainHpf)
    {
        const double c = OnePole::coefFor (d.sidechainHpfHz, fs);
        s.sidechainLp[0].coef = c;
        s.sidechainLp[1].coef = c;
        s.keyLp[0].coef = c;
        s.keyLp[1].coef = c;
    }
    b.sidechainLeft = s.sidechainLp[0];
    b.sidechainRight = s.sidechainLp[1];
    b.keyLeft = s.keyLp[0];
    b.keyRight = s.keyLp[1];

    b.gateOpen = gateOpenGain (p.gateThresh, gainOfKnob);
    b.gateFloor = gateFloorGain (-p.gateRange, gainOfKnob);

    b.exact = exactFunctions;
    b.feedback = feedback;
    b.rms = d.rmsDetector;
    b.saturation = d.saturation;
    b.e = s.envelopes;
    b.grMax = 0.0;
    b.gateLowest = 1.0;
    record.spanLength = std::max (1, static_cast<int32_t> (0.01 * fs));
    b.record = recordKept ? &record : nullptr;

    b.makeupLeft = p.compOn ? s.makeupLeft : 0;
    b.makeupNow = s.makeupNow;
    b.makeupStep = s.makeupStep;
    b.makeupTarget = s.makeupTarget;
    b.makeup = p.compOn ? s.makeupNow : 1.0;
    b.detectorScale = feedback && d.rmsDetector ? std::sqrt (b.rmsRest) : 1.0;
    b.feedbackScale = 0.5 / larger (b.makeup, 1e-9) * b.detectorScale;
    // The level the last sample left carries the scale of the desk and rate
    // it was made with; another desk or rate hears it in its own.
    if (b.detectorScale != s.feedbackLevelScale)
        b.e.feedbackLevel *= b.detectorScale / s.feedbackLevelScale;
    return true;
}

void Dynamics::passedUntouched (int numSamples) noexcept
{
    if (numSamples > 0)
    {
        now.envelopes.gateGain = 1.0;
        now.envelopes.grState = 0.0;
        now.envelopes.feedbackLevel = 0.0;
    }
    grMaxDb = 0.0f;
    gateMaxDb = 0.0f;
    resting = true;
    averaging = false;
}

void Dynamics::keepKeyedMemories (const Block& b) noexcept
{
    now.sidechainLp[0] = b.sidechainLeft;
    now.sidechainLp[1] = b.sidechainRight;
    now.keyLp[0] = b.keyLeft;
    now.keyLp[1] = b.keyRight;
}

void Dynamics::end (const Block& b, int numSamples) noexcept
{
    endPath (b, numSamples);
}

void Dynamics::endPath (const Block& b, int numSamples) noexcept
{
    PathState& s = now;
    if (! b.gateOn && ! b.compOn)
    {
        if (b.keyFed) // listening ran the detector's high-pass
            keepKeyedMemories (b);
        passedUntouched (numSamples);
        return;
    }

    if (b.compOn)
    {
        s.makeupLeft = b.makeupLeft;
        s.makeupNow = b.makeupNow;
    }

    // Envelopes far below what a float output shows (a gain a ten-millionth
    // of a dB from its resting place) come to rest exactly, so that a long
    // silence ends in envelopes that stay put.
    Envelopes e = b.e;
    s.feedbackLevelScale = b.detectorScale;
    OnePole sidechainLeft = b.sidechainLeft, sidechainRight = b.sidechainRight;
    auto snap = [] (double& x, double tiny)
    {
        if (x < tiny && x > -tiny)
            x = 0.0;
    };
    snap (e.grState, 1.0e-7);
    snap (e.grAverage, 1.0e-9);
    snap (e.meanSquare, 1.0e-30);
    snap (e.gateEnv, 1.0e-15);
    snap (e.feedbackLevel, 1.0e-15);
    sidechainLeft.snapToZero();
    sidechainRight.snapToZero();
    const double gateTarget = e.gateEnv >= b.gateOpen || e.gateHold > 0 ? 1.0 : b.gateFloor;
    if (b.gateOn && std::fabs (e.gateGain - gateTarget) < 1.0e-9 * gateTarget)
        e.gateGain = gateTarget;

    resting = (! b.gateOn || (e.gateEnv == 0.0 && e.gateHold == 0 && e.gateGain == b.gateFloor))
              && (! b.compOn
                  || (e.grState == 0.0 && e.meanSquare == 0.0 && e.feedbackLevel == 0.0 && sidechainLeft.state == 0.0
                      && sidechainRight.state == 0.0 && s.makeupLeft == 0));
    averaging = b.compOn;
    averageCoef = b.cAvg;

    s.envelopes = e;
    s.sidechainLp[0] = sidechainLeft;
    s.sidechainLp[1] = sidechainRight;
    if (b.keyFed)
    {
        s.keyLp[0] = b.keyLeft;
        s.keyLp[1] = b.keyRight;
        s.keyLp[0].snapToZero();
        s.keyLp[1].snapToZero();
    }
    grMaxDb = static_cast<float> (b.grMax);
    // The attenuation falls as the gain rises, so the block's most is at its lowest gain.
    gateMaxDb = b.gateOn ? static_cast<float> (larger (0.0, -20.0 * std::log10 (b.gateLowest + 1e-9))) : 0.0f;
}

// A function of its own, so that the loop without a key compiles as it would alone.
__attribute__ ((noinline)) void Dynamics::runKeyed (Block& block, float* left, float* right, int numSamples,
                                                   KeyFeed key, bool recording) noexcept
{
    Block b = block;
    auto run = [&] (auto kept)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double l = left[i];
            const Pair y = b.step<true, kept()> (pairOf (l, right != nullptr ? (double) right[i] : l),
                                                      pairOf (key.left[i], key.right[i]));
            left[i] = static_cast<float> (y[0]);
            if (right != nullptr)
                right[i] = static_cast<float> (y[1]);
            key.left[i] = static_cast<float> (b.heard[0]);
            key.right[i] = static_cast<float> (b.heard[1]);
        }
    };
    if (recording)
        run (std::true_type {});
    else
        run (std::false_type {});
    block = b;
}

void Dynamics::startFade (const Switches& to) noexcept
{
    leaving = playing;
    playing = to;
    outgoing = now;
    fadeDone = 0;
    fadeLeft = fadeLength;
    // Switched in, the compressor takes its make-up's setting, and the make-up
    // rises to it as the arrival runs.
    arrivalDone = 0;
    arrivalLeft = 0;
    if (! leaving.compOn && to.compOn)
    {
        now.makeupNow = -1.0;
        arrivalLeft = arrivalLength;
    }
}

// Both arrangements run from where the switch found them, and the output and
// what the detector hears cross over from the one to the other along half a
// cosine: it leaves and arrives without a corner, so the fade itself adds no
// click (a straight line's corners show above 2 kHz).
void Dynamics::processFading (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                              KeyFeed key) noexcept
{
    const bool keyed = (bool) key;
    Block arriving, going;
    const bool arrivingRuns = beginPath (arriving, playing.into (p), tol, keyed);
    std::swap (now, outgoing);
    const bool goingRuns = beginPath (going, leaving.into (p), tol, keyed);
    std::swap (now, outgoing);
    going.record = nullptr; // the arrangement heard is the one arriving
    startsFresh = false;

    constexpr double pi = 3.14159265358979323846;
    Block a = arriving, b = going;
    int32_t done = fadeDone;
    const int32_t length = fadeLength;
    int32_t arrived = arrivalDone;
    const bool makeupArrives = arrivalLeft > 0 && arrivingRuns && a.compOn;
    const double makeupAim = a.makeupTarget;
    if (makeupArrives)
        a.makeupLeft = 0; // the arrival moves it instead of a straight glide
    for (int i = 0; i < numSamples; ++i)
    {
        if (makeupArrives && arrived < arrivalLength)
        {
            ++arrived;
            const double m = arrived == arrivalLength
                                 ? makeupAim
                                 : 1.0 + (makeupAim - 1.0) * (0.5 - 0.5 * std::cos (pi * (double) arrived / (double) arrivalLength));
            a.makeup = a.makeupNow = m;
            a.feedbackScale = 0.5 / larger (m, 1e-9) * a.detectorScale;
        }
        const double l = left[i];
        const Pair x = pairOf (l, right != nullptr ? (double) right[i] : l);
        const Pair k = keyed ? pairOf (key.left[i], key.right[i]) : x;
        Pair y = x, heard = x;
        if (arrivingRuns)
        {
            if (recordKept)
                y = keyed ? a.step<true, true> (x, k) : a.step<false, true> (x, x);
            else
                y = keyed ? a.step<true> (x, k) : a.step (x);
            heard = a.heard;
        }
        if (done < length)
        {
            Pair yGoing = x, heardGoing = x;
            if (goingRuns)
            {
                yGoing = keyed ? b.step<true> (x, k) : b.step (x);
                heardGoing = b.heard;
            }
            ++done;
            const double w = 0.5 - 0.5 * std::cos (pi * (double) done / (double) length);
            y = yGoing + (y - yGoing) * w;
            heard = heardGoing + (heard - heardGoing) * w;
        }
        left[i] = static_cast<float> (y[0]);
        if (right != nullptr)
            right[i] = static_cast<float> (y[1]);
        if (keyed)
        {
            key.left[i] = static_cast<float> (heard[0]);
            key.right[i] = static_cast<float> (heard[1]);
        }
    }

    // The meters show the most either arrangement did while it was heard.
    std::swap (now, outgoing);
    endPath (b, numSamples);
    std::swap (now, outgoing);
    const float goingGr = grMaxDb, goingGate = gateMaxDb;
    endPath (a, numSamples);
    grMaxDb = std::max (grMaxDb, goingGr);
    gateMaxDb = std::max (gateMaxDb, goingGate);

    fadeDone = done;
    fadeLeft = length - done;
    arrivalDone = arrived;
    arrivalLeft = makeupArrives ? arrivalLength - arrived : 0;
    if (fadeLeft == 0)
        outgoing = {};
    resting = false; // the next block may hold the next switch's fade
}

void Dynamics::process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                        KeyFeed key) noexcept
{
    // A change of switches fades from the sections as they played; one asked
    // for while a fade runs waits for it to end.
    if (playingKnown && fadeLeft == 0 && ! (Switches::of (p) == playing))
        startFade (Switches::of (p));
    if (fadeLeft > 0 || arrivalLeft > 0)
    {
        processFading (left, right, numSamples, p, tol, key);
        return;
    }

    if (! p.gateOn && ! p.compOn && ! key)
    {
        // Both off: nothing to set up for the samples, which pass untouched.
        now.makeupNow = now.makeupTarget = 1.0;
        now.makeupLeft = 0;
        playing = Switches::of (p);
        playingKnown = true;
        startsFresh = false;
        passedUntouched (numSamples);
        return;
    }

    Block block;
    if (begin (block, p, tol, (bool) key))
    {
        // A local copy stays in registers; the stores to the samples could
        // otherwise be stores to it, as far as the compiler can tell.
        if (key)
        {
            runKeyed (block, left, right, numSamples, key, recordKept);
        }
        else
        {
            Block b = block;
            auto run = [&] (auto recording)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const double l = left[i];
                    const Pair x = pairOf (l, right != nullptr ? (double) right[i] : l);
                    const Pair y = b.step<false, recording()> (x, x);
                    left[i] = static_cast<float> (y[0]);
                    if (right != nullptr)
                        right[i] = static_cast<float> (y[1]);
                }
            };
            if (recordKept)
                run (std::true_type {});
            else
                run (std::false_type {});
            block = b;
        }
    }
    end (block, numSamples);
}

} // namespace cs
