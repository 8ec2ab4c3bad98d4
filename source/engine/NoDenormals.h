#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace cs
{

// While it lives, the processor flushes subnormal numbers to zero: a filter's
// memory decaying through that range would otherwise cost many times the
// arithmetic of a normal number, for no audible difference.
class NoDenormals
{
public:
#if defined(__SSE__)
    NoDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
    ~NoDenormals() { _mm_setcsr (saved); }

private:
    static constexpr unsigned flushToZero = 1u << 15, denormalsAreZero = 1u << 6;
    unsigned saved;
#else
    NoDenormals() noexcept {}
#endif
    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;
};

} // namespace cs
