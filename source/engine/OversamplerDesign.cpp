#include "OversamplerDesign.h"

#include <iterator>

namespace cs
{

namespace
{
constexpr float upCoefficients[] = { 0.045728147f, 0.332501113f, 0.663202047f, 0.933855832f,
                                     0.168087542f, 0.504485726f, 0.803780854f };
constexpr float downCoefficients[] = { 0.0542175248f, 0.383087337f, 0.748720944f,
                                       0.196797967f,  0.573136389f, 0.914293706f };
} // namespace

const HalfBandDesign oversamplingUp { upCoefficients, (int) std::size (upCoefficients), 0.05f, 90.0f };
const HalfBandDesign oversamplingDown { downCoefficients, (int) std::size (downCoefficients), 0.06f, 75.0f };

void designOversampler (HalfBandOversampler& oversampler) noexcept
{
    oversampler.setCoefficients (oversamplingUp.coefficients, oversamplingUp.count, oversamplingDown.coefficients,
                                 oversamplingDown.count);
}

} // namespace cs
