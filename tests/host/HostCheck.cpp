#include <juce_audio_processors/juce_audio_processors.h>

#include "VirtualDisplay.h"
#include "../StateBlocks.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include <cmath>
#include <complex>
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

// A host hands a buffer with a channel for every input and output it has
// enabled, the key input's too.
int channelsOf (const juce::AudioPluginInstance& p)
{
    return juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
}

// A plug-in tells its host about parameter changes it made itself (a program,
// a restored state) from its audio callback and the message loop: run both.
void settle (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (channelsOf (p), 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
}

// The plug-in's own state block inside what JUCE's VST3 host saves (its
// component state, base64 in an XML wrapper), as XML.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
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
    juce::AudioBuffer<float> buffer (channelsOf (p), blockSize);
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
    // The build's one version, as the host lists it (JUCE's LV2 host lists
    // none; the install check reads the LV2 description's instead).
    if (GetParam() == Format::vst3)
        EXPECT_EQ (p->getPluginDescription().version, VUVEZED_VERSION);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (p->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
    // The key input is offered as a second input (LV2's ports are fixed, so it is always there).
    ASSERT_EQ (p->getBusCount (true), 2);
    EXPECT_EQ (p->getBus (true, 1)->getName(), "Key");
    if (GetParam() == Format::lv2)
        EXPECT_EQ (p->getBus (true, 1)->getNumberOfChannels(), 2);
    p->releaseResources();

    // Stereo, mono, and mono in with stereo out; nothing else. (An LV2
    // plug-in's ports are fixed, so only the VST3 host can ask.)
    if (GetParam() == Format::vst3)
    {
        using Set = juce::AudioChannelSet;
        const struct
        {
            Set in, out, key;
            bool accepted;
        } layouts[] = {
            { Set::stereo(), Set::stereo(), Set::disabled(), true },
            { Set::mono(), Set::mono(), Set::disabled(), true },
            { Set::mono(), Set::stereo(), Set::disabled(), true },
            { Set::stereo(), Set::stereo(), Set::stereo(), true },
            { Set::stereo(), Set::stereo(), Set::mono(), true },
            { Set::mono(), Set::stereo(), Set::stereo(), true },
            { Set::stereo(), Set::mono(), Set::disabled(), false },
            { Set::stereo(), Set::stereo(), Set::create5point1(), false },
            { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
            { Set::stereo(), Set::quadraphonic(), Set::disabled(), false },
        };
        for (const auto& l : layouts)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (l.in);
            layout.inputBuses.add (l.key);
            layout.outputBuses.add (l.out);
            EXPECT_EQ (p->checkBusesLayoutSupported (layout), l.accepted)
                << l.in.getDescription() << " and " << l.key.getDescription() << " to " << l.out.getDescription();
        }
    }
}

// Audio sent to the key input opens a keyed gate on a steady tone; with the
// key silent the gate stays shut.
TEST_P (Hosted, TheKeyInputOpensAKeyedGate)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    if (GetParam() == Format::vst3)
    {
        auto layout = p->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p->setBusesLayout (layout));
    }
    ASSERT_EQ (p->getTotalNumInputChannels(), 4);
    byName (*p, "Drift")->setValue (0.0f);
    byName (*p, "Crosstalk")->setValue (0.0f);
    byName (*p, "Gate In")->setValue (1.0f);
    byName (*p, "Gate Key Input")->setValue (1.0f);
    byName (*p, "Gate Threshold")->setValue (50.0f / 70.0f); // -30 dB
    byName (*p, "Gate Range")->setValue (1.0f);               // 60 dB
    p->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (channelsOf (*p), 512);
    juce::MidiBuffer midi;
    auto levelWith = [&] (float keyLevel)
    {
        double sum = 0.0;
        // Two seconds: a gate 60 dB deep, open as it starts, takes most of one to close.
        for (int pos = 0; pos < 96000; pos += 512)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float tone = 0.1f * (float) std::sin (2.0 * M_PI * 440.0 * (pos + i) / 48000.0);
                const float key = keyLevel * (float) std::sin (2.0 * M_PI * 2000.0 * (pos + i) / 48000.0);
                buffer.setSample (0, i, tone);
                buffer.setSample (1, i, tone);
                buffer.setSample (2, i, key);
                buffer.setSample (3, i, key);
            }
            p->processBlock (buffer, midi);
            if (pos >= 48000)
                for (int i = 0; i < 512; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return 10.0 * std::log10 (sum / 48128.0 + 1e-30);
    };
    const double shut = levelWith (0.0f);

    // A burst on the key from frame 3000 of the next block run: the gate opens
    // where the burst's start comes out (the reported latency later), within a millisecond.
    const int keyOnset = 3000, latency = p->getLatencySamples();
    int opened = -1;
    for (int pos = 0; pos < 8192 && opened < 0; pos += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float tone = 0.1f * (float) std::sin (2.0 * M_PI * 440.0 * (pos + i) / 48000.0);
            const int k = pos + i - keyOnset;
            const float key = k >= 0 ? 0.5f * (float) std::sin (2.0 * M_PI * 2000.0 * k / 48000.0) : 0.0f;
            buffer.setSample (0, i, tone);
            buffer.setSample (1, i, tone);
            buffer.setSample (2, i, key);
            buffer.setSample (3, i, key);
        }
        p->processBlock (buffer, midi);
        for (int i = 0; i < 512 && opened < 0; ++i)
            if (std::fabs (buffer.getSample (0, i)) > 0.005f)
                opened = pos + i;
    }
    EXPECT_GE (opened, keyOnset + latency);
    EXPECT_LE (opened, keyOnset + latency + 48);

    const double open = levelWith (0.5f);
    EXPECT_LT (shut, -70.0);
    EXPECT_NEAR (open, -23.0, 1.0); // the tone's own level
    p->releaseResources();
}

