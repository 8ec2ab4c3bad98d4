#pragma once

// A Butterworth high-pass of order 8 as four sections, each from the
// textbook formula with its pole pair's Q: what the switch tests hear a
// click through, far above a low tone and its harmonics.

#include <cmath>

class SteepHighPass
{
public:
    SteepHighPass (double cornerHz, double rate)
    {
        constexpr double pi = 3.14159265358979323846;
        for (int k = 0; k < 4; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos ((2.0 * k + 1.0) * pi / 16.0));
            const double w = 2.0 * pi * cornerHz / rate, alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
            const double a0 = 1.0 + alpha;
            sections[k] = { (1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
        }
    }

    double operator() (double x)
    {
        for (auto& s : sections)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };
    Section sections[4];
};
