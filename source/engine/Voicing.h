#pragma once

#include <cstdint>

namespace cs
{

// A voicing is a version of the channel's sound, kept with each song so that
// a song always plays as it was made, whatever later versions change.
//   0  as the plug-in first sounded: every song saved before voicings existed.
//   1  Drive keeps the level at the calibration level (DriveLevel.h).
inline constexpr int32_t latestVoicing = 1;

// What a new instance takes. Voicing 1 is still being completed and is
// given to no song yet, so that every song saved meanwhile keeps voicing 0.
inline constexpr int32_t voicingForNewInstances = 0;

} // namespace cs
