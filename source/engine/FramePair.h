#pragma once

#include "Pair.h"

#include <cstdint>
#include <cstring>

namespace cs
{

// Two stereo frames side by side: left and right of the earlier frame, then
// left and right of the later one. Loops over frame pairs are written once
// for both kinds below; every lane rounds exactly as the same scalar
// expression would, so both give the same bits.

#define CS_INLINE inline __attribute__ ((always_inline))

// AVX2: one four-lane vector. Only for code compiled for AVX2.
typedef double FramePair __attribute__ ((vector_size (32)));
typedef uint64_t FramePairBits __attribute__ ((vector_size (32)));

// The baseline: the two frames as two Pairs.
struct SplitFrames
{
    Pair earlier, later;

    CS_INLINE friend SplitFrames operator+ (SplitFrames a, SplitFrames b) noexcept
    {
        return { a.earlier + b.earlier, a.later + b.later };
    }
    CS_INLINE friend SplitFrames operator- (SplitFrames a, SplitFrames b) noexcept
    {
        return { a.earlier - b.earlier, a.later - b.later };
    }
    CS_INLINE friend SplitFrames operator* (SplitFrames a, SplitFrames b) noexcept
    {
        return { a.earlier * b.earlier, a.later * b.later };
    }
    CS_INLINE friend SplitFrames operator/ (SplitFrames a, SplitFrames b) noexcept
    {
        return { a.earlier / b.earlier, a.later / b.later };
    }
    CS_INLINE SplitFrames& operator+= (SplitFrames b) noexcept { return *this = *this + b; }
};

template <typename Frames>
struct FrameOps;

template <>
struct FrameOps<FramePair>
{
    CS_INLINE static FramePair of (double left, double right) noexcept { return FramePair { left, right, left, right }; }

    CS_INLINE static FramePair load (const float* frames) noexcept
    {
        return FramePair { frames[0], frames[1], frames[2], frames[3] };
    }

    CS_INLINE static void store (float* frames, FramePair x) noexcept
    {
        typedef float Floats __attribute__ ((vector_size (16)));
        const Floats f = __builtin_convertvector (x, Floats);
        std::memcpy (frames, &f, sizeof f);
    }

    // The earlier frame in both halves; the later one in both halves.
    CS_INLINE static FramePair earlier (FramePair x) noexcept { return __builtin_shufflevector (x, x, 0, 1, 0, 1); }
    CS_INLINE static FramePair later (FramePair x) noexcept { return __builtin_shufflevector (x, x, 2, 3, 2, 3); }

    // The earlier frame of a with the later frame of b.
    CS_INLINE static FramePair join (FramePair a, FramePair b) noexcept
    {
        return __builtin_shufflevector (a, b, 0, 1, 6, 7);
    }

    // The later frame of a, then the earlier frame of b: each frame's predecessor.
    CS_INLINE static FramePair shiftIn (FramePair a, FramePair b) noexcept
    {
        return __builtin_shufflevector (a, b, 2, 3, 4, 5);
    }

    // Lane `lane` of the frames: 0, 1 the earlier frame's sides, 2, 3 the later's.
    CS_INLINE static double lane (FramePair x, int index) noexcept { return x[index]; }
    CS_INLINE static FramePair fromLanes (const double (&v)[4]) noexcept { return FramePair { v[0], v[1], v[2], v[3] }; }
};

template <>
struct FrameOps<SplitFrames>
{
    CS_INLINE static SplitFrames of (double left, double right) noexcept
    {
        return { pairOf (left, right), pairOf (left, right) };
    }

    CS_INLINE static SplitFrames load (const float* frames) noexcept
    {
        return { pairOf (frames[0], frames[1]), pairOf (frames[2], frames[3]) };
    }

    CS_INLINE static void store (float* frames, SplitFrames x) noexcept
    {
        frames[0] = static_cast<float> (x.earlier[0]);
        frames[1] = static_cast<float> (x.earlier[1]);
        frames[2] = static_cast<float> (x.later[0]);
        frames[3] = static_cast<float> (x.later[1]);
    }

    CS_INLINE static SplitFrames earlier (SplitFrames x) noexcept { return { x.earlier, x.earlier }; }
    CS_INLINE static SplitFrames later (SplitFrames x) noexcept { return { x.later, x.later }; }
    CS_INLINE static SplitFrames join (SplitFrames a, SplitFrames b) noexcept { return { a.earlier, b.later }; }
    CS_INLINE static SplitFrames shiftIn (SplitFrames a, SplitFrames b) noexcept { return { a.later, b.earlier }; }
    CS_INLINE static double lane (SplitFrames x, int index) noexcept
    {
        return index < 2 ? x.earlier[index] : x.later[index - 2];
    }
    CS_INLINE static SplitFrames fromLanes (const double (&v)[4]) noexcept
    {
        return { pairOf (v[0], v[1]), pairOf (v[2], v[3]) };
    }
};

// Four doubles from anywhere, aligned or not.
CS_INLINE FramePair rowAt (const double* at) noexcept
{
    typedef double Unaligned __attribute__ ((vector_size (32), aligned (8)));
    return *reinterpret_cast<const Unaligned*> (at);
}

// Rows of four doubles (one per lane) turned into columns: column k holds
// every row's k-th value.
CS_INLINE void transposeRows (FramePair r0, FramePair r1, FramePair r2, FramePair r3, FramePair (&column)[4]) noexcept
{
    const FramePair t0 = __builtin_shufflevector (r0, r1, 0, 4, 2, 6);
    const FramePair t1 = __builtin_shufflevector (r0, r1, 1, 5, 3, 7);
    const FramePair t2 = __builtin_shufflevector (r2, r3, 0, 4, 2, 6);
    const FramePair t3 = __builtin_shufflevector (r2, r3, 1, 5, 3, 7);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    column[1] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    column[2] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

} // namespace cs
