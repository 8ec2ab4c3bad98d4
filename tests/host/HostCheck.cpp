#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
enum class Format
{
    vst3,
    lv2
};

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double rate = 48000.0, int block = 512)
{
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginFormat> host;
    if (format == Format::vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        host->findAllTypesForFile (types, VUVEZED_VST3_BUNDLE);
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        // JUCE's LV2 host looks only where it is told, so hand it the build folder.
        host->searchPathsForPlugins (juce::FileSearchPath (VUVEZED_LV2_FOLDER), true, false);
        host->findAllTypesForFile (types, VUVEZED_LV2_URI);
    }
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = host->createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

class Hosted : public ::testing::TestWithParam<Format>
{
};

// The names a host lists, in host order.
const char* parameterNames[] = { "Desk", "Drive", "Vuvezed Hiss", "High-Pass", "Low-Pass", "LF Gain", "LF Freq",
                                 "LMF Gain", "LMF Freq", "HMF Gain", "HMF Freq", "HF Gain", "HF Freq", "LMF Width",
                                 "HMF Width", "LF Bell", "HF Bell", "EQ In", "Dynamics Before EQ", "Compressor In",
                                 "Comp Threshold", "Comp Ratio", "Comp Release", "Comp Fast Attack", "Comp Makeup",
                                 "Gate In", "Gate Threshold", "Gate Range", "Drift", "Crosstalk", "Mix", "Output",
                                 "Gain Match", "Compare (Dry)" };

// A plug-in tells its host about parameter changes it made itself (a program,
// a restored state) from its audio callback and the message loop: run both.
void settle (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, p.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
}

juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}

// Processes `blocks` blocks of noise; false when any output is not finite,
// subnormal, or above +60 dBFS.
bool processCleanly (juce::AudioPluginInstance& p, int blockSize, int blocks, juce::Random& random, bool moveParameters)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, p.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (moveParameters)
            for (int k = 0; k < 3; ++k)
            {
                auto* param = p.getParameters()[random.nextInt (p.getParameters().size())];
                if (param->getName (100) != "Compare (Dry)")
                    param->setValue (random.nextFloat());
            }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        p.processBlock (buffer, midi);
        for (int c = 0; c < p.getTotalNumOutputChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (c, i);
                if (! std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL || std::abs (v) > 1000.0f)
                    return false;
            }
    }
    return true;
}
} // namespace

TEST_P (Hosted, IdentifiesItselfLikeAnEffect)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr) << "the " << formatName (GetParam()) << " plug-in did not load";
    EXPECT_EQ (p->getName(), "TAMSEL Vuvezed");
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_EQ (p->getTotalNumInputChannels(), 2);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
    p->releaseResources();
}

TEST_P (Hosted, ShowsTheThirtyFourParametersInOrder)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    const auto& params = p->getParameters();
    ASSERT_GE (params.size(), 34);
    if (GetParam() == Format::vst3)
    {
        for (int i = 0; i < 34; ++i)
            EXPECT_EQ (params[i]->getName (100), parameterNames[i]) << i;
    }
    else
    {
        // An LV2 host orders the plug-in's properties itself and adds its own bypass.
        for (const char* name : parameterNames)
            EXPECT_NE (byName (*p, name), nullptr) << name;
    }

    // Defaults, normalised: drive 0 in -12..24, lpf fully open, mix 100 %, drift 50 %.
    EXPECT_NEAR (byName (*p, "Drive")->getDefaultValue(), 12.0f / 36.0f, 1e-4f);
    EXPECT_NEAR (byName (*p, "Low-Pass")->getDefaultValue(), 1.0f, 1e-4f);
    EXPECT_NEAR (byName (*p, "Mix")->getDefaultValue(), 1.0f, 1e-4f);
    EXPECT_NEAR (byName (*p, "Drift")->getDefaultValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (byName (*p, "EQ In")->getDefaultValue(), 1.0f, 1e-4f);
}

