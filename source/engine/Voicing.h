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
//   2  the gate starts closed, so a render's first moments do not leak, and
//      gain match starts where it will settle instead of overshooting.
inline constexpr int32_t latestVoicing = 2;

// From voicing 1 the preamp's bandwidth limit is a matched section among the
// tone filters; before, the channel's one-pole.
inline constexpr bool bandwidthIsASection (int32_t voicing) noexcept
{
    return voicing >= 1;
}

// From voicing 2 a fresh or reset gate waits closed for the signal to open it.
inline constexpr bool gateStartsClosed (int32_t voicing) noexcept
{
    return voicing >= 2;
}

// From voicing 2 gain match starts from its first measurement rather than
// gliding from unity over the first seconds.
inline constexpr bool gainMatchStartsSettled (int32_t voicing) noexcept
{
    return voicing >= 2;
}

// What a new instance, the renderer without a stored song, and a factory
// preset on a new instance play.
inline constexpr int32_t voicingForNewInstances = latestVoicing;

} // namespace cs
