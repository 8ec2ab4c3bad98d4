#pragma once

#include <cstdint>

namespace cs
{

// How finely the preamp works: at twice the host rate (the standard, the
// desks' sound as it always was), four times, or eight times with the
// curve's own aliasing smoothed away as well.
enum class Quality : int32_t
{
    twice = 0,
    four = 1,
    eight = 2
};

inline constexpr int qualityCount = 3;

// The preamp's rate over the host's.
constexpr int factorOf (Quality q) noexcept
{
    return 2 << (int) q;
}

// The curve's output as the mean of the curve over each step of its input
// (its antiderivative's difference over the input's), which takes the
// aliasing of the harmonics above the raised rate down by about 20 dB.
constexpr bool smoothsCurve (Quality q) noexcept
{
    return q == Quality::eight;
}

// A stored or typed value to a quality: rounded, clamped to the choices.
constexpr Quality qualityFromValue (float value) noexcept
{
    return value >= 1.5f ? Quality::eight : value >= 0.5f ? Quality::four : Quality::twice;
}

} // namespace cs
