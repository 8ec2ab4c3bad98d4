#include "DeskDelay.h"

#include "EqDesign.h"
#include "OnePole.h"
#include "Voicing.h"

#include <complex>

namespace cs
{
namespace
{
using Complex = std::complex<double>;

// The engine's one-pole low-pass (1 - c) / (1 - c z^-1) at z = e^{iw}.
Complex onePole (double corner, double rate, Complex z1) noexcept
{
    const double c = OnePole::coefFor (corner, rate);
    return (1.0 - c) / (1.0 - c * z1);
}
} // namespace

double deskDelay (const DeskDef& desk, double frequency, double sampleRate, int32_t voicing) noexcept
{
    const double pi = 3.14159265358979323846;
    const double w = 2.0 * pi * frequency / sampleRate;

    // The preamp at twice the rate, where the same tone is at half the angle;
    // its curve's slope is divided back, so only the filters are left.
    const double twice = 2.0 * sampleRate;
    const Complex z2 = std::polar (1.0, -w / 2.0);
    const double a = desk.pre.lowEmphasis, h = desk.pre.highEmphasis;
    const Complex low = onePole (180.0, twice, z2), high = 1.0 - onePole (2500.0, twice, z2);
    Complex path = (1.0 + a * low + h * high) * (1.0 - a / (a + 1.0) * low) * (1.0 - h / (h + 1.0) * high);

    // Then the tone filters and the bandwidth limit at the host rate.
    EqDesign tone;
    tone.buildTone (desk, sampleRate, voicing, desk.pre.bandwidthHz);
    path *= tone.response (frequency, sampleRate);
    if (desk.pre.bandwidthHz > 0.0f && ! bandwidthIsASection (voicing))
        path *= onePole (desk.pre.bandwidthHz, sampleRate, std::polar (1.0, -w));

    return -std::arg (path) / w;
}

} // namespace cs
