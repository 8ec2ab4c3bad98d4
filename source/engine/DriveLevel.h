#pragma once

namespace cs
{

// Drive changes the desk's colour, not its loudness, at the level people
// work at: pink noise at -18 dBFS RMS (0 VU) through a desk plays as loud at
// any drive as at 0 dB. The curve still squeezes peaks and transients; this
// is one gain per desk and drive, never one that follows the programme.

// The level the compensation holds, as the RMS of pink noise.
inline constexpr double driveCalibrationDbfs = -18.0;

// The gain that puts back what `driveDb` (the drive plus the channel's own
// deviation) takes from pink noise at the calibration level on `desk`,
// against 0 dB of drive; 1 at 0 dB.
double driveMakeup (int desk, double driveDb) noexcept;

} // namespace cs
