#pragma once

#include "EqDesign.h"
#include "HalfBandOversampler.h"
#include "Params.h"
#include "Tolerances.h"

#include <complex>

namespace cs
{

// How one side of a channel measures for a quiet signal: the desk's fixed
// colouring (its tone filters, the preamp's emphasis and de-emphasis at twice
// the rate, its bandwidth limit), the high- and low-pass and EQ, the side's
// level trim, and the oversampling filters around the preamp. Left out: the
// dynamics, whose action depends on the level, and crosstalk, which moves a
// signal shared by both sides by a hundredth of a dB.
class ChannelResponse
{
public:
    // Designs the response of `p` (on its voicing) at `sampleRate`. With tol, side `side` of
    // that channel; without, the ideal desk. With an oversampler, its filters
    // are part of the response.
    void build (const Params& p, double sampleRate, const Tolerances* tol, int side,
                const HalfBandOversampler* oversampler) noexcept;

    std::complex<double> response (double frequency) const noexcept;
    double magDb (double frequency) const noexcept;

    // The preamp's emphasis and de-emphasis for a quiet signal at `frequency`
    // (Hz) when the preamp runs at `oversampledRate`.
    static std::complex<double> preampResponse (const PreampSpec& pre, double frequency, double oversampledRate) noexcept;

private:
    EqDesign eq, tone;
    PreampSpec pre {};
    double rate = 48000.0;
    double bandwidthCoef = -1.0; // below zero: no bandwidth limit
    double trim = 1.0;
    const HalfBandOversampler* oversampler = nullptr;
};

} // namespace cs
