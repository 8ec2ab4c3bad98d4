#pragma once

#include "LastResult.h"
#include "OnePole.h"
#include "Params.h"
#include "Tolerances.h"

#include <cstdint>

namespace cs
{

// The channel's gate and compressor, stereo-linked. The gate is the same on
// every desk; the compressor takes its character from the desk's record.
class Dynamics
{
public:
    // Clears every envelope; the gate starts open. Builds the saturation
    // curve the first time (it allocates, so not on the audio thread).
    void reset (double sampleRate);

    // In place. With right == nullptr the left side feeds both detector inputs
    // and only left is written. Afterwards grMaxDb and gateMaxDb hold the
    // block's largest gain reduction and gate attenuation.
    void process (float* left, float* right, int numSamples, const Params& p, const Tolerances& tol) noexcept;

    float grMaxDb = 0.0f;
    float gateMaxDb = 0.0f;

    // True when, with the settings of the last block, a silent block would
    // play exact silence and leave every envelope where it is, but for the
    // long-term average of the gain reduction, which restFor() carries on.
    bool atRest() const noexcept { return resting; }

    // What a silent block of n samples does to envelopes at rest: the
    // average falls, with the same arithmetic, nothing else moves.
    void restFor (int numSamples) noexcept;

private:
    double sampleRate = 48000.0;
    // What carries from one sample to the next. process() works on a local
    // copy, so that it stays in registers instead of going through memory on
    // every sample.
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
    Envelopes envelopes;
    OnePole sidechainLp[2];

    // The make-up gain glides to a new setting over 30 ms instead of stepping.
    double makeupNow = -1.0; // below zero: take the next setting at once
    double makeupTarget = 0.0;
    double makeupStep = 0.0;
    int32_t makeupLeft = 0;
    void aimMakeup (double target) noexcept;

    // Coefficients that follow from the rate alone, and those that follow
    // from the compressor's knobs, found again only when those change.
    struct RateCoefficients
    {
        double rms = 0.0, average = 0.0, gateEnvelope = 0.0, open = 0.0, close = 0.0;
        int32_t hold = 0;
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
    LastResult makeupGain, gateOpenGain, gateFloorGain;

    bool resting = false;
    bool averaging = false;     // the compressor ran in the last block
    double averageCoef = 0.0;   // the average's per-sample fall
};

} // namespace cs
