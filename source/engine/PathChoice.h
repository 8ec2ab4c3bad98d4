#pragma once

namespace cs
{

// Which form of its arithmetic an engine object runs. Playback always takes
// the defaults, the fastest forms; a test sets another on one object to hold
// the fast form to the plain one beside it.
struct PathChoice
{
    // The library functions (tanh, exp, log) in place of the kept curves and
    // tables: shows what the approximations change, far below a float output.
    bool exactFunctions = false;
    // The x86-64 baseline's two-lane loops where four-lane ones would run:
    // the same bits.
    bool baselineVectors = false;
    // The preamp one frame at a time, never in its passes over pairs of
    // frames: the same arithmetic, rounded in another order.
    bool preampPerFrame = false;
    // The oversampler's plain loop in place of its unrolled chain: the same bits.
    bool plainOversampling = false;
};

} // namespace cs
