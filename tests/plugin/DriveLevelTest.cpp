#include "DeskTable.h"
#include "DriveLevel.h"
#include "LoudnessMeasure.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"

#include <cstdlib>
#include <iostream>

// Drive as a mix engineer meets it: pink noise at the calibration level (0 VU)
// through every desk, the drive turned from 0 to +24 dB.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Stereo pink noise whose RMS over both sides is `dbfs`.
juce::AudioBuffer<float> pinkAt (double dbfs, double seconds, double at = rate)
{
    auto b = material::make (material::Kind::pinkNoise, at, seconds);
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    b.applyGain ((float) (std::pow (10.0, dbfs / 20.0) / std::sqrt (sum / (2.0 * b.getNumSamples()))));
    return b;
}

// Loudness of `in` through an ideal channel of `desk` at `drive` (no Drift,
// no crosstalk) with the given voicing, over its last 6 s.
double loudnessThrough (const juce::AudioBuffer<float>& in, int desk, float drive, int32_t voicing, double at = rate)
{
    ConsoleProcessor processor;
    processor.setVoicing (voicing);
    setParam (processor, "desk", (float) desk);
    setParam (processor, "drift", 0.0f);
    setParam (processor, "crosstalk", 0.0f);
    setParam (processor, "drive", drive);
    return loudness::ofTheLast (loudness::render (processor, in, at, block), 6.0, at);
}
} // namespace

// At every drive from 0 to +24 dB each desk plays 0 VU as loud as at 0 dB,
// within half a loudness unit, at the common rates (at 96 kHz the harmonics
// above 20 kHz that the meter still weighs add up to 0.6 LU on "Triton A");
// the first voicing keeps its old loss.
TEST (DriveLevel, PinkNoiseAtZeroVuKeepsItsLoudnessAtEveryDrive)
{
    for (const double at : { 44100.0, 48000.0 })
    {
        const auto in = pinkAt (cs::driveCalibrationDbfs, 8.0, at);
        for (int desk = 0; desk < cs::kNumDesks; ++desk)
        {
            const double atZero = loudnessThrough (in, desk, 0.0f, 1, at);
            // At 0 dB of drive only the top octave moves between the voicings.
            EXPECT_NEAR (atZero, loudnessThrough (in, desk, 0.0f, 0, at), 0.3);
            for (float drive = 2.0f; drive <= 24.0f; drive += 2.0f)
                EXPECT_NEAR (loudnessThrough (in, desk, drive, 1, at), atZero, 0.5)
                    << cs::desk (desk).name << " at +" << drive << " dB, " << at << " Hz";
            EXPECT_LT (loudnessThrough (in, desk, 24.0f, 0, at), atZero - 3.0)
                << cs::desk (desk).name << ": the first voicing loses level";
        }
    }
}

// The table DriveLevel.cpp holds is what each whole dB of drive takes from
// 0 VU on the first voicing, measured afresh; on a mismatch (or with
// VUVEZED_DRIVE_TABLE set) the rows as measured are printed, ready to paste.
TEST (DriveLevel, TheTableIsWhatEachDriveTakes)
{
    const auto in = pinkAt (cs::driveCalibrationDbfs, 8.0);
    juce::String rows = "// Written by the DriveLevel test (TheTableIsWhatEachDriveTakes); see DriveLevel.cpp.\n";
    bool same = true;
    for (int desk = 0; desk < cs::kNumDesks; ++desk)
    {
        const double atZero = loudnessThrough (in, desk, 0.0f, 0);
        std::vector<double> loss;
        for (int drive = -12; drive <= 24; ++drive)
        {
            loss.push_back (drive == 0 ? 0.0 : atZero - loudnessThrough (in, desk, (float) drive, 0));
            const double held = 20.0 * std::log10 (cs::driveMakeup (desk, drive));
            same = same && std::fabs (held - loss.back()) < 0.002;
        }
        // A channel's own deviation reaches 2 dB past the knob's ends: carried on in a straight line.
        for (int extra = 1; extra <= 2; ++extra)
        {
            loss.insert (loss.begin(), loss[0] - (loss[1] - loss[0]));
            loss.push_back (loss.back() + (loss.back() - loss[loss.size() - 2]));
        }
        rows << "    {";
        for (size_t i = 0; i < loss.size(); ++i)
            rows << (i > 0 ? ", " : " ") << juce::String (loss[i], 3) << "f";
        rows << " }, // " << cs::desk (desk).name << "\n";
    }
    EXPECT_TRUE (same) << "DriveLevelTable.inc as measured now:\n" << rows;
    if (std::getenv ("VUVEZED_DRIVE_TABLE") != nullptr)
        std::cout << rows;
}
