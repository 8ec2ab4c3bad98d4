#include "VectorWidth.h"

namespace cs
{
namespace
{
bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    // Also false where the system does not save the wide registers.
    return __builtin_cpu_supports ("avx2") != 0;
}
} // namespace

VectorWidth vectorWidthInUse() noexcept
{
    static const bool avx2 = processorHasAvx2();
    return avx2 ? VectorWidth::avx2 : VectorWidth::baseline;
}

} // namespace cs
