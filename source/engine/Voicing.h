#pragma once

#include <cstdint>

namespace cs
{

// A voicing is a version of the channel's sound, kept with each song so that
// a song always plays as it was made, whatever later versions change.
//   0  as the plug-in first sounded: every song saved before voicings existed.
//   1  Drive keeps the level at the calibration level (DriveLevel.h), and
//      the EQ, filters and bandwidth limit follow the analogue desk up to
//      20 kHz at every rate (MatchedDesign.h).
inline constexpr int32_t latestVoicing = 1;

// From voicing 1 the preamp's bandwidth limit is a matched section among the
// tone filters; before, the channel's one-pole.
inline constexpr bool bandwidthIsASection (int32_t voicing) noexcept
{
    return voicing >= 1;
}

// What a new instance, the renderer without a stored song, and a factory
// preset on a new instance play.
inline constexpr int32_t voicingForNewInstances = latestVoicing;

} // namespace cs
