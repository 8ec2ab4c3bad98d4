#include "ProcessorFixture.h"

#include <set>

TEST (HostInterface, IdentifiesAsAnAudioEffectWithoutMidiOrLatency)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getName(), "TAMSEL Vuvezed");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (HostInterface, AcceptsMonoAndStereoTracksOnly)
{
    using Set = juce::AudioChannelSet;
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

TEST (HostInterface, OffersOneNamelessProgramUntilPresetsExist)
{
    ConsoleProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    processor.setCurrentProgram (5); // nothing to load, nothing changes
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (HostInterface, TimerKeepsCurrentDeskInStepWithTheParameter)
{
    ConsoleProcessor processor;
    EXPECT_EQ (processor.currentDesk.load(), 0);
    for (int desk : { 3, 5, 0, 2 })
    {
        setParam (processor, "desk", (float) desk);
        processor.timerCallback();
        EXPECT_EQ (processor.currentDesk.load(), desk);
    }

    // A raw value outside the choices still gives a desk in 0..5.
    *processor.apvts.getRawParameterValue ("desk") = 9.0f;
    processor.timerCallback();
    EXPECT_EQ (processor.currentDesk.load(), 5);
}

TEST (HostInterface, EveryInstanceDrawsItsOwnSeed)
{
    std::set<int32_t> seeds;
    for (int i = 0; i < 8; ++i)
    {
        ConsoleProcessor processor;
        const int32_t s = processor.seed.load();
        EXPECT_GE (s, 1);
        EXPECT_LE (s, 2147483632);
        seeds.insert (s);
    }
    EXPECT_EQ (seeds.size(), 8u);
}

TEST (HostInterface, StateCarriesParametersSeedAndDesk)
{
    ConsoleProcessor a;
    setParam (a, "desk", 4.0f);
    setParam (a, "drive", 7.5f);
    setParam (a, "comp_on", 1.0f);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    ConsoleProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.seed.load(), a.seed.load());
    EXPECT_EQ (b.currentDesk.load(), 4);
    for (auto* p : a.getParameters())
    {
        auto* pa = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_EQ (b.apvts.getParameter (pa->getParameterID())->getValue(), pa->getValue()) << pa->getParameterID();
    }
}

TEST (HostInterface, DamagedStateChangesNothing)
{
    ConsoleProcessor processor;
    setParam (processor, "drive", 3.0f);
    const auto seedBefore = processor.seed.load();

    juce::MemoryBlock good;
    processor.getStateInformation (good);
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    const char random[] = "\x13\x99\x07\x42garbage that is not a state block";
    const char fiveBytes[] = { 'V', 'C', '2', '!', 0 };

    const struct
    {
        const void* data;
        int size;
    } blocks[] = {
        { nullptr, 0 },
        { fiveBytes, 5 },
        { random, (int) sizeof (random) },
        { wrongMagic.getData(), (int) wrongMagic.getSize() },
        { good.getData(), 12 }, // cut short inside the XML
    };
    for (const auto& b : blocks)
    {
        processor.setStateInformation (b.data, b.size);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 3.0f);
        EXPECT_EQ (processor.seed.load(), seedBefore);
    }
}
