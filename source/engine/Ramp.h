#pragma once

#include <cmath>

namespace cs
{

// A control value that glides to each new target over a fixed number of
// samples instead of jumping, so that a knob turned while playing does not
// click. Linear ramps move by equal steps; gain ramps by equal ratios, which
// the ear hears as an even fade (their values must stay away from zero).
enum class RampShape
{
    linear,
    ratio
};

template <RampShape shape>
class Ramp
{
public:
    explicit Ramp (float initial = shape == RampShape::linear ? 0.0f : 1.0f) noexcept : current (initial), target (initial)
    {
    }

    // Sets the glide's length and jumps to the present target.
    void reset (double sampleRate, double seconds) noexcept
    {
        steps = (int) std::floor (seconds * sampleRate);
        jump (target);
    }

    // Goes to `value` at once.
    void jump (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    // Starts a glide from where the value is now; a target already set changes nothing.
    void setTarget (float value) noexcept
    {
        if (value == target)
            return;
        if (steps <= 0)
        {
            jump (value);
            return;
        }
        target = value;
        countdown = steps;
        if constexpr (shape == RampShape::linear)
            step = (target - current) / (float) countdown;
        else
            step = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / (float) countdown);
    }

    // As setTarget, over `samples` instead of the usual length.
    void glideTo (float value, int samples) noexcept
    {
        const int usual = steps;
        steps = samples;
        setTarget (value);
        steps = usual;
    }

    // The value for the next sample; the last step lands on the target exactly.
    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        if (countdown > 0)
            current = shape == RampShape::linear ? current + step : current * step;
        else
            current = target;
        return current;
    }

    bool moving() const noexcept { return countdown > 0; }
    // Samples until the value lands on the target; 0 when it is there.
    int remaining() const noexcept { return countdown; }
    float targetValue() const noexcept { return target; }
    float value() const noexcept { return current; }

private:
    float current, target;
    float step = 0.0f;
    int steps = 0, countdown = 0;
};

} // namespace cs
