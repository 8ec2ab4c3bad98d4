#pragma once

#include "KWeighting.h"
#include "Pair.h"

namespace cs
{

// Keeps the processed signal as loud as the untouched one, measured as a
// loudness meter measures: each side weighted as the loudness standard
// weights it, its power taken over 400 ms windows every 100 ms, and the
// windows of the last four seconds averaged, leaving out those more than
// 10 dB under that side's level (the standard's gate, which keeps tails and
// gaps between hits from counting). The gain that equalises the two is
// limited to +-24 dB.
class GainMatch
{
public:
    static constexpr double minGain = 0.0630957; // -24 dB
    static constexpr double maxGain = 15.848933; // +24 dB
    static constexpr int windowsKept = 40;       // four seconds of windows, 100 ms apart

    // Forgets every measurement and memory, and sets the windows and the
    // weighting for `sampleRate`.
    void reset (double sampleRate) noexcept;

    // Folds one stereo block of n samples into the measurement. Windows
    // whose dry input is near silence are left out, so the correction holds
    // through pauses; the four seconds are the last four seconds heard.
    void measure (const float* dryL, const float* dryR, const float* wetL, const float* wetR, int n) noexcept;

    // What measuring n samples of silence on both sides does, once atRest().
    void restFor (int n) noexcept;

    // The correcting gain while matching is on, else exactly 1.
    double targetGain (bool enabled) const noexcept;

    // Whether a window of sound has been measured yet.
    bool measured() const noexcept { return windowCount > 0; }

    // Whether any sound has been heard since the reset.
    bool heardSound() const noexcept { return soundHeard; }

    // The gain that makes the processed signal as loud as the dry one,
    // limited as targetGain's: from the windows once there are any, before
    // that from the last block heard; 1 before any sound.
    double correction() const noexcept;

    // Leaves the first 100 ms of sound out of the windows, while a
    // compressor in the chain is still finding its level (from voicing 2).
    void leaveOutTheOnset (bool on) noexcept { onsetLeftOut = on; }

    // The gated mean squares the gain comes from (weighted, per side).
    double dryMeanSquare() const noexcept { return dryLevel; }
    double wetMeanSquare() const noexcept { return wetLevel; }

    // The weighting filters hold no memory of sound: silence in changes nothing.
    bool atRest() const noexcept;

private:
    // One signal's weighting memories, the sum of the step under way, the
    // last four steps' mean squares and the windows of the last four seconds.
    struct Side
    {
        Pair memory[2][2] = {}; // [section][memory], left and right side by side
        Pair stepSum = {};
        double steps[4] = {};
        double windows[windowsKept] = {};
    };

    void finishStep() noexcept;
    static double gatedMean (const double* windows, int count, double floor) noexcept;

    Side dry, wet;
    KWeighting weighting;
    int stepLength = 4800; // 100 ms
    int stepPosition = 0;  // samples into the step under way
    int stepsSeen = 0;     // up to four: a window is the steps so far
    int stepIndex = 0;     // where the next step's mean square goes
    int windowCount = 0;   // windows kept, up to windowsKept
    int windowIndex = 0;   // where the next window goes
    double dryLevel = 0.0, wetLevel = 0.0;
    double lastBlockDry = 0.0, lastBlockWet = 0.0; // mean squares of the last block with sound
    bool soundHeard = false;
    bool onsetLeftOut = false, onsetPassed = false;
};

} // namespace cs
