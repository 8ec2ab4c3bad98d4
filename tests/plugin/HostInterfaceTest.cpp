/*
 * Checks what a host can ask of a ConsoleProcessor: its identity, channel layouts and programs,
 * along with the desk index its timer callback updates and the range of its seed. Each test builds
 * its own processors, so no state carries over between them. Layouts are only queried here, never
 * applied.
 */
#include "ProcessorFixture.h"

#include <set>

TEST (HostInterface, IdentifiesAsAnAudioEffectWithoutMidi)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getName(), "TAMSEL Vuvezed");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_GT (processor.getLatencySamples(), 0); // the oversampling filters' delay
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (HostInterface, AcceptsMonoAndStereoTracksOnly)
{
    using Set = juce::AudioChannelSet;
    // The main output may match the input or widen mono to stereo, but never narrow it; a disabled
    // side is refused too.
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::mono(), Set::create5point1(), false },
        { Set::createLCR(), Set::stereo(), false },
    };

    ConsoleProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (HostInterface, FactoryPresetsAreTheHostsPrograms)
{
    ConsoleProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 24);
    // Program 0 is reported even though the bank holds -1, so a host can't tell "nothing loaded"
    // from the first preset; bank.current() can.
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "no preset loaded yet";
    EXPECT_EQ (processor.bank.current(), -1);
    EXPECT_EQ (processor.getProgramName (0), "Start: Default (Solid 4E, clean)");
    EXPECT_EQ (processor.getProgramName (23), "Synth: Solid Synth Bite");
    EXPECT_EQ (processor.getProgramName (24), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    processor.setCurrentProgram (13); // "AutoPro Drum Smash"
    EXPECT_EQ (processor.getCurrentProgram(), 13);
    // Shows that the preset's values reached the parameters, not just that the index moved.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("mix")->load(), 50.0f);

    // Valid indices run from 0 to 23, so both calls miss by one and must leave 13 selected.
    processor.setCurrentProgram (24);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (processor.getCurrentProgram(), 13);
    processor.changeProgramName (13, "Mine");
    EXPECT_EQ (processor.getProgramName (13), "Drums: AutoPro Drum Smash");
}

TEST (HostInterface, TimerKeepsCurrentDeskInStepWithTheParameter)
{
    ConsoleProcessor processor;
    EXPECT_EQ (processor.currentDesk.load(), 0);
    for (int desk : { 3, 5, 0, 2 })
    {
        setParam (processor, "desk", (float) desk);
        // Called by hand, so the check needs no running timer or wait.
        processor.timerCallback();
        EXPECT_EQ (processor.currentDesk.load(), desk);
    }

    // A raw value outside the choices still gives a desk in 0..5.
    *processor.apvts.getRawParameterValue ("desk") = 9.0f;
    processor.timerCallback();
    // Clamped to the last desk, not wrapped: 9 modulo 6 would give 3.
    EXPECT_EQ (processor.currentDesk.load(), 5);
}

TEST (HostInterface, EveryInstanceDrawsItsOwnSeed)
{
    std::set<int32_t> seeds;
    for (int i = 0; i < 8; ++i)
    {
        ConsoleProcessor processor;
        const int32_t s = processor.seed();
        EXPECT_GE (s, 1);
        // The upper bound is 15 below the largest int32_t, 2147483647.
        EXPECT_LE (s, 2147483632);
        seeds.insert (s);
    }
    // A set drops duplicates, so a size of 8 means all eight seeds differ.
    EXPECT_EQ (seeds.size(), 8u);
}
