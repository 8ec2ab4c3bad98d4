// The dynamics' switches flipped while a tone plays: none of them may click.
// A click shows as energy far above the tone's harmonics, so the output goes
// through a steep high-pass at 2 kHz (written here, 8th order) and must stay
// 60 dB under the tone around every flip, on every desk, at 44.1 and 48 kHz.

#include "ChannelStrip.h"
#include "SteepHighPass.h"
#include "DeskTable.h"
#include "Voicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double toneHz = 240.0, keyHz = 180.0;
const double toneAmp = std::pow (10.0, -14.0 / 20.0);
const double keyAmp = std::pow (10.0, -6.0 / 20.0);

struct Flip
{
    const char* name;
    void (*settings) (cs::Params&); // what makes the switch change the sound a lot
    bool cs::Params::*the;          // the switch
    bool on;                        // what it is flipped to
    bool keyed;                     // a key that makes the detector act plays
    double changeDb;                // how far the flip moves the output's level at least
};

// A few dB of reduction (and the saturation of a desk that has one) under 10 dB of make-up.
void compWithMakeup (cs::Params& p)
{
    p.compThresh = -18.0f;
    p.compMakeup = 10.0f;
}

void compWorking (cs::Params& p)
{
    p.compOn = true;
    p.compThresh = -30.0f;
}

// With the fast attack the detector's change of heart shows in a tenth of a millisecond.
void compWorkingFast (cs::Params& p)
{
    compWorking (p);
    p.compFast = true;
}

// The threshold above the tone: in, the gate turns it 60 dB down.
void gateShut (cs::Params& p)
{
    p.gateThresh = -10.0f;
    p.gateRange = 60.0f;
}

void gateShutQuickly (cs::Params& p)
{
    gateShut (p);
    p.gateRelease = 5.0f;
    p.gateHold = 0.0f;
}

// Shut on the channel's tone, opened by the louder key.
void gateInShut (cs::Params& p)
{
    gateShut (p);
    p.gateOn = true;
}

// A steady tone barely hears the attack's time, so FAST only has to find
// the compressor at work (the reduction meter well up) on either side of it.
const Flip flips[] = {
    { "COMP IN on", compWithMakeup, &cs::Params::compOn, true, false, 3.0 },
    { "COMP IN off", compWithMakeup, &cs::Params::compOn, false, false, 3.0 },
    { "GATE IN on", gateShut, &cs::Params::gateOn, true, false, 20.0 },
    { "GATE IN off", gateShut, &cs::Params::gateOn, false, false, 20.0 },
    { "GATE IN on, 5 ms", gateShutQuickly, &cs::Params::gateOn, true, false, 40.0 },
    { "GATE IN off, 5 ms", gateShutQuickly, &cs::Params::gateOn, false, false, 40.0 },
    { "FAST on", compWorking, &cs::Params::compFast, true, false, 0.0 },
    { "FAST off", compWorking, &cs::Params::compFast, false, false, 0.0 },
    { "COMP KEY on", compWorking, &cs::Params::compKey, true, true, 1.5 },
    { "COMP KEY off", compWorking, &cs::Params::compKey, false, true, 1.5 },
    { "COMP KEY on, FAST", compWorkingFast, &cs::Params::compKey, true, true, 1.5 },
    { "COMP KEY off, FAST", compWorkingFast, &cs::Params::compKey, false, true, 1.5 },
    { "GATE KEY on", gateInShut, &cs::Params::gateKey, true, true, 40.0 },
    { "GATE KEY off", gateInShut, &cs::Params::gateKey, false, true, 20.0 },
};

struct Measured
{
    double clickDb;  // the high-passed output's peak around the flip, in dB under the tone
    double changeDb; // the output's level after the flip over its level before, in dB
    float grDb;      // the reduction meter as the run ends
};