// What both hosts are told the latency is, and the delay a 1 kHz tone
// really takes through each, at two rates.
// At the standard quality and the cleanest, whose filters delay more.
TEST (HostedBoth, ReportTheSameLatencyAndItIsTheDelayOfATone)
{
    for (const float quality : { 0.0f, 1.0f })
    for (double rate : { 48000.0, 96000.0 })
    {
        int latency[2] = { -1, -1 };
        for (auto format : { Format::vst3, Format::lv2 })
        {
            SCOPED_TRACE (juce::String (formatName (format)) + " at " + juce::String (rate) + ", quality "
                          + juce::String (quality));
            auto p = load (format, rate, 512);
            ASSERT_NE (p, nullptr);
            byName (*p, "Drift")->setValue (0.0f);
            byName (*p, "Crosstalk")->setValue (0.0f);
            byName (*p, "Quality")->setValue (quality);
            p->prepareToPlay (rate, 512);
            juce::AudioBuffer<float> buffer (channelsOf (*p), 512);
            juce::MidiBuffer midi;
            // An LV2 plug-in hears of its parameters in its first blocks, and
            // tells the quality's latency from its timer; a VST3 plug-in
            // announces a change through its host's message loop.
            for (int block = 0; block < 4; ++block)
            {
                buffer.clear();
                p->processBlock (buffer, midi);
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

            const int total = (int) rate / 2;
            std::complex<double> in, out;
            for (int pos = 0; pos < total; pos += 512)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * M_PI * 1000.0 * (pos + i) / rate));
                const juce::AudioBuffer<float> input (buffer);
                p->processBlock (buffer, midi);
                if (pos < total / 2)
                    continue; // settled
                for (int i = 0; i < 512; ++i)
                {
                    const auto e = std::polar (1.0, -2.0 * M_PI * 1000.0 * (pos + i) / rate);
                    in += (double) input.getSample (0, i) * e;
                    out += (double) buffer.getSample (0, i) * e;
                }
            }
            double phase = std::arg (out / in);
            if (phase > M_PI / 2.0)
                phase -= 2.0 * M_PI;
            const double delay = -phase / (2.0 * M_PI * 1000.0 / rate);

            latency[format == Format::vst3 ? 0 : 1] = p->getLatencySamples();
            EXPECT_GT (p->getLatencySamples(), 0);
            EXPECT_NEAR (delay, (double) p->getLatencySamples(), 0.5);
            p->releaseResources();
        }
        EXPECT_EQ (latency[0], latency[1]) << "VST3 and LV2 at " << rate;
    }
}

// A host's export at an Offline Quality other than Quality (a VST3 host's
// offline processing, an LV2 host's freewheel): it plays the offline quality
// from its first sample with no fade, the latency the host is told stays
// what it was in real time, and it plays as a fresh instance rendering
// offline from the start does, bit for bit.
TEST_P (Hosted, AnOfflineRenderAtAnotherQualityStartsWithoutAFadeAndKeepsTheLatency)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto tone = [] (int i) { return 0.25f * (float) std::sin (2.0 * M_PI * 440.0 * i / rate); };
    auto made = [&] (bool offline)
    {
        auto p = load (GetParam(), rate, block);
        if (p == nullptr)
            return p;
        p->setNonRealtime (offline);
        p->prepareToPlay (rate, block);
        // After preparing: JUCE's LV2 host builds the instance again there.
        byName (*p, "Drift")->setValue (0.0f);
        byName (*p, "Crosstalk")->setValue (0.0f);
        byName (*p, "Drive")->setValue (24.0f / 36.0f); // +12 dB
        byName (*p, "Quality")->setValue (0.0f);         // "Standard (2x)"
        byName (*p, "Offline Quality")->setValue (1.0f); // "Clean (8x)"
        // An LV2 plug-in hears of its parameters in its first blocks, and
        // tells its latency from its timer; a VST3 plug-in announces a
        // change through its host's message loop. Then silence until every glide has settled.
        settle (*p);
        juce::AudioBuffer<float> silence (channelsOf (*p), block);
        juce::MidiBuffer midi;
        for (int k = 0; k < 20; ++k)
        {
            silence.clear();
            p->processBlock (silence, midi);
        }
        return p;
    };
    // Blocks of the tone from its first sample, plus the latency's worth, as an export runs them.
    auto exportOf = [&] (juce::AudioPluginInstance& p)
    {
        const int latency = p.getLatencySamples(), total = (int) (0.3 * rate) + latency;
        juce::AudioBuffer<float> out (channelsOf (p), total), buffer (channelsOf (p), block);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < total; pos += block)
        {
            buffer.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, tone (pos + i));
            p.processBlock (buffer, midi);
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, pos, buffer, c, 0, juce::jmin (block, total - pos));
        }
        return out;
    };

    auto fresh = made (true);
    ASSERT_NE (fresh, nullptr);
    const auto reference = exportOf (*fresh);

    auto session = made (false);
    ASSERT_NE (session, nullptr);
    const int latency = session->getLatencySamples();
    EXPECT_EQ (fresh->getLatencySamples(), latency) << "offline as in real time";
    exportOf (*session); // playing in real time
    session->setNonRealtime (true);
    const auto exported = exportOf (*session);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    settle (*session);
    EXPECT_EQ (session->getLatencySamples(), latency) << "told after the export's blocks";

    // The tone at its level throughout its first 0.1 s: no fade through silence.
    auto peak = [&] (int from, int n) { return exported.getMagnitude (0, from, n); };
    const float steady = peak (latency + 4800, 4800);
    EXPECT_GT (steady, 0.1f);
    float dip = steady;
    for (int at = latency; at < latency + 4800; at += 120)
        dip = juce::jmin (dip, peak (at, 120));
    EXPECT_GT (dip, 0.5f * steady);

    bool same = true;
    for (int c = 0; c < 2; ++c)
        same = same && std::memcmp (exported.getReadPointer (c), reference.getReadPointer (c),
                                    sizeof (float) * (size_t) reference.getNumSamples()) == 0;
    EXPECT_TRUE (same) << "the export is a fresh offline render's bits";
    session->releaseResources();
    fresh->releaseResources();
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

