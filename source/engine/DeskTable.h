#pragma once

#include "DeskTypes.h"

namespace cs
{

constexpr int kNumDesks = 6;

// Stepped switch values, named by desk letter and section.
namespace tbl
{
inline constexpr float mHpf[] = { 50, 80, 160, 300 };
inline constexpr float mLf[] = { 35, 60, 110, 220 };
inline constexpr float mMid[] = { 360, 700, 1600, 3200, 4800, 7200 };
inline constexpr float mHf[] = { 12000 };
inline constexpr float mRatio[] = { 1.5f, 2, 3, 4, 6 };
inline constexpr float mRel[] = { 0.1f, 0.4f, 0.8f, 1.5f };
inline constexpr float aLf[] = { 50, 100, 200, 300, 400 };
inline constexpr float aGain[] = { 2, 4, 6, 9, 12 };
inline constexpr float aMf[] = { 400, 800, 1500, 3000, 5000 };
inline constexpr float aHf[] = { 5000, 7000, 10000, 12500, 15000 };
inline constexpr float tHpf[] = { 25, 50, 100, 200 };
inline constexpr float tLpf[] = { 6000, 9000, 14000, 18000 };
inline constexpr float tLf[] = { 50, 80, 100, 150 };
inline constexpr float tLmf[] = { 120, 250, 500, 1000 };
inline constexpr float tHmf[] = { 1500, 3000, 5000, 7000 };
inline constexpr float tHf[] = { 8000, 10000, 12000, 15000 };
inline constexpr float sHpf[] = { 50, 100, 200 };
inline constexpr float sLf[] = { 50, 100, 200 };
inline constexpr float sMid[] = { 700, 1000, 1500, 2200, 3300, 4700, 6800 };
inline constexpr float sHf[] = { 10000 };
inline constexpr float sRatio[] = { 4, 8, 12, 20 };
} // namespace tbl

// The record of desk `index`, clamped to 0..5: a negative index gives the first
// desk, anything above 5 the last. Every reader of the table goes through here.
const DeskDef& desk (int index) noexcept;

} // namespace cs
