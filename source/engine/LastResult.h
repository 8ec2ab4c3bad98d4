#pragma once

namespace cs
{

// A function's last argument and result, so that a per-block value costs a
// library call only when its input changes: at small host blocks those calls
// would otherwise cost more than the samples.
struct LastResult
{
    double argument = __builtin_nan ("");
    double result = 0.0;

    template <typename F>
    double operator() (double x, F f) noexcept
    {
        if (! (x == argument)) // a NaN start never matches
        {
            argument = x;
            result = f (x);
        }
        return result;
    }
};

} // namespace cs