TEST_P (Hosted, OffersTheFactoryPresetsAsPrograms)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    if (GetParam() == Format::lv2 && p->getNumPrograms() <= 1)
        GTEST_SKIP() << "JUCE's LV2 host does not list presets as programs";
    ASSERT_EQ (p->getNumPrograms(), 24);
    juce::StringArray names;
    for (int i = 0; i < 24; ++i)
        names.add (p->getProgramName (i));
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (names[0], "Start: Default (Solid 4E, clean)");
        EXPECT_EQ (names[23], "Synth: Solid Synth Bite");
    }
    // An LV2 host lists presets in an order of its own; all of them must be there.
    for (const char* name : { "Start: Default (Solid 4E, clean)", "Drums: AutoPro Drum Smash", "Synth: Solid Synth Bite" })
        EXPECT_TRUE (names.contains (name)) << name;

    // Loading a program through the host moves the parameters. Checked through
    // the LV2 host: through JUCE 7's VST3 host the program index changes but the
    // plug-in's preset is not loaded (seen here; still to be explained).
    if (GetParam() == Format::lv2)
    {
        p->prepareToPlay (48000.0, 512);
        auto* mix = byName (*p, "Mix");
        p->setCurrentProgram (names.indexOf ("Drums: AutoPro Drum Smash")); // mix 50 %
        settle (*p);
        EXPECT_NEAR (mix->getValue(), 0.5f, 0.01f);
        EXPECT_NEAR (byName (*p, "Comp Makeup")->getValue(), 12.0f / 20.0f, 0.01f);
    }
}

TEST_P (Hosted, StateTravelsToAFreshInstanceAndDamagedStateChangesNothing)
{
    auto a = load (GetParam());
    auto b = load (GetParam());
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    byName (*a, "Drive")->setValueNotifyingHost (0.75f);
    byName (*a, "Desk")->setValueNotifyingHost (1.0f);
    byName (*a, "Comp Threshold")->setValueNotifyingHost (0.25f);

    a->prepareToPlay (48000.0, 512);
    b->prepareToPlay (48000.0, 512);
    settle (*a);
    juce::MemoryBlock state;
    a->getStateInformation (state);
    b->setStateInformation (state.getData(), (int) state.getSize());
    settle (*b);
    for (const char* name : parameterNames)
        EXPECT_NEAR (byName (*b, name)->getValue(), byName (*a, name)->getValue(), 1e-4f) << name;

    // Damaged blocks, through the VST3 host, which hands the plug-in its own
    // state bytes. (An LV2 host keeps the state as Turtle text and parses it
    // itself; corrupting that text crashes the host's own parser, lilv.)
    juce::Random random (99);
    for (int i = 0; GetParam() == Format::vst3 && i < 300; ++i)
    {
        juce::MemoryBlock junk (state);
        if (i % 3 == 0)
            junk.setSize ((size_t) random.nextInt ((int) state.getSize()));
        for (int k = 0; k < 8; ++k)
            if (junk.getSize() > 0)
                static_cast<char*> (junk.getData())[random.nextInt ((int) junk.getSize())] = (char) random.nextInt (256);
        b->setStateInformation (junk.getData(), (int) junk.getSize());
    }
    // Still alive and still answering.
    EXPECT_EQ (b->getParameters().size(), a->getParameters().size());
    b->setStateInformation (state.getData(), (int) state.getSize());
    settle (*b);
    EXPECT_NEAR (byName (*b, "Drive")->getValue(), 0.75f, 1e-3f);
}

TEST_P (Hosted, ProcessesCleanlyAtEveryRateAndBlockSize)
{
    juce::Random random (7);
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        auto p = load (GetParam(), rate, 4096);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 4096);
        for (int block : { 1, 16, 64, 511, 512, 1024, 4096 })
            EXPECT_TRUE (processCleanly (*p, block, block < 64 ? 40 : 6, random, true)) << rate << " Hz, " << block;

        // Every desk, every preset, and random block sizes below the announced maximum.
        for (int desk = 0; desk < 6; ++desk)
        {
            byName (*p, "Desk")->setValueNotifyingHost ((float) desk / 5.0f);
            EXPECT_TRUE (processCleanly (*p, 1 + random.nextInt (4096), 3, random, false)) << rate << " Hz desk " << desk;
        }
        for (int program = 0; program < p->getNumPrograms(); ++program)
        {
            p->setCurrentProgram (program);
            EXPECT_TRUE (processCleanly (*p, 1 + random.nextInt (4096), 2, random, false)) << rate << " Hz preset " << program;
        }
        p->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosted, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