// The quality settings are the user's to set, never automation's: a VST3
// host is told so (an LV2 host reads it from the description).
TEST (HostedVst3, TheQualitySettingsCannotBeAutomated)
{
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    for (const char* name : { "Quality", "Offline Quality" })
    {
        auto* param = byName (*p, name);
        ASSERT_NE (param, nullptr) << name;
        EXPECT_FALSE (param->isAutomatable()) << name;
        EXPECT_EQ (param->getNumSteps(), std::string (name) == "Quality" ? 3 : 4) << name;
    }
    EXPECT_TRUE (byName (*p, "Drive")->isAutomatable());
}

// The texts a host shows follow the desk in use. (JUCE's LV2 host shows the
// bare numbers of an LV2 control, never a plug-in's texts, so VST3 only.)
TEST (HostedVst3, ValueTextsFollowTheDesk)
{
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);
    const struct
    {
        const char* name;
        float value;
        const char* onSolid;
        const char* onAutoPro;
    } cases[] = {
        { "LMF Freq", 0.5f, "707 Hz", "1.5 kHz" },
        { "LMF Width", 0.5f, "Q 1.1", "Auto" },
        { "High-Pass", 0.5f, "73 Hz", "-" },
        { "Drive", 12.0f / 36.0f, "0.0 dB", "0.0 dB" },
    };
    for (int desk : { 0, 2 })
    {
        byName (*p, "Desk")->setValueNotifyingHost ((float) desk / 5.0f);
        settle (*p);
        for (const auto& c : cases)
        {
            const auto text = byName (*p, c.name)->getText (c.value, 100);
            EXPECT_EQ (text, desk == 0 ? c.onSolid : c.onAutoPro) << c.name << " on desk " << desk;
        }
    }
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

    // Loading a program through the host loads the preset in the plug-in.
    p->prepareToPlay (48000.0, 512);
    const int smash = names.indexOf ("Drums: AutoPro Drum Smash"); // mix 50 %, makeup +12 dB
    p->setCurrentProgram (smash);
    settle (*p);
    if (GetParam() == Format::lv2)
    {
        EXPECT_NEAR (byName (*p, "Mix")->getValue(), 0.5f, 0.01f);
        EXPECT_NEAR (byName (*p, "Comp Makeup")->getValue(), 12.0f / 20.0f, 0.01f);
    }
    else
    {
        // JUCE 7's VST3 host passes the plug-in's own parameter changes on to
        // the plug-in's controller but not to its own parameter list, so ask
        // the plug-in what it holds: its saved state.
        auto state = pluginState (*p);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("preset", -1), smash);
        auto* mix = state->getChildByAttribute ("id", "mix");
        ASSERT_NE (mix, nullptr);
        EXPECT_EQ (mix->getDoubleAttribute ("value"), 50.0);
        EXPECT_EQ (state->getChildByAttribute ("id", "comp_makeup")->getDoubleAttribute ("value"), 12.0);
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
    // Still alive, still answering, and still where the good state put it.
    EXPECT_EQ (b->getParameters().size(), a->getParameters().size());
    if (GetParam() == Format::vst3)
    {
        settle (*b);
        for (const char* name : parameterNames)
            EXPECT_NEAR (byName (*b, name)->getValue(), byName (*a, name)->getValue(), 1e-4f) << name << " after damaged blocks";
    }
    b->setStateInformation (state.getData(), (int) state.getSize());
    settle (*b);
    EXPECT_NEAR (byName (*b, "Drive")->getValue(), 0.75f, 1e-3f);
}

