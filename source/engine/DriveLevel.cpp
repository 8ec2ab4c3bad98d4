#include "DriveLevel.h"

#include "DeskTable.h"

#include <algorithm>
#include <cmath>

namespace cs
{

namespace
{
// What each desk's drive takes from pink noise at the calibration level
// against 0 dB of drive, in dB, every dB from lowestDriveDb up: measured
// through the whole channel (drift and crosstalk off, 48 kHz) with the
// loudness standard's meter. A desk loses a little even at 0 dB on hot
// material, and gains a little below it.
constexpr int lowestDriveDb = -14, driveSteps = 41; // -14 .. +26, room for a channel's own deviation
constexpr float lossDb[kNumDesks][driveSteps] = {
#include "DriveLevelTable.inc"
};
} // namespace

double driveMakeup (int desk, double driveDb) noexcept
{
    const auto& loss = lossDb[std::clamp (desk, 0, kNumDesks - 1)];
    const double at = std::clamp (driveDb - lowestDriveDb, 0.0, (double) (driveSteps - 1));
    const int below = std::min ((int) at, driveSteps - 2);
    const double db = loss[below] + (at - below) * (loss[below + 1] - loss[below]);
    return std::pow (10.0, db / 20.0);
}

} // namespace cs
