/*
 * Turns a sample rate into two second-order sections by the bilinear transform, and evaluates them
 * in series on the unit circle. The sections don't carry their rate, so magnitudeDb needs the one
 * they were designed for.
 */
#include "KWeighting.h"

#include <cmath>
#include <complex>

namespace cs
{

KWeighting KWeighting::design (double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    KWeighting k;
    {
        // The shelf: its corner, gain and Q as the standard gives them at 48 kHz, mapped to this rate.
        constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent prewarps the corner so that it stays at f0 after the transform, which needs
        // f0 below half the rate.
        const double K = std::tan (pi * f0 / sampleRate);
        const double vh = std::pow (10.0, gainDb / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + K / q + K * K;
        k.shelf.b0 = (vh + vb * K / q + K * K) / a0;
        k.shelf.b1 = 2.0 * (K * K - vh) / a0;
        k.shelf.b2 = (vh - vb * K / q + K * K) / a0;
        k.shelf.a1 = 2.0 * (K * K - 1.0) / a0;
        k.shelf.a2 = (1.0 - K / q + K * K) / a0;
    }
    {
        constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double K = std::tan (pi * f0 / sampleRate);
        const double a0 = 1.0 + K / q + K * K;
        // Not divided by a0, so the gain at half the rate is a0 itself: about 1.005, or 0.04 dB,
        // at 48 kHz.
        k.highPass.b0 = 1.0;
        k.highPass.b1 = -2.0;
        k.highPass.b2 = 1.0;
        k.highPass.a1 = 2.0 * (K * K - 1.0) / a0;
        k.highPass.a2 = (1.0 - K / q + K * K) / a0;
    }
    return k;
}

double KWeighting::magnitudeDb (double hz, double sampleRate) const noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    auto h = [&] (const Biquad& s) { return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2); };
    // At 0 Hz the high-pass's double zero makes this minus infinity.
    return 20.0 * std::log10 (std::abs (h (shelf) * h (highPass)));
}

} // namespace cs
