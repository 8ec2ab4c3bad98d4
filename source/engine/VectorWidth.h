#pragma once

namespace cs
{

// The audio path's widest loops run with four-lane vectors where the
// processor has them (AVX2), else with the x86-64 baseline's two-lane ones.
// Both give the same bits: the same operations on every lane, in the same
// order, and no fused multiply-add.
enum class VectorWidth
{
    baseline,
    avx2
};

// What this processor runs; an engine object may still be asked for the
// baseline loops (PathChoice), to compare the two.
VectorWidth vectorWidthInUse() noexcept;

} // namespace cs
