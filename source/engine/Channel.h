#pragma once

#include "Cascade.h"
#include "Dynamics.h"
#include "LastResult.h"
#include "OnePole.h"
#include "Params.h"
#include "Tolerances.h"

#include <cstdint>

namespace cs
{

// The part of the chain that runs at the host rate after the preamp, for
// both sides: tone filters, bandwidth and trim; EQ and dynamics in the chosen
// order; crosstalk; hiss. Filters are redesigned only when one of their inputs
// changes, in place, without allocating.
class Channel
{
public:
    // Empties every cascade and filter and forces a redesign on the next
    // block. The hiss generator carries on where it was.
    void reset (double sampleRate);

    // In place. With right == nullptr only the left side is processed and
    // there is no crosstalk. A key feed reaches the dynamics, which write
    // what their detector hears back over it.
    void process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                  KeyFeed key = {}) noexcept;

    Dynamics dynamics;

    // True when a silent block would play exact silence and leave every
    // memory, envelope and fade as it is (the hiss aside: it never rests).
    bool atRest() const noexcept;

    // For tests and the curve: the EQ design now in use on one side.
    const EqDesign& eqDesign (int side) const noexcept { return eq[side].design; }
    const EqDesign& toneDesign (int side) const noexcept { return tone[side].design; }
    const double (&eqState (int side) const noexcept)[EqDesign::capacity][2] { return eq[side].state; }

    // The factor that gives white noise through the hiss's 12 kHz low-pass at
    // `sampleRate` the power it has at 48 kHz between 20 Hz and 20 kHz (or
    // the rate's half, if lower). Exactly 1 at 48 kHz.
    static double hissScaleFor (double sampleRate) noexcept;

    // How many times the designs were rebuilt since construction.
    uint32_t rebuildCount() const noexcept { return rebuilds; }

private:
    bool designChanged (const Params& p) const noexcept;
    void rebuild (const Params& p, const Tolerances& tol) noexcept;
    // What runs in a block, for the pass that runs every stage together.
    struct Stages
    {
        bool bandwidth, dynamicsFirst, crosstalk, hiss;
        Pair trim;
        double crosstalkGain, hissLevel;
    };
    void processTogether (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                          const Stages& stages) noexcept;
    // Stage by stage: for one side, or while sections fade in or out.
    void processStageByStage (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                              bool bandwidth, double trimLeft, double trimRight, double crosstalkAmount,
                              double hissLevel, KeyFeed key) noexcept;
    // While the dynamics move around the EQ: the order as it was plays on
    // with copies of both stages' memories and fades out under the new one.
    void orderCrossfade (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol,
                         KeyFeed key) noexcept;
    void eqAndDynamics (Cascade (&cascades)[2], Dynamics& stage, bool dynamicsBefore, float* left, float* right,
                        int numSamples, const Params& p, const Tolerances& tol, KeyFeed key) noexcept;
    void toneStage (float* samples, int numSamples, int side, bool bandwidth, double trim) noexcept;
    void toneStage (float* left, float* right, int numSamples, bool bandwidth, Pair trim) noexcept;
    void crosstalk (float* left, float* right, int numSamples, double gain) noexcept;
    void hiss (float* samples, int numSamples, int side, double level) noexcept;
    void hiss (float* left, float* right, int numSamples, double level) noexcept;

    double sampleRate = 48000.0;
    Cascade eq[2];
    Cascade tone[2];
    OnePole bandwidthLp[2];
    OnePole crosstalkLp[2];
    OnePole hissLp[2];
    FilterSettings lastDesign;
    uint32_t lastSeed = 0;
    float lastDrift = 0.0f;
    bool designValid = false;
    static constexpr uint32_t hissStart = 22222;
    uint32_t hissState = hissStart;
    double hissScale = 1.0; // keeps the hiss's audible level that of 48 kHz
    uint32_t rebuilds = 0;
    // The order playing (dynamics before the EQ or after), and the order
    // as it was while a change of it crossfades over 10 ms.
    bool dynamicsFirst = false;
    bool orderKnown = false;
    struct OrderFade
    {
        Cascade eq[2];
        Dynamics dynamics;
        int left = 0, length = 1;
    } orderFade;
    LastResult trimGain[2], crosstalkGain, hissGain;
};

} // namespace cs
