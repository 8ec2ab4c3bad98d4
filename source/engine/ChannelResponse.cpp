#include "ChannelResponse.h"

#include "DeskTable.h"
#include "OnePole.h"
#include "Preamp.h"
#include "Voicing.h"

#include <cmath>

namespace cs
{

namespace
{
constexpr double pi = 3.14159265358979323846;

// The engine's one-pole low-pass, y = c state + (1 - c) x, at `frequency`.
std::complex<double> onePole (double coef, double frequency, double sampleRate) noexcept
{
    return (1.0 - coef) / (1.0 - coef * std::polar (1.0, -2.0 * pi * frequency / sampleRate));
}
} // namespace

void ChannelResponse::build (const Params& p, double sampleRate, const Tolerances* tol, int side,
                             const HalfBandOversampler* filters) noexcept
{
    const DeskDef& d = desk (p.desk);
    const int s = side == 0 ? 0 : 1;
    rate = sampleRate;
    oversampler = filters;
    pre = d.pre;
    eq = {};
    eq.build (p, sampleRate, tol, s);
    tone = {};
    const double bandwidthHz =
        d.pre.bandwidthHz > 0.0f ? d.pre.bandwidthHz * (tol != nullptr ? tol->bandwidthMul[s] : 1.0f) : 0.0;
    tone.buildTone (d, sampleRate, p.voicing, bandwidthHz);
    // Before voicing 1 the bandwidth limit is the channel's one-pole.
    bandwidthCoef = bandwidthHz > 0.0 && ! bandwidthIsASection (p.voicing) ? OnePole::coefFor (bandwidthHz, sampleRate) : -1.0;
    trim = tol != nullptr ? std::pow (10.0, tol->trimDb[s] / 20.0) : 1.0;
}

std::complex<double> ChannelResponse::preampResponse (const PreampSpec& pre, double frequency,
                                                      double oversampledRate) noexcept
{
    const double a = pre.lowEmphasis, h = pre.highEmphasis;
    const auto low = onePole (OnePole::coefFor (Preamp::lowEmphasisHz, oversampledRate), frequency, oversampledRate);
    const auto highRest =
        1.0 - onePole (OnePole::coefFor (Preamp::highEmphasisHz, oversampledRate), frequency, oversampledRate);
    // Emphasis, a curve of unit slope, then de-emphasis, each stage only where the desk has it.
    std::complex<double> r = 1.0;
    if (a > 0.0)
        r *= (1.0 + a * low) * (1.0 - a / (a + 1.0) * low);
    if (h > 0.0)
        r *= (1.0 + h * highRest) * (1.0 - h / (h + 1.0) * highRest);
    return r;
}

std::complex<double> ChannelResponse::response (double frequency) const noexcept
{
    const double twiceRate = 2.0 * rate;
    std::complex<double> preamp;
    if (oversampler != nullptr)
        preamp = oversampler->responseAt (frequency / rate, [this, twiceRate] (double fraction)
                                          { return preampResponse (pre, fraction * twiceRate, twiceRate); });
    else
        preamp = preampResponse (pre, frequency, twiceRate);

    std::complex<double> r = eq.response (frequency, rate) * tone.response (frequency, rate) * preamp * trim;
    if (bandwidthCoef >= 0.0)
        r *= onePole (bandwidthCoef, frequency, rate);
    return r;
}

double ChannelResponse::magDb (double frequency) const noexcept
{
    return 20.0 * std::log10 (std::abs (response (frequency)));
}

} // namespace cs
