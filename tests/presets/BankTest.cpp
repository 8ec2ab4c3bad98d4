/*
 * Checks what loading a factory preset does to a processor, both in its parameters and as the host
 * sees it. The tests build a fresh ConsoleProcessor, load by index through its bank, and read the
 * result back from apvts as plain values or display text. The indices are positions in
 * presets::factoryPresets(), so reordering that list shifts the cases written out here.
 */
#include "../plugin/GestureCounter.h"
#include "../plugin/ProcessorFixture.h"
#include "Preset.h"

#include <map>

TEST (Bank, EveryPresetSetsItsValuesAndDefaultsTheRestButCompareAndGainMatch)
{
    const auto list = presets::factoryPresets();
    for (int i = 0; i < (int) list.size(); ++i)
    {
        SCOPED_TRACE (list[(size_t) i].name);
        ConsoleProcessor processor;
        // Move four parameters first, so the load has something to undo: output and gate_on must
        // end at the preset's value or their default, while compare and gain_match must stay at 1.
        setParam (processor, "compare", 1.0f);
        setParam (processor, "gain_match", 1.0f);
        setParam (processor, "output", 7.0f);
        setParam (processor, "gate_on", 1.0f);
        processor.bank.load (i);

        std::map<juce::String, float> listed;
        for (const auto& v : list[(size_t) i].values)
            listed[v.id] = v.value;

        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = ranged->getParameterID();
            const float plain = processor.apvts.getRawParameterValue (id)->load();
            // What the preset lists is looked at first, so the exemption for compare and
            // gain_match holds only while a preset does not list them. Listed values are compared
            // in plain units with a tolerance, defaults exactly in normalised units.
            if (listed.count (id) != 0)
                EXPECT_NEAR (plain, listed[id], 0.0006f) << id;
            else if (id == "compare" || id == "gain_match")
                EXPECT_EQ (plain, 1.0f) << id;
            else
                EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << id;
        }
        EXPECT_EQ (processor.bank.current(), i);
        EXPECT_FALSE (processor.bank.isEdited());
    }
}

TEST (Bank, PresetsShowTheValuesTheirDesksGive)
{
    const struct
    {
        int preset;
        const char* id;
        const char* text;
    } cases[] = {
        { 8, "hpf", "80 Hz" },          // "Melbourn Warm Vocal": second of 50, 80, 160, 300
        { 8, "comp_ratio", "3:1" },     // middle of 1.5, 2, 3, 4, 6
        { 8, "comp_release", "Auto" },  // 0.96, above 0.92
        { 9, "comp_ratio", "4:1" },     // "Sol 69 Rock Vocal"
        { 13, "comp_ratio", "10:1" },   // "AutoPro Drum Smash"
        { 13, "comp_makeup", "+12.0 dB" },
        { 13, "mix", "50%" },
        { 16, "hpf", "50 Hz" },         // "Melbourn Bass Weight"
        { 7, "hpf", "80 Hz" },          // "Solid Vocal Polish", about 80 Hz
        { 7, "hmf_freq", "3 kHz" },
        { 7, "hf_freq", "10 kHz" },
    };
    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        processor.bank.load (c.preset);
        processor.timerCallback(); // the texts follow the desk now in use
        EXPECT_EQ (processor.apvts.getParameter (c.id)->getCurrentValueAsText(), c.text) << c.preset << " " << c.id;
    }

    ConsoleProcessor processor;
    processor.bank.load (9);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("comp_fast")->load(), 1.0f);
}

TEST (Bank, KickPresetSwitchesAreResetByTheNextPreset)
{
    ConsoleProcessor processor;
    processor.bank.load (11); // "Solid Punchy Kick"
    EXPECT_EQ (processor.apvts.getRawParameterValue ("gate_on")->load(), 1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("lf_bell")->load(), 1.0f);
    EXPECT_EQ (processor.apvts.getParameter ("gate_range")->getCurrentValueAsText(), "25 dB");
    // Preset 1 lists only its desk and drive, so the gate and the bell can go off only by being
    // put back to their defaults.
    processor.bank.load (1);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("gate_on")->load(), 0.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("lf_bell")->load(), 0.0f);
}

TEST (Bank, EditedMeansMovedSinceTheLoad)
{
    ConsoleProcessor processor;
    EXPECT_FALSE (processor.bank.isEdited()) << "nothing loaded";
    processor.bank.load (7);
    EXPECT_FALSE (processor.bank.isEdited());

    auto* hpf = processor.apvts.getParameter ("hpf");
    const float loaded = hpf->getValue();
    // A nudge of 0.002 of the normalised range already counts as an edit. Putting the loaded value
    // back must clear it, so the edited state cannot be a flag that latches on the first move.
    hpf->setValueNotifyingHost (loaded + 0.002f);
    EXPECT_TRUE (processor.bank.isEdited());
    hpf->setValueNotifyingHost (loaded);
    EXPECT_FALSE (processor.bank.isEdited());

    setParam (processor, "compare", 1.0f);
    setParam (processor, "gain_match", 1.0f);
    EXPECT_FALSE (processor.bank.isEdited()) << "compare and gain match are not edits";
}

TEST (Bank, OutOfRangeLoadsChangeNothing)
{
    ConsoleProcessor processor;
    processor.bank.load (5);
    setParam (processor, "drive", 11.0f);
    // With 24 presets, -1 and 24 lie just outside the valid 0 to 23. Clamping them would select 0
    // or 23, and wrapping 24 would select 0; either would show in current().
    for (int index : { -1, 24, 1000 })
    {
        processor.bank.load (index);
        EXPECT_EQ (processor.bank.current(), 5);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 11.0f);
    }
}

TEST (Bank, EveryChangeALoadMakesIsAGestureTheHostSees)
{
    ConsoleProcessor processor;
    GestureCounter host (processor);
    processor.bank.load (11);
    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (host.changesOutsideGestures, 0);
    EXPECT_EQ (host.begins, host.ends);
    // At least one gesture for each listed setting; more are allowed, as other parameters may move
    // too.
    EXPECT_GE (host.begins, (int) presets::factoryPresets()[11].values.size());
}

// A load moves each parameter once, straight to where the preset puts it: no
// audio block can run on defaults half-way through, and the host records one
// automation point per parameter.
TEST (Bank, LoadingSetsEachParameterOnceToItsFinalValue)
{
    // Keeps the normalised values reported for each parameter index in order of arrival, so a
    // parameter moved twice shows two entries.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            seen[index].push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, std::vector<float>> seen;
    };

    const auto list = presets::factoryPresets();
    for (int i = 0; i < (int) list.size(); ++i)
    {
        SCOPED_TRACE (list[(size_t) i].name);
        ConsoleProcessor processor;
        // The offset of 5 wraps round the list, so with 24 presets i = 20 starts from preset 1.
        // The recorder is attached only afterwards, so this first load is not counted.
        processor.bank.load ((i + 5) % (int) list.size()); // start from another preset
        Recorder recorder;
        processor.addListener (&recorder);
        GestureCounter gestures (processor);
        processor.bank.load (i);
        processor.removeListener (&recorder);

        // Parameters the load did not report have no entry and pass. One sent to its default and
        // then to its preset value would have two entries and stop the test.
        for (const auto& [index, values] : recorder.seen)
        {
            ASSERT_EQ (values.size(), 1u) << processor.getParameters()[index]->getName (40);
            EXPECT_EQ (values.front(), processor.getParameters()[index]->getValue());
        }
        EXPECT_EQ (gestures.begins, gestures.changes);
        EXPECT_EQ (gestures.changesOutsideGestures, 0);
    }
}
