/*
 * Holds the all-pass coefficients of the half-band filters as constant tables, wraps them in
 * design records and loads a chosen pair into an oversampler. The records point into the tables,
 * which last as long as the program, so nothing is copied or freed here.
 */
#include "OversamplerDesign.h"

#include <iterator>

namespace cs
{

namespace
{
// The even chain's four come first, then the odd chain's three. The order matters: setCoefficients
// splits the list by count alone, 7 into 4 and 3.
constexpr float upCoefficients[] = { 0.045728147f, 0.332501113f, 0.663202047f, 0.933855832f,
                                     0.168087542f, 0.504485726f, 0.803780854f };
constexpr float downCoefficients[] = { 0.0542175248f, 0.383087337f, 0.748720944f,
                                       0.196797967f,  0.573136389f, 0.914293706f };
constexpr float downFineCoefficients[] = { 0.0380590521f, 0.285516798f, 0.589937985f, 0.837829947f,
                                           0.141739219f,  0.441572756f, 0.72178787f,  0.94551748f };
constexpr float fourCoefficients[] = { 0.0424547084f, 0.393319905f, 0.170739844f, 0.745713592f };
constexpr float eightCoefficients[] = { 0.0559073538f, 0.647153139f, 0.243529633f };
} // namespace

const HalfBandDesign oversamplingUp { upCoefficients, (int) std::size (upCoefficients), 0.05f, 90.0f };
const HalfBandDesign oversamplingDown { downCoefficients, (int) std::size (downCoefficients), 0.06f, 75.0f };
const HalfBandDesign oversamplingDownFine { downFineCoefficients, (int) std::size (downFineCoefficients), 0.045f,
                                            103.0f };
const HalfBandDesign oversamplingFour { fourCoefficients, (int) std::size (fourCoefficients), 0.25f, 116.0f };
const HalfBandDesign oversamplingEight { eightCoefficients, (int) std::size (eightCoefficients), 0.375f, 130.0f };

void designOversampler (HalfBandOversampler& oversampler) noexcept
{
    designOversampler (oversampler, oversamplingUp, oversamplingDown);
}

void designOversampler (HalfBandOversampler& oversampler, const HalfBandDesign& up,
                        const HalfBandDesign& down) noexcept
{
    // Just the coefficients and counts reach the filters. This also clears the memories, so a call
    // in mid-signal cuts off the filters' tails.
    oversampler.setCoefficients (up.coefficients, up.count, down.coefficients, down.count);
}

} // namespace cs