// What the host saved for `p`, with the plug-in's own block inside replaced by
// `block`: for VST3 the component state in JUCE's XML wrapper, for LV2 the
// base64 property in the Turtle text.
juce::MemoryBlock withPluginBlock (juce::AudioPluginInstance& p, Format format, const juce::MemoryBlock& block)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (format == Format::vst3)
    {
        auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
        EXPECT_NE (component, nullptr);
        if (component == nullptr)
            return {};
        component->deleteAllChildElements();
        component->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*wrapper, out);
        return out;
    }
    auto turtle = saved.toString();
    // The plug-in's block is the one base64 literal in the text (JUCE's "size.data" form).
    int from = 0, found = -1;
    while ((from = turtle.indexOfChar (from, '"')) >= 0)
    {
        const int end = turtle.indexOfChar (from + 1, '"');
        if (end < 0)
            break;
        juce::MemoryBlock candidate;
        const auto literal = turtle.substring (from + 1, end);
        if (candidate.fromBase64Encoding (literal) && candidate.getSize() > 8
            && std::memcmp (candidate.getData(), "VC2!", 4) == 0)
        {
            found = from;
            turtle = turtle.substring (0, from + 1) + block.toBase64Encoding() + turtle.substring (end);
            break;
        }
        from = end + 1;
    }
    EXPECT_GE (found, 0) << "no plug-in block in the LV2 state";
    return juce::MemoryBlock (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
}

// A damaged song whose state nests elements tens of thousands deep would
// overflow the XML reader's stack inside the host: it is refused, quickly,
// and the instance keeps what it had.
TEST_P (Hosted, ADeeplyNestedStateIsRefusedAndChangesNothing)
{
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    byName (*p, "Drive")->setValueNotifyingHost (0.75f);
    settle (*p);

    const auto song = withPluginBlock (*p, GetParam(), stateBlocks::around (stateBlocks::nested (40000)));
    ASSERT_GT (song.getSize(), 280000u);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    p->setStateInformation (song.getData(), (int) song.getSize());
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    settle (*p);
    EXPECT_NEAR (byName (*p, "Drive")->getValue(), 0.75f, 1e-4f);
    RecordProperty ("refusal_ms", juce::String (took, 1).toStdString());
    std::cout << formatName (GetParam()) << ": refused in " << took << " ms\n";

    // The same wrapping around a plain block does load: the refusal is the nesting's.
    const auto plain = withPluginBlock (*p, GetParam(), stateBlocks::around (stateBlocks::nested (0)));
    p->setStateInformation (plain.getData(), (int) plain.getSize());
    settle (*p);
    EXPECT_GT (std::abs (byName (*p, "Drive")->getValue() - 0.75f), 0.05f);
}

// Whatever in-between values a host set (0.3 on a switch is still "off"), a
// restore brings back exactly the stored values, in the host's own view.
TEST_P (Hosted, ARestoreBringsBackEveryStoredValueWhateverTheHostSetBefore)
{
    auto a = load (GetParam());
    auto fresh = load (GetParam());
    auto b = load (GetParam());
    ASSERT_TRUE (a != nullptr && fresh != nullptr && b != nullptr);
    juce::Random random (5);
    // The plug-in's own parameters only: the host's program parameter would load a preset over them.
    for (const char* name : parameterNames)
        byName (*a, name)->setValueNotifyingHost (random.nextFloat());
    settle (*a);
    juce::MemoryBlock state;
    a->getStateInformation (state);

    // What the state holds, as an instance that never held anything else reads it.
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    settle (*fresh);

    for (auto* p : b->getParameters())
        p->setValue (0.05f + 0.9f * random.nextFloat()); // switches and choices in between too
    settle (*b);
    b->setStateInformation (state.getData(), (int) state.getSize());
    settle (*b);
    ASSERT_EQ (b->getParameters().size(), fresh->getParameters().size());
    for (int i = 0; i < b->getParameters().size(); ++i)
        EXPECT_NEAR (b->getParameters()[i]->getValue(), fresh->getParameters()[i]->getValue(), 1e-6f)
            << b->getParameters()[i]->getName (64);

    // The state holds the random settings, not the defaults: a restore that
    // lost them would read the same in both instances.
    int moved = 0;
    for (const char* name : parameterNames)
        moved += std::abs (byName (*fresh, name)->getValue() - byName (*fresh, name)->getDefaultValue()) > 1e-6f ? 1 : 0;
    EXPECT_GE (moved, 20);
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

// Runs the host's message loop, with the plug-in's own events, timers and
// async updates, until `done` holds or `limitMs` passes; returns the
// milliseconds it took, or -1. `between` runs after every step of `stepMs`.
int runUntil (const std::function<bool()>& done, int limitMs, const std::function<void()>& between = {}, int stepMs = 2)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        if (done())
            return (int) elapsed;
        if (elapsed > limitMs)
            return -1;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
        if (between)
            between();
    }
}

void runFor (int ms)
{
    runUntil ([] { return false; }, ms);
}

// Whether the plug-in drew a faceplate there: a blank or single-colour window
// has a handful of distinct pixels, the plate and its controls hundreds.
// Reading the screen is heavy for the X server, so callers poll it gently.
int distinctColours (int x, int y, int w, int h)
{
    auto pixels = testDisplay->sample (x, y, w, h, 7);
    std::sort (pixels.begin(), pixels.end());
    return (int) (std::unique (pixels.begin(), pixels.end()) - pixels.begin());
}

// The whole screen at half size, for looking at after a failure.
juce::File saveScreen (const juce::String& name)
{
    const auto pixels = testDisplay->sample (0, 0, 1920, 1080, 2);
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");
    if (pixels.size() != 960u * 540u)
        return file;
    juce::Image image (juce::Image::RGB, 960, 540, false);
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | pixels[(size_t) (y * 960 + x)])));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

