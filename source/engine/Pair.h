#pragma once

namespace cs
{

// Two doubles side by side, left in [0] and right in [1]. Arithmetic on a Pair
// works on both lanes in one instruction, and each lane rounds exactly as the
// same scalar expression would, so running the two sides together changes no
// bit of the sound.
typedef double Pair __attribute__ ((vector_size (16)));

inline Pair pairOf (double left, double right) noexcept
{
    return Pair { left, right };
}

inline Pair pairOf (double both) noexcept
{
    return Pair { both, both };
}

// The one-pole low-pass of OnePole.h on both sides at once.
struct PolePair
{
    Pair coef, state;

    template <typename Pole>
    static PolePair load (const Pole& left, const Pole& right) noexcept
    {
        return { pairOf (left.coef, right.coef), pairOf (left.state, right.state) };
    }

    template <typename Pole>
    void store (Pole& left, Pole& right) const noexcept
    {
        left.state = state[0];
        right.state = state[1];
    }

    Pair lowPass (Pair x) noexcept
    {
        state = coef * state + (1.0 - coef) * x;
        return state;
    }
};

} // namespace cs
