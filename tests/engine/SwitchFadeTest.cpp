// Switches flipped while a low tone plays: whatever a switch changes, the
// change must not splash above the note. The output is high-passed well
// above the tone and its harmonics; around the flip it stays far under the
// tone. Set VUVEZED_SWITCH_TABLE=1 to print the measured table.

#include "ChannelStrip.h"
#include "SteepHighPass.h"
#include "DeskTable.h"
#include "Voicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int block = 256;
constexpr double toneHz = 240.0, toneDbfs = -14.0;

// Settings where each switch changes the sound a good deal at 240 Hz.
cs::Params base (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.seed = 7;
    p.drift = 0.5f;
    p.voicing = cs::latestVoicing;
    p.gain[0] = 12.0f;
    p.freq[0] = 0.5f;
    p.gain[1] = 9.0f;
    p.freq[1] = 0.2f;
    p.gain[3] = -12.0f; // a cut: a boost would lift the curve's faint harmonics above 2 kHz themselves
    p.compOn = true;
    p.compThresh = -30.0f;
    p.compMakeup = 6.0f;
    return p;
}

struct Flip
{
    const char* name;
    std::function<void (cs::Params&)> change;
};

const Flip flips[] = {
    { "EQ IN off", [] (cs::Params& p) { p.eqOn = false; } },
    { "DYN > EQ", [] (cs::Params& p) { p.dynFirst = true; } },
    { "LF BELL", [] (cs::Params& p) { p.lfBell = true; } },
    { "HF BELL", [] (cs::Params& p) { p.hfBell = true; } },
    { "desk", [] (cs::Params& p) { p.desk = (p.desk + 3) % 6; } },
    { "Quality", [] (cs::Params& p) { p.quality = cs::Quality::eight; } },
    { "polarity", [] (cs::Params& p) { p.polarity = true; } },
};

// The loudest the high-passed output gets from 50 ms before the flip to
// 250 ms after it, in dB under the tone's peak.
double worstUnderTone (int desk, double rate, const Flip& flip)
{
    cs::Params p = base (desk);
    cs::ChannelStrip strip;
    strip.prepare (rate, block, p);
    SteepHighPass hp (2000.0, rate);
    const double amplitude = std::pow (10.0, toneDbfs / 20.0);
    const int flipAt = (int) (0.5 * rate) / block * block, end = flipAt + (int) (0.25 * rate);
    std::vector<float> in (block), outLeft (block), outRight (block);
    double worst = 0.0;
    for (int start = 0; start < end; start += block)
    {
        for (int i = 0; i < block; ++i)
            in[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * toneHz * (start + i) / rate));
        if (start == flipAt)
            flip.change (p);
        strip.process (in.data(), in.data(), outLeft.data(), outRight.data(), block, p);
        for (int i = 0; i < block; ++i)
        {
            const double y = hp (outLeft[(size_t) i]);
            if (start + i >= flipAt - (int) (0.05 * rate))
                worst = std::max (worst, std::fabs (y));
        }
    }
    return 20.0 * std::log10 (amplitude / std::max (worst, 1e-12));
}
} // namespace

TEST (SwitchFade, NoEqDeskQualityOrPolaritySwitchSplashesAboveALowTone)
{
    const bool print = std::getenv ("VUVEZED_SWITCH_TABLE") != nullptr;
    for (const double rate : { 44100.0, 48000.0 })
        for (int desk = 0; desk < 6; ++desk)
            for (const Flip& flip : flips)
            {
                const double under = worstUnderTone (desk, rate, flip);
                if (print)
                    std::printf ("%s | %.1f kHz | %s | %.1f dB under the tone\n", cs::desk (desk).name, rate / 1000.0,
                                 flip.name, under);
                EXPECT_GE (under, 60.0) << cs::desk (desk).name << " at " << rate << " Hz, " << flip.name;
            }
}

// DYN > EQ crossfades between the two orders: the tone plays on through the
// change, never dipping below the quieter of the two orders' levels by more
// than a few dB (a fade through silence would pass the test above).
TEST (SwitchFade, MovingTheDynamicsAroundTheEqPlaysOnWithoutADip)
{
    const double rate = 48000.0;
    for (int desk = 0; desk < 6; ++desk)
    {
        cs::Params p = base (desk);
        cs::ChannelStrip strip;
        strip.prepare (rate, block, p);
        const double amplitude = std::pow (10.0, toneDbfs / 20.0);
        const int flipAt = (int) (0.5 * rate) / block * block, end = flipAt + (int) (0.5 * rate) / block * block;
        std::vector<float> in (block), outLeft (block), outRight (block), played;
        for (int start = 0; start < end; start += block)
        {
            for (int i = 0; i < block; ++i)
                in[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * toneHz * (start + i) / rate));
            p.dynFirst = start >= flipAt;
            strip.process (in.data(), in.data(), outLeft.data(), outRight.data(), block, p);
            played.insert (played.end(), outLeft.begin(), outLeft.end());
        }
        // Peaks over whole periods of the tone (200 samples at 48 kHz).
        auto peakFrom = [&played] (int from)
        {
            float peak = 0.0f;
            for (int i = from; i < from + 200; ++i)
                peak = std::max (peak, std::fabs (played[(size_t) i]));
            return peak;
        };
        const float before = peakFrom (flipAt - 400), after = peakFrom (end - 400);
        float lowest = before;
        for (int from = flipAt; from < flipAt + (int) (0.05 * rate); from += 50)
            lowest = std::min (lowest, peakFrom (from));
        EXPECT_GE (lowest, 0.7f * std::min (before, after)) << cs::desk (desk).name;
    }
}