TEST_P (Hosted, EditorOpensAndClosesTwentyTimesWhileAudioRuns)
{
    ASSERT_TRUE (testDisplay != nullptr && testDisplay->ok()) << (testDisplay ? testDisplay->error() : "no display");
    auto p = load (GetParam());
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badSamples { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (channelsOf (*p), 512);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            p->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        badSamples.fetch_add (1);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        editor->setTopLeftPosition (30, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_EQ (editor->getWidth(), 1472) << round;
        EXPECT_EQ (editor->getHeight(), 790) << round;

        // The plug-in's own window, inside the host's, mapped at its size.
        const auto host = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        const std::pair<int, int> faceplate { 1472, 790 };
        auto shown = [&]
        {
            const auto sizes = testDisplay->foreignWindowSizes (host);
            return std::find (sizes.begin(), sizes.end(), faceplate) != sizes.end();
        };
        EXPECT_GE (runUntil (shown, 3000, {}, 10), 0) << "no plug-in window at 1472 x 790 in round " << round;
        EXPECT_TRUE (editor->isShowing()) << round;

        // And drawn. JUCE's LV2 host embeds the plug-in's window through a
        // frame whose size it sometimes never learns when the machine is
        // busy (the frame stays 1 x 1), which hides a drawn faceplate; so on
        // screen only the VST3 one is checked.
        if (GetParam() == Format::vst3 && (round == 0 || round == 19)
            && runUntil ([] { return distinctColours (30, 20, 1472, 790) > 200; }, 5000, {}, 100) < 0)
            ADD_FAILURE() << "nothing drawn in round " << round << "; the screen is in "
                          << saveScreen (juce::String ("editor-not-drawn-") + formatName (GetParam())).getFullPathName();
        // JUCE's X11 embedding (the LV2 host's) answers a window move with a
        // posted call that holds a raw pointer to itself; closing before that
        // call has run crashes the host, so let it run first, as any user's
        // pause would.
        runFor (150);
        editor.reset();
        runFor (20);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);
    p->releaseResources();
}

// The plug-in's window opened at the screen's top left, once its faceplate is
// on screen: a click on a frame still being embedded lands on nothing. Through
// JUCE's LV2 host it stays hidden in about one opening in four here (the
// embedding race noted in the test above: the plug-in's window is mapped at
// its size, but inside a frame that stays 1 x 1); a user would close the
// window and open it again. Three tries failed together about once in sixty
// runs, so it gets eight. Nothing when it never showed.
std::unique_ptr<juce::AudioProcessorEditor> openOnScreen (juce::AudioPluginInstance& p, Format format,
                                                          const juce::String& screenName)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return nullptr;
        }
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        const auto host = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        const bool mapped = runUntil ([&] { return testDisplay->foreignWindowSized (host, 1472, 790) != 0; }, 3000, {}, 10)
                            >= 0;
        runFor (300); // the desk shown
        const bool drawn = mapped && runUntil ([] { return distinctColours (0, 0, 1472, 790) > 200; }, 3000, {}, 100) >= 0;
        runFor (150); // see the closing note in the test above
        if (drawn)
            return editor;
        std::cout << "try " << attempt << ": " << (mapped ? "mapped but not drawn" : "not mapped; windows inside the host's:");
        for (const auto& [w, h] : testDisplay->foreignWindowSizes (host))
            std::cout << " " << w << "x" << h;
        std::cout << std::endl;
        if (format != Format::lv2)
        {
            ADD_FAILURE() << "nothing drawn; the screen is in " << saveScreen (screenName).getFullPathName();
            return nullptr;
        }
        editor.reset();
        runFor (20);
    }
    ADD_FAILURE() << "the LV2 editor never appeared in eight tries";
    return nullptr;
}

// A user clicks "SET ALL COPIES TO THIS DESK" in one instance's window; the
// other instance in the same process follows within 200 ms.
TEST_P (Hosted, SetAllCopiesClickedInOneEditorMovesTheOther)
{
    ASSERT_TRUE (testDisplay != nullptr && testDisplay->ok()) << (testDisplay ? testDisplay->error() : "no display");
    auto a = load (GetParam());
    auto b = load (GetParam());
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    a->prepareToPlay (48000.0, 512);
    b->prepareToPlay (48000.0, 512);
    auto* deskA = byName (*a, "Desk");
    auto* deskB = byName (*b, "Desk");
    deskA->setValueNotifyingHost (3.0f / 5.0f); // Triton A
    settle (*a);
    settle (*b);
    ASSERT_NEAR (deskB->getValue(), 0.0f, 1e-4f);

    // A user clicks what is on screen, so wait for the faceplate.
    auto editor = openOnScreen (*a, GetParam(), juce::String ("set-all-not-drawn-") + formatName (GetParam()));
    ASSERT_NE (editor, nullptr);

    // Where the button sits on the faceplate (its layout is checked by the editor tests).
    ASSERT_TRUE (testDisplay->click (1174 + 120, 74 + 16));

    // An LV2 host hears of the plug-in's own parameter changes through its audio callback.
    juce::AudioBuffer<float> buffer (channelsOf (*b), 64);
    juce::MidiBuffer midi;
    // How soon is the editor tests' business (one timer tick); a limit on
    // the clock here failed by chance when the machine was busy.
    const int took = runUntil ([&] { return std::abs (deskB->getValue() - 0.6f) < 1e-3f; }, 5000,
                               [&]
                               {
                                   buffer.clear();
                                   b->processBlock (buffer, midi);
                                   a->processBlock (buffer, midi);
                               });
    std::cout << formatName (GetParam()) << ": the other instance followed in " << took << " ms\n";
    EXPECT_GE (took, 0) << "the other instance never moved; the screen is in "
                        << saveScreen (juce::String ("set-all-not-followed-") + formatName (GetParam())).getFullPathName();
    EXPECT_NEAR (deskA->getValue(), 0.6f, 1e-3f);
    editor.reset();
    runFor (20);
}

