#pragma once

#include <cmath>

namespace cs
{

// The engine's one-pole low-pass: y = c state + (1 - c) x. Its high-pass
// counterpart is x - y.
struct OnePole
{
    double coef = 0.0;
    double state = 0.0;

    // Coefficient for a corner at fc, kept below 0.49 of the rate.
    static double coefFor (double fc, double sampleRate) noexcept
    {
        const double f = fc < 0.49 * sampleRate ? fc : 0.49 * sampleRate;
        return std::exp (-2.0 * 3.14159265358979323846 * f / sampleRate);
    }

    void setCorner (double fc, double sampleRate) noexcept { coef = coefFor (fc, sampleRate); }

    // The input's share joins last, so each sample waits for one multiply
    // and one add.
    double lowPass (double x) noexcept
    {
        state = coef * state + (1.0 - coef) * x;
        return state;
    }

    void clear() noexcept
    {
        coef = 0.0;
        state = 0.0;
    }

    // A memory far below anything a float output shows becomes exact
    // silence, so that a silent input ends in a memory that stays put.
    void snapToZero() noexcept { state = snappedToZero (state); }

    static double snappedToZero (double x) noexcept { return x < 1.0e-15 && x > -1.0e-15 ? 0.0 : x; }
};

} // namespace cs
