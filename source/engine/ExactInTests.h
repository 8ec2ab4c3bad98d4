#pragma once

#include <atomic>

namespace cs
{

// Tests only: true makes every fast function of the audio path (the kept
// saturation curves, the fast exp2 and log2) use the library form it stands
// in for, so a test can hear what the approximations change.
inline std::atomic<bool> exactFunctionsInTests { false };

} // namespace cs