// A program chosen in the host (its program list, the program parameter an
// automation lane moves, an LV2 preset) shows in the host's own parameter
// objects, which its generic editor and automation lanes read, soon after
// the host's call.
TEST_P (Hosted, AProgramChosenInTheHostShowsInTheHostsOwnParameters)
{
    auto p = load (GetParam());
    auto fresh = load (GetParam());
    ASSERT_TRUE (p != nullptr && fresh != nullptr);
    if (GetParam() == Format::lv2 && p->getNumPrograms() <= 1)
        GTEST_SKIP() << "JUCE's LV2 host does not list presets as programs";
    p->prepareToPlay (48000.0, 512);
    juce::Random random (11);
    for (auto* param : p->getParameters())
        param->setValue (random.nextFloat());
    settle (*p);
    // A preset leaves Compare and Gain Match where they are; it sets the rest.
    const juce::StringArray leftAlone { "Compare (Dry)", "Gain Match" };
    std::map<juce::String, float> before;
    for (const auto& name : leftAlone)
        before[name] = byName (*p, name)->getValue();

    // An LV2 host lists presets in an order of its own.
    int vocal = -1;
    for (int i = 0; i < p->getNumPrograms(); ++i)
        if (p->getProgramName (i) == "Vocals: Melbourn Warm Vocal")
            vocal = i;
    ASSERT_GE (vocal, 0);
    p->setCurrentProgram (vocal);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // What the plug-in now holds, as an instance that loads its state reads it.
    // (The LV2 plug-in tells its host of changes from its audio callback, so
    // it runs a block first.)
    juce::AudioBuffer<float> buffer (channelsOf (*p), 64);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    if (GetParam() == Format::vst3)
    {
        auto xml = pluginState (*p);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getIntAttribute ("preset", -1), vocal);
    }
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    settle (*fresh);
    ASSERT_NEAR (byName (*fresh, "Desk")->getValue(), 0.2f, 1e-6f) << "Melbourn 80";
    ASSERT_NEAR (byName (*fresh, "Comp Makeup")->getValue(), 3.0f / 20.0f, 1e-6f);

    auto expected = [&] (const juce::String& name)
    { return leftAlone.contains (name) ? before[name] : byName (*fresh, name)->getValue(); };
    auto showsPreset = [&]
    {
        for (const char* name : parameterNames)
            if (std::abs (byName (*p, name)->getValue() - expected (name)) > 1e-6f)
                return false;
        return true;
    };
    const int took = runUntil (showsPreset, 2000, [&] { p->processBlock (buffer, midi); }, 1);
    EXPECT_GE (took, 0) << "the host still shows other values";
    EXPECT_LE (juce::Time::getMillisecondCounterHiRes() - start, 250.0);
    for (const char* name : parameterNames)
        EXPECT_NEAR (byName (*p, name)->getValue(), expected (name), 1e-6f) << name;
    EXPECT_EQ (p->getCurrentProgram(), vocal);

    // Audio after the change runs on the preset too: nothing the host passes
    // back in its next blocks moves the plug-in off it.
    settle (*p);
    for (const char* name : parameterNames)
        EXPECT_NEAR (byName (*p, name)->getValue(), expected (name), 1e-6f) << name << " after playing on";
}

// A preset chosen on the plug-in's own preset bar moves the program the
// host shows as current, and the host's parameters follow it.
TEST (HostedVst3, APresetChosenOnThePresetBarMovesTheHostsProgram)
{
    ASSERT_TRUE (testDisplay != nullptr && testDisplay->ok()) << (testDisplay ? testDisplay->error() : "no display");
    auto p = load (Format::vst3);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);
    p->setCurrentProgram (3);
    runFor (50);
    ASSERT_EQ (p->getCurrentProgram(), 3);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_GE (runUntil ([] { return distinctColours (0, 0, 1472, 790) > 200; }, 3000, {}, 100), 0)
        << "nothing drawn; the screen is in " << saveScreen ("preset-bar-not-drawn").getFullPathName();

    // The bar's right arrow (the bar spans x 752..1052, y 19..57 on the faceplate).
    ASSERT_TRUE (testDisplay->click (1040, 38));
    const int took = runUntil ([&] { return p->getCurrentProgram() == 4; }, 2000);
    EXPECT_GE (took, 0) << "the host's program stayed at " << p->getCurrentProgram();
    EXPECT_LE (took, 250);

    auto xml = pluginState (*p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 4);
    // The host's view of the desk is the preset's.
    const double desk = xml->getChildByAttribute ("id", "desk")->getDoubleAttribute ("value");
    EXPECT_NEAR (byName (*p, "Desk")->getValue(), desk / 5.0, 1e-6);
    editor.reset();
    runFor (20);
}

