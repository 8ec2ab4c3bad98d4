#pragma once

#include <atomic>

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

VectorWidth vectorWidthInUse() noexcept;

// Tests only: true makes the audio path take the baseline loops even where
// the wide ones would run, so a test can compare the two.
inline std::atomic<bool> baselineVectorsInTests { false };

} // namespace cs
