#include "MessageLoop.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"

#include <cmath>
#include <iostream>
#include <thread>

// Switching between the A/B settings while playing: the parameters move as a
// preset's do, and what the channel does with the jump must not click.
namespace
{
// The largest second difference of the left channel in [from, to): a step or
// a corner in the waveform shows up here far above what music has.
double roughness (const juce::AudioBuffer<float>& b, int from, int to)
{
    double worst = 0.0;
    const float* x = b.getReadPointer (0);
    for (int i = std::max (from, 2); i < to; ++i)
        worst = std::max (worst, (double) std::abs (x[i] - 2.0f * x[i - 1] + x[i - 2]));
    return worst;
}

void settingsB (ConsoleProcessor& p)
{
    const std::pair<const char*, float> values[] = {
        { "desk", 5 }, { "drive", 14 }, { "lf_gain", 9 }, { "hmf_gain", -8 }, { "hf_gain", 10 }, { "comp_on", 1 },
        { "comp_thresh", -30 }, { "comp_makeup", 8 }, { "dyn_first", 1 }, { "hpf", 0.6f }, { "eq_on", 1 },
        { "gate_on", 1 }, { "gate_thresh", -60 }, { "output", -4 }, { "mix", 80 },
    };
    for (const auto& [id, v] : values)
        setParam (p, id, v);
}
} // namespace

TEST (AbSwitch, SwitchingWhilePlayingDoesNotClick)
{
    const int block = 64, rate = 48000;
    // A low tone: its own curvature is tiny, so any step or corner stands out.
    juce::AudioBuffer<float> programme (2, rate * 3);
    for (int i = 0; i < programme.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            programme.setSample (c, i, 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate));
    for (bool toB : { true, false })
    {
        SCOPED_TRACE (toB ? "plain to heavy" : "heavy to plain");
        ConsoleProcessor p;
        p.setSeed (99);
        p.prepareToPlay (rate, block);
        if (! toB)
        {
            settingsB (p); // A
            p.switchAb();
            for (auto* param : p.getParameters())
                param->setValueNotifyingHost (param->getDefaultValue()); // B
            p.switchAb();
        }
        else
        {
            p.switchAb();
            settingsB (p);
            p.switchAb();
        }
        auto out = programme;
        juce::MidiBuffer midi;
        const int switchAt = rate * 3 / 2;
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            if (start == switchAt)
                p.switchAb();
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, block);
            p.processBlock (view, midi);
        }
        // Unfaded, the jump's corner was 50 to 170 times the steady tone's
        // curvature (a click 35 dB below the tone); the fade's own corners are
        // within twice it.
        const double before = roughness (out, rate / 2, switchAt);
        const double after = roughness (out, switchAt + rate / 4, out.getNumSamples());
        const double at = roughness (out, switchAt, switchAt + rate / 4);
        EXPECT_LE (at, 2.0 * std::max (before, after));

        // The dip is short: 70 ms on, the new settings play at well over half
        // their level (the dynamics' own envelopes still settle after that).
        const auto levelOver = [&out] (int from, int length) { return out.getMagnitude (0, from, length); };
        const float final = levelOver (out.getNumSamples() - rate / 10, rate / 10);
        EXPECT_GT (levelOver (switchAt + rate * 70 / 1000, rate / 50), 0.6f * final);
    }
}

// A host saving on its own thread while the editor switches A and B gets
// one slot or the other, whole, never half of each.
TEST (AbSwitch, ASaveDuringSwitchesHoldsWholeSlots)
{
    ConsoleProcessor p;
    setParam (p, "drive", 3.0f);
    p.switchAb();
    setParam (p, "drive", 9.0f);
    setParam (p, "desk", 2.0f);
    setParam (p, "lf_gain", 5.0f);
    std::atomic<bool> done { false };
    std::atomic<int> saved { 0 };
    std::vector<juce::MemoryBlock> songs;
    std::thread host ([&]
    {
        while (! done.load())
        {
            juce::MemoryBlock song;
            p.getStateInformation (song);
            songs.push_back (std::move (song));
            saved.fetch_add (1);
        }
    });
    // Switching for as long as it takes the host to save a hundred songs, however busy the machine.
    while (saved.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 400 || (saved.load() < 100 && i < 1000000); ++i)
        p.switchAb();
    done = true;
    host.join();
    ASSERT_FALSE (songs.empty());
    for (const auto& song : songs)
    {
        ConsoleProcessor reopened;
        reopened.setStateInformation (song.getData(), (int) song.getSize());
        auto raw = [&reopened] (const char* id) { return reopened.apvts.getRawParameterValue (id)->load(); };
        const float playing[] = { raw ("drive"), raw ("desk"), raw ("lf_gain") };
        reopened.switchAb();
        const float other[] = { raw ("drive"), raw ("desk"), raw ("lf_gain") };
        const bool aPlays = playing[0] == 3.0f && playing[1] == 0.0f && playing[2] == 0.0f;
        const bool bPlays = playing[0] == 9.0f && playing[1] == 2.0f && playing[2] == 5.0f;
        ASSERT_TRUE (aPlays || bPlays) << playing[0] << " " << playing[1] << " " << playing[2];
        EXPECT_EQ (other[0], aPlays ? 9.0f : 3.0f);
        EXPECT_EQ (other[1], aPlays ? 2.0f : 0.0f);
        EXPECT_EQ (reopened.abSlot() == 0, ! aPlays) << "the slot named playing is the one that plays";
    }
}

// A switch that changes nothing (B still a copy of A) does not dip the sound.
TEST (AbSwitch, ASwitchThatChangesNothingIsNotHeard)
{
    ConsoleProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    float quietest = 1.0f;
    for (int b = 0; b < 200; ++b)
    {
        if (b == 100)
            p.switchAb();
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * (b * 64 + i) / 48000.0));
        p.processBlock (block, midi);
        if (b >= 50)
            quietest = std::min (quietest, block.getMagnitude (0, 0, 64));
    }
    EXPECT_EQ (p.abSlot(), 1);
    EXPECT_GT (quietest, 0.2f);
}
