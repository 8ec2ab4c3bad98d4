#pragma once

#include "HalfBandOversampler.h"
#include "Quality.h"

#include <vector>

namespace cs
{

// The preamp's way up to its raised rate and back: one half-band stage per
// doubling. The first stage, between the host rate and twice it, is the one
// whose transition band is narrow; the ones above it have the band nearly to
// themselves and cost little.
//
// Frames at the raised rate are interleaved: frame k is frames[2k] (left)
// and frames[2k + 1] (right).
class OversamplingChain
{
public:
    // Ready at twice the rate for blocks of up to 64 frames (allocates).
    OversamplingChain();

    // Sizes the buffers for blocks of up to maxBlock frames at the host rate
    // (allocates) at every quality, so that a change of quality never does.
    void prepare (int maxBlock);

    // Designs the stages for a quality and clears every memory.
    void choose (Quality q) noexcept;
    Quality quality() const noexcept { return chosen; }
    int capacityFrames() const noexcept { return capacity; }
    int factor() const noexcept { return factorOf (chosen); }

    // Clears every memory.
    void reset() noexcept;

    // factor () * n frames at the raised rate from n samples of each side;
    // the frames stay in the chain's buffer until the next call. n must not
    // exceed what prepare () was told.
    float* up (const float* left, const float* right, int n) noexcept;

    // n samples of each side from the frames up () returned.
    void down (int n, float* left, float* right) noexcept;

    // The same two ways in two steps each, for work at twice the rate on
    // either side of the finer one: up to twice the rate (2 n frames), then
    // on up from there; down to twice the rate, then on down to the host's.
    float* upToTwice (const float* left, const float* right, int n) noexcept;
    float* upFromTwice (int n) noexcept;
    float* downToTwice (int n) noexcept;
    void downFromTwice (int n, float* left, float* right) noexcept;

    // Up and straight down again, in place, for a signal that must line up
    // with one that went up, through the preamp and down; where the preamp
    // smooths its curve (half a frame late at the raised rate), half a frame
    // of delay takes its place. Any n.
    void upDown (float* left, float* right, int n) noexcept;

    // True when every memory is silent.
    bool atRest() const noexcept;

    // Runs the stages' plain loops (to compare with the unrolled ones).
    void usePlainChain (bool on) noexcept;

    // Phase delay, in samples of the host rate, of up, the preamp's
    // smoothing where it has one, and down at `frequency` (a fraction of the
    // host rate, below one half), at the quality chosen or at any.
    double delayAt (double frequency) const noexcept { return delayAt (chosen, frequency); }
    static double delayAt (Quality quality, double frequency) noexcept;

    // The stages above twice the rate, up and down (and the smoothing's half
    // frame), as a delay in whole frames at twice the rate at `frequency` (a
    // fraction of the host rate): 0 at the standard quality.
    int lagAtTwice (double frequency) const noexcept;

private:
    static constexpr int mostStages = 3;
    int stagesInUse() const noexcept { return (int) chosen + 1; }
    static void design (HalfBandOversampler (&stages)[mostStages], Quality q) noexcept;
    void halfFrameLater (float* frames, int numFrames) noexcept;

    HalfBandOversampler stages[mostStages];
    std::vector<float> frames[mostStages]; // interleaved at 2, 4 and 8 times the rate
    int capacity = 0;
    Quality chosen = Quality::twice;
    // The first-order all-pass with half a frame of delay at low frequencies
    // (a Thiran design), per side.
    float halfFrameMemory[2] = {};
};

} // namespace cs
