#include "HalfBandOversampler.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace cs
{

void HalfBandOversampler::Filter::design (const float* coefficients, int count) noexcept
{
    if (count > maxStages)
        count = maxStages;
    const int odd = count / 2;
    const int even = count - odd;
    shared = odd;
    extra = even > odd;
    for (int k = 0; k < even; ++k)
    {
        const float a = coefficients[k];
        const float b = k < odd ? coefficients[even + k] : 0.0f;
        alpha[k] = Quad { a, a, b, b };
    }
    for (auto& m : memory)
        m = Quad {};
}

// One first-order all-pass section on all four lanes (left even, right
// even, left odd, right odd): y = a x + m, then m = x - a y.
inline HalfBandOversampler::Quad HalfBandOversampler::Filter::allPass (Quad alpha, Quad& memory, Quad x) noexcept
{
    const Quad y = alpha * x + memory;
    memory = x - alpha * y;
    return y;
}

// The chain, written once: `shared` sections on every lane, then the even
// chain's extra one, which the odd lanes pass by. Called with plain counts,
// and with compile-time ones for the unrolled form.
template <typename Count, typename Extra>
inline HalfBandOversampler::Quad HalfBandOversampler::Filter::step (const Quad* alpha, Quad* memory, Count shared,
                                                                  Extra extra, Quad x) noexcept
{
    for (int k = 0; k < shared; ++k)
        x = allPass (alpha[k], memory[k], x);
    if (extra)
        x = __builtin_shufflevector (allPass (alpha[shared], memory[shared], x), x, 0, 1, 6, 7);
    return x;
}

inline HalfBandOversampler::Quad HalfBandOversampler::Filter::run (Quad x) noexcept
{
    return step (alpha, memory, shared, extra, x);
}

template <int sharedStages, bool extraStage>
struct HalfBandOversampler::Filter::Local
{
    static constexpr int used = sharedStages + (extraStage ? 1 : 0);
    Quad alpha[used], memory[used];

    explicit Local (const Filter& f) noexcept
    {
        for (int k = 0; k < used; ++k)
        {
            alpha[k] = f.alpha[k];
            memory[k] = f.memory[k];
        }
    }

    void store (Filter& f) const noexcept
    {
        for (int k = 0; k < used; ++k)
            f.memory[k] = memory[k];
    }

    Quad operator() (Quad x) noexcept
    {
        return step (alpha, memory, std::integral_constant<int, sharedStages> {}, std::bool_constant<extraStage> {}, x);
    }
};

template <typename Body>
void HalfBandOversampler::Filter::withChain (Body body, bool plain) noexcept
{
    auto withLocal = [this, &body] (auto local)
    {
        body (local);
        local.store (*this);
    };
    // One compiled form per shape in use; any other runs the plain loop.
    if (! plain && shared == 3 && extra)
        withLocal (Local<3, true> (*this));
    else if (! plain && shared == 3)
        withLocal (Local<3, false> (*this));
    else if (! plain && shared == 4 && ! extra)
        withLocal (Local<4, false> (*this));
    else if (! plain && shared == 2 && ! extra)
        withLocal (Local<2, false> (*this));
    else if (! plain && shared == 1 && extra)
        withLocal (Local<1, true> (*this));
    else
        body ([this] (Quad x) { return run (x); });
}

// Memories that decay below 1e-8 are set to zero, so a silent input ends in
// exact silence instead of a long tail of tiny numbers.
void HalfBandOversampler::Filter::snapToZero() noexcept
{
    const int used = shared + (extra ? 1 : 0);
    for (int k = 0; k < used; ++k)
        for (int lane = 0; lane < 4; ++lane)
            if (! (memory[k][lane] < -1.0e-8f || memory[k][lane] > 1.0e-8f))
                memory[k][lane] = 0.0f;
}

void HalfBandOversampler::setCoefficients (const float* upCoefficients, int numUp, const float* downCoefficients,
                                           int numDown) noexcept
{
    upFilter.design (upCoefficients, numUp);
    downFilter.design (downCoefficients, numDown);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& m : upFilter.memory)
        m = Quad {};
    for (auto& m : downFilter.memory)
        m = Quad {};
    delayed[0] = delayed[1] = 0.0f;
}

void HalfBandOversampler::up (const float* left, const float* right, int n, float* twice) noexcept
{
    upFilter.withChain (
        [=] (auto&& chain)
        {
            for (int i = 0; i < n; ++i)
            {
                const Quad y = chain (Quad { left[i], right[i], left[i], right[i] });
                std::memcpy (twice + 4 * i, &y, sizeof y);
            }
        },
        plain);
    upFilter.snapToZero();
}

