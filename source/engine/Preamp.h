#pragma once

#include "DeskTypes.h"
#include "OnePole.h"
#include "Params.h"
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

// The desk's preamp, run at twice the host rate: pre-emphasis, a biased
// saturation curve, and de-emphasis, with the level divided back so the
// output stays near the input at any drive.
class Preamp
{
public:
    // Corners at 180 Hz and 2.5 kHz for the oversampled rate; memories cleared.
    void reset (double oversampledRate) noexcept;

    // Processes one side in place and adds to the block's colour sums.
    void process (float* samples, int numSamples, int side, const DeskDef& desk, const Params& p,
                  const Tolerances& tol, ColourSums& colour) noexcept;

private:
    struct SideFilters
    {
        OnePole lowPre, lowPost, highPre, highPost;
    };
    SideFilters sides[2];
};

} // namespace cs
