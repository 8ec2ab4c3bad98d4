// State blocks written by earlier builds (defaults, factory presets, an
// edited preset with a seed, each desk, a zoomed editor), each beside a list
// of what it holds.
// Every later build must load them into exactly those values, seed and preset.

#include "ProcessorFixture.h"

#include <cmath>
#include <map>

namespace
{
struct Held
{
    int32_t seed = 0;
    int preset = -1;
    bool edited = false; // the preset's values moved since it was loaded
    float zoom = 0.0f;   // the editor's zoom; 0 for none kept
    std::map<juce::String, double> values; // parameter ID -> plain value
};

Held readHeld (const juce::File& file)
{
    Held held;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        const auto key = line.upToFirstOccurrenceOf (" ", false, false);
        const auto value = line.fromFirstOccurrenceOf (" ", false, false);
        if (key == "seed")
            held.seed = value.getIntValue();
        else if (key == "preset")
            held.preset = value.getIntValue();
        else if (key == "edited")
            held.edited = value == "yes";
        else if (key == "zoom")
            held.zoom = value.getFloatValue();
        else if (key.isNotEmpty())
            held.values[key] = value.getDoubleValue();
    }
    return held;
}
} // namespace

TEST (SavedSongs, EveryStoredStateLoadsIntoWhatItHolds)
{
    const auto folder = juce::File (VUVEZED_STATE_FIXTURES);
    const auto blocks = folder.findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_GE (blocks.size(), 12) << folder.getFullPathName();

    for (const auto& file : blocks)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto held = readHeld (file.withFileExtension ("expected"));
        ASSERT_EQ (held.values.size(), 34u);

        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        ConsoleProcessor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (processor.seed(), held.seed);
        EXPECT_EQ (processor.bank.current(), held.preset);
        EXPECT_EQ (processor.bank.isEdited(), held.edited);
        EXPECT_EQ (processor.editorZoom(), held.zoom);
        EXPECT_EQ (processor.currentDesk.load(), (int) held.values.at ("desk"));
        for (const auto& [id, value] : held.values)
        {
            auto* raw = processor.apvts.getRawParameterValue (id);
            ASSERT_NE (raw, nullptr) << id;
            EXPECT_NEAR (raw->load(), value, 1e-6 * std::max (1.0, std::abs (value))) << id;
        }
        // A parameter added since the song was saved starts at its default.
        EXPECT_EQ (processor.apvts.getRawParameterValue ("polarity")->load(), 0.0f);
    }
}