// The plug-in's own state block inside what a host saves, as XML: for VST3
// in JUCE's XML wrapper, for LV2 the base64 literal in the Turtle text.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& p, Format format)
{
    if (format == Format::vst3)
        return pluginState (p);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto turtle = saved.toString();
    for (int from = 0; (from = turtle.indexOfChar (from, '"')) >= 0;)
    {
        const int end = turtle.indexOfChar (from + 1, '"');
        if (end < 0)
            break;
        juce::MemoryBlock block;
        if (block.fromBase64Encoding (turtle.substring (from + 1, end)) && block.getSize() > 8
            && std::memcmp (block.getData(), "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        from = end + 1;
    }
    return nullptr;
}

// The plug-in's parameter values in a state, by ID.
std::map<juce::String, double> stateValues (const juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

// A preset saved from the keyboard in one host's window of the plug-in is on
// the preset bar in another host's, and in the renderer, and brings back the
// same values in each.
TEST (HostedBoth, AUserPresetSavedFromTheKeyboardInOneHostLoadsInTheOtherAndTheRenderer)
{
    ASSERT_TRUE (testDisplay != nullptr && testDisplay->ok()) << (testDisplay ? testDisplay->error() : "no display");
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ASSERT_TRUE (juce::File::isAbsolutePath (dataHome)) << "XDG_DATA_HOME is not this run's scratch folder";
    const auto folder = juce::File (dataHome).getChildFile ("tamsel-vuvezed/presets");
    const auto file = folder.getChildFile ("Host Trip.preset");
    // The left arrow below goes to the last user preset: it must be ours.
    ASSERT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.preset"), 0) << folder.getFullPathName();
    const auto stateFile = juce::File (dataHome).getChildFile ("rendered.state");
    const juce::ScopeGuard removeBoth { [&]
                                        {
                                            file.deleteFile();
                                            stateFile.deleteFile();
                                        } };

    // Presets leave these where they are, so none of them is set here.
    const juce::StringArray leftAlone { "Compare (Dry)", "Gain Match", "Polarity Invert", "Quality", "Offline Quality",
                                        "Comp Key Input", "Gate Key Input", "Detector Listen" };
    const juce::StringArray leftAloneIds { "compare", "gain_match", "polarity", "quality", "render_quality",
                                           "comp_key", "gate_key", "key_listen" };
    // Normalised values whose plain values are round numbers in each range.
    const struct
    {
        const char* name;
        float value;
        const char* id;
        double plain;
    } settings[] = {
        { "Desk", 3.0f / 5.0f, "desk", 3.0 },              // Triton A, of six desks
        { "Drive", 0.5f, "drive", 6.0 },                   // -12..24 dB
        { "LF Gain", 0.25f, "lf_gain", -9.0 },             // -18..18 dB
        { "HMF Freq", 0.25f, "hmf_freq", 0.25 },           // a knob position
        { "Compressor In", 1.0f, "comp_on", 1.0 },
        { "Comp Threshold", 0.75f, "comp_thresh", -10.0 }, // -40..0 dB
        { "Gate Range", 0.5f, "gate_range", 30.0 },        // 0..60 dB
        { "Mix", 0.5f, "mix", 50.0 },                      // 0..100 %
        { "Output", 0.375f, "output", -6.0 },              // -24..24 dB
    };

    // 1. Saved in a VST3 host's window, by keyboard.
    auto vst3 = load (Format::vst3);
    ASSERT_NE (vst3, nullptr);
    vst3->prepareToPlay (48000.0, 512);
    for (const auto& s : settings)
    {
        ASSERT_NE (byName (*vst3, s.name), nullptr) << s.name;
        ASSERT_NE (byName (*vst3, s.name)->getDefaultValue(), s.value) << s.name << " would not move";
        byName (*vst3, s.name)->setValueNotifyingHost (s.value);
    }
    settle (*vst3);
    auto held = pluginState (*vst3);
    ASSERT_NE (held, nullptr);
    for (const auto& s : settings)
        ASSERT_EQ (stateValues (*held)[s.id], s.plain) << s.id << " did not reach the plug-in";

    {
        auto editor = openOnScreen (*vst3, Format::vst3, "user-preset-vst3-not-drawn");
        ASSERT_NE (editor, nullptr);
        const auto host = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        const auto plate = testDisplay->foreignWindowSized (host, 1472, 790);
        ASSERT_NE (plate, 0u);

        // A bare server starts with the keyboard following the pointer, and
        // JUCE then counts no window as having it. A click on the faceplate
        // (the engraving under the badge) gives a control the keyboard focus,
        // and the plug-in takes the X input focus for its window itself.
        // (Giving its window the X focus alone, as a window manager does,
        // leaves every control without it, and the keys do nothing.)
        ASSERT_TRUE (testDisplay->click (150, 50));
        runUntil ([&] { return testDisplay->inputFocus() == plate; }, 2000);
        runFor (100);

        ASSERT_TRUE (testDisplay->key (XK_s, { XK_Control_L, XK_Shift_L }));
        runFor (300); // the dialog opened, its name field focused
        ASSERT_TRUE (testDisplay->type ("Host Trip"));
        runFor (200);
        ASSERT_TRUE (testDisplay->key (XK_Return));
        const int took = runUntil ([&] { return file.existsAsFile(); }, 5000);
        ASSERT_GE (took, 0) << "no " << file.getFullPathName() << "; the X input focus is on "
                            << testDisplay->inputFocus() << " (the plug-in's window is " << plate
                            << "); the screen is in " << saveScreen ("user-preset-not-saved").getFullPathName();
        runFor (150); // see the closing note in EditorOpensAndClosesTwentyTimesWhileAudioRuns
        editor.reset();
        runFor (20);
    }
    // The only preset there, and the one the instance now says it is on.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.preset"), 1);
    held = pluginState (*vst3);
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->getStringAttribute ("userPreset").toStdString(), std::string ("Host Trip"));
    const auto vst3Values = stateValues (*held);

    // 2. Loaded from the preset bar in an LV2 host's window: from a fresh
    // instance's "no preset" the left arrow goes to the last entry, the last
    // user preset.
    auto lv2 = load (Format::lv2);
    ASSERT_NE (lv2, nullptr);
    lv2->prepareToPlay (48000.0, 512);
    settle (*lv2);
    for (const char* name : parameterNames)
        ASSERT_NE (byName (*lv2, name), nullptr) << name;
    ASSERT_EQ (byName (*lv2, "Desk")->getValue(), byName (*lv2, "Desk")->getDefaultValue());
    // LV2 knows no skew, so a range that gives its short end more of the turn
    // maps to 0..1 otherwise there: such a parameter is compared by the plain
    // value each state holds.
    juce::StringArray mappedApart;
    for (auto* param : vst3->getParameters())
        if (auto* same = byName (*lv2, param->getName (100));
            same != nullptr && same->getDefaultValue() != param->getDefaultValue())
            mappedApart.add (param->getName (100));
    {
        auto editor = openOnScreen (*lv2, Format::lv2, "user-preset-lv2-not-drawn");
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (testDisplay->click (752 + 12, 38));
        // An LV2 host hears of the plug-in's own parameter changes through its audio callback.
        juce::AudioBuffer<float> buffer (channelsOf (*lv2), 64);
        juce::MidiBuffer midi;
        auto sameAsSaved = [&]
        {
            for (const char* name : parameterNames)
                if (! leftAlone.contains (name) && ! mappedApart.contains (name)
                    && byName (*lv2, name)->getValue() != byName (*vst3, name)->getValue())
                    return false;
            return true;
        };
        const int took = runUntil (sameAsSaved, 5000,
                                   [&]
                                   {
                                       buffer.clear();
                                       lv2->processBlock (buffer, midi);
                                   });
        EXPECT_GE (took, 0) << "the LV2 host never showed the preset's values; the screen is in "
                            << saveScreen ("user-preset-not-loaded").getFullPathName();
        runFor (150);
        editor.reset();
        runFor (20);
    }
    settle (*lv2);
    for (auto* param : vst3->getParameters())
    {
        const auto name = param->getName (100);
        auto* same = byName (*lv2, name);
        if (! leftAlone.contains (name) && ! mappedApart.contains (name) && same != nullptr) // not the hosts' own program or bypass
            EXPECT_EQ (same->getValue(), param->getValue()) << name;
    }
    for (const auto& s : settings)
        EXPECT_EQ (byName (*lv2, s.name)->getValue(), s.value) << s.name;
    const auto lv2State = pluginStateOf (*lv2, Format::lv2);
    ASSERT_NE (lv2State, nullptr);
    const auto savedValues = stateValues (*held), loadedValues = stateValues (*lv2State);
    for (const auto& [id, plain] : savedValues)
        if (! leftAloneIds.contains (id))
            EXPECT_EQ (loadedValues.count (id) ? loadedValues.at (id) : -1.0e9, plain) << id;
    EXPECT_EQ (lv2State->getStringAttribute ("userPreset").toStdString(), std::string ("Host Trip"));

    // 3. The renderer finds it by name, in the folder it is pointed at.
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { "env", "XDG_DATA_HOME=" + dataHome, VUVEZED_RENDERER, "--preset",
                                                   "Host Trip", "--save-state", stateFile.getFullPathName() },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto said = render.readAllProcessOutput();
    ASSERT_TRUE (render.waitForProcessToFinish (60000));
    ASSERT_EQ (render.getExitCode(), 0u) << said;
    juce::MemoryBlock block;
    ASSERT_TRUE (stateFile.loadFileAsData (block));
    const auto rendered = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (rendered, nullptr);
    EXPECT_EQ (rendered->getStringAttribute ("userPreset").toStdString(), std::string ("Host Trip"));
    const auto renderedValues = stateValues (*rendered);
    ASSERT_EQ (renderedValues.size(), vst3Values.size());
    for (const auto& [id, value] : vst3Values)
        if (! leftAloneIds.contains (id))
        {
            ASSERT_EQ (renderedValues.count (id), 1u) << id;
            EXPECT_EQ (renderedValues.at (id), value) << id;
        }
    for (const auto& s : settings)
        EXPECT_EQ (renderedValues.at (s.id), s.plain) << s.id;
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosted, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