Measured measure (int desk, double rate, const Flip& flip)
{
    cs::Params p;
    p.desk = desk;
    p.seed = 7;
    p.voicing = cs::voicingForNewInstances;
    p.compRatio = 0.6f;
    p.compRelease = 0.4f;
    flip.settings (p);
    p.*flip.the = ! flip.on;

    constexpr int block = 128;
    const int flipAt = (int) (0.4 * rate) / block * block;
    // Long enough after it for a gate to close all the way at its default release.
    const int total = flipAt + (int) (0.8 * rate);
    const int from = flipAt - (int) (0.02 * rate);

    auto strip = std::make_unique<cs::ChannelStrip>();
    strip->prepare (rate, block, p);
    SteepHighPass highPass (2000.0, rate);
    std::vector<float> in (block), key (block), out[2] { std::vector<float> (block), std::vector<float> (block) };
    double peak = 0.0, before = 0.0, after = 0.0;
    for (int pos = 0; pos < total; pos += block)
    {
        if (pos == flipAt)
            p.*flip.the = flip.on;
        for (int i = 0; i < block; ++i)
        {
            const double t = (pos + i) / rate;
            // Both start over 20 ms, so that their own onsets are long gone by the flip.
            const double rise = t < 0.02 ? 0.5 - 0.5 * std::cos (pi * t / 0.02) : 1.0;
            in[(size_t) i] = (float) (rise * toneAmp * std::sin (2.0 * pi * toneHz * t));
            key[(size_t) i] = flip.keyed ? (float) (rise * keyAmp * std::sin (2.0 * pi * keyHz * t)) : 0.0f;
        }
        strip->process (in.data(), in.data(), out[0].data(), out[1].data(), block, p, key.data(), key.data());
        for (int i = 0; i < block; ++i)
        {
            const double x = out[0][(size_t) i], y = highPass (x);
            if (pos + i >= from && pos + i < flipAt + (int) (0.15 * rate))
                peak = std::max (peak, std::fabs (y));
            if (pos + i >= flipAt - (int) (0.1 * rate) && pos + i < from)
                before += x * x;
            if (pos + i >= total - (int) (0.05 * rate))
                after += x * x;
        }
    }
    // Both windows are whole numbers of the tone's and the key's periods near enough.
    const double beforeLength = (double) (from - (flipAt - (int) (0.1 * rate))), afterLength = (double) (int) (0.05 * rate);
    return { 20.0 * std::log10 (std::max (peak, 1e-12) / toneAmp),
             10.0 * std::log10 ((after / afterLength + 1e-30) / (before / beforeLength + 1e-30)), strip->meters().grDb };
}
} // namespace

TEST (SwitchFade, NoDynamicsSwitchClicksOnAnyDeskAtEitherRate)
{
    std::string table = "dB under the tone, high-passed above 2 kHz, around the flip\n";
    char cell[64];
    std::snprintf (cell, sizeof cell, "%-22s", "desk @ rate");
    table += cell;
    for (const auto& flip : flips)
    {
        std::snprintf (cell, sizeof cell, " %17s", flip.name);
        table += cell;
    }
    table += "\n";

    for (double rate : { 44100.0, 48000.0 })
        for (int d = 0; d < cs::kNumDesks; ++d)
        {
            std::snprintf (cell, sizeof cell, "%-14s @ %5.1fk", cs::desk (d).name, rate / 1000.0);
            table += cell;
            for (const auto& flip : flips)
            {
                const Measured m = measure (d, rate, flip);
                std::snprintf (cell, sizeof cell, " %17.1f", m.clickDb);
                table += cell;
                const auto where = std::string (flip.name) + " on " + cs::desk (d).name + " at " + std::to_string ((int) rate);
                EXPECT_LE (m.clickDb, -60.0) << where;
                EXPECT_GE (std::fabs (m.changeDb), flip.changeDb) << where << ": the switch changes too little";
                if (flip.the == &cs::Params::compFast)
                    EXPECT_GT (m.grDb, 6.0f) << where;
            }
            table += "\n";
        }
    std::printf ("%s", table.c_str());
}