template <typename Frames>
void HalfBandOversampler::downFrom (Frames frames, int n, float* left, float* right) noexcept
{
    float dl = delayed[0], dr = delayed[1];
    downFilter.withChain (
        [&] (auto&& chain)
        {
            for (int i = 0; i < n; ++i)
            {
                const Quad y = chain (frames (i));
                left[i] = (dl + y[0]) * 0.5f;
                right[i] = (dr + y[1]) * 0.5f;
                dl = y[2];
                dr = y[3];
            }
        },
        plain);
    delayed[0] = dl;
    delayed[1] = dr;
    downFilter.snapToZero();
}

void HalfBandOversampler::down (const float* twice, int n, float* left, float* right) noexcept
{
    downFrom (
        [twice] (int i)
        {
            Quad x;
            std::memcpy (&x, twice + 4 * i, sizeof x);
            return x;
        },
        n, left, right);
}

void HalfBandOversampler::upFrames (const float* frames, int n, float* twice) noexcept
{
    upFilter.withChain (
        [=] (auto&& chain)
        {
            for (int i = 0; i < n; ++i)
            {
                const float l = frames[2 * i], r = frames[2 * i + 1];
                const Quad y = chain (Quad { l, r, l, r });
                std::memcpy (twice + 4 * i, &y, sizeof y);
            }
        },
        plain);
    upFilter.snapToZero();
}

void HalfBandOversampler::downFrames (const float* twice, int n, float* frames) noexcept
{
    // The steps of downFrom, writing the sides interleaved.
    float dl = delayed[0], dr = delayed[1];
    downFilter.withChain (
        [&] (auto&& chain)
        {
            for (int i = 0; i < n; ++i)
            {
                Quad x;
                std::memcpy (&x, twice + 4 * i, sizeof x);
                const Quad y = chain (x);
                frames[2 * i] = (dl + y[0]) * 0.5f;
                frames[2 * i + 1] = (dr + y[1]) * 0.5f;
                dl = y[2];
                dr = y[3];
            }
        },
        plain);
    delayed[0] = dl;
    delayed[1] = dr;
    downFilter.snapToZero();
}

void HalfBandOversampler::upDown (float* left, float* right, int n) noexcept
{
    // Frame i is made from sample i before sample i is overwritten.
    upFilter.withChain (
        [this, left, right, n] (auto&& up)
        {
            downFrom ([&up, left, right] (int i) { return up (Quad { left[i], right[i], left[i], right[i] }); }, n,
                      left, right);
        },
        plain);
    upFilter.snapToZero();
}

bool HalfBandOversampler::atRest() const noexcept
{
    for (const Filter* f : { &upFilter, &downFilter })
        for (const auto& m : f->memory)
            for (int lane = 0; lane < 4; ++lane)
                if (m[lane] != 0.0f)
                    return false;
    return delayed[0] == 0.0f && delayed[1] == 0.0f;
}

std::complex<double> HalfBandOversampler::Filter::chainResponse (int lane, double w) const noexcept
{
    // Each stage is the all-pass (a + z^-1) / (1 + a z^-1) at the base rate.
    const std::complex<double> z1 = std::polar (1.0, -w);
    std::complex<double> h = 1.0;
    const int stages = shared + (lane == 0 && extra ? 1 : 0);
    for (int k = 0; k < stages; ++k)
    {
        const double a = alpha[k][lane];
        h *= (a + z1) / (1.0 + a * z1);
    }
    return h;
}

double HalfBandOversampler::delayAt (double frequency) const noexcept
{
    // Output = (B0 A0 + z^-1 B1 A1) / 2: the even chains in series, and the
    // odd ones with the one-sample hold between the halves.
    const double w = 2.0 * 3.14159265358979323846 * frequency;
    const std::complex<double> even = downFilter.chainResponse (0, w) * upFilter.chainResponse (0, w);
    const std::complex<double> odd = downFilter.chainResponse (2, w) * upFilter.chainResponse (2, w);
    const std::complex<double> h = 0.5 * (even + std::polar (1.0, -w) * odd);
    double phase = std::arg (h);
    if (phase > 0.0)
        phase -= 2.0 * 3.14159265358979323846; // a delay, never an advance
    return -phase / w;
}

std::complex<double> HalfBandOversampler::responseAt (double frequency,
                                                     const std::function<std::complex<double> (double)>& middle) const
{
    // Each filter at twice the rate is (A0 (z^2) + z^-1 A1 (z^2)) / 2; the
    // signal passes at half the angle w, its image at that angle plus pi.
    constexpr double pi = 3.14159265358979323846;
    const double w = 2.0 * pi * frequency;
    const auto up0 = upFilter.chainResponse (0, w), up1 = upFilter.chainResponse (2, w);
    const auto down0 = downFilter.chainResponse (0, w), down1 = downFilter.chainResponse (2, w);
    std::complex<double> sum = 0.0;
    for (int image = 0; image < 2; ++image)
    {
        const double angle = 0.5 * w + image * pi;
        const auto hold = std::polar (1.0, -angle);
        sum += 0.5 * (up0 + hold * up1) * middle (angle / (2.0 * pi)) * 0.5 * (down0 + hold * down1);
    }
    return sum;
}

} // namespace cs
