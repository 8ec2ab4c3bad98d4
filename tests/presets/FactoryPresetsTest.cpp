/*
 * Pins down the factory preset list itself: its length, its order by category, the ids and ranges
 * of its settings, and the layout of the six desk presets. Only the range test needs a processor,
 * to look up the real parameters.
 */
#include "ConsoleProcessor.h"
#include "Preset.h"

#include <gtest/gtest.h>

TEST (FactoryPresets, TwentyFourInCategoryOrder)
{
    const auto list = presets::factoryPresets();
    // Stops the test here if the length is wrong, as the indexing below reaches list[23].
    ASSERT_EQ (list.size(), 24u);
    EXPECT_TRUE (list[0].values.empty());
    EXPECT_EQ (list[0].name, "Default (Solid 4E, clean)");
    EXPECT_EQ (list[23].category + ": " + list[23].name, "Synth: Solid Synth Bite");

    const struct
    {
        const char* category;
        int count;
    } groups[] = { { "Start", 1 }, { "Every Track", 6 }, { "Vocals", 4 }, { "Drums", 5 },
                   { "Bass", 3 },  { "Guitar", 3 },      { "Keys", 1 },   { "Synth", 1 } };
    // The index runs on across the groups: Start is 0, Every Track 1 to 6, Vocals 7 to 10, and so
    // on to Synth at 23.
    size_t index = 0;
    for (const auto& g : groups)
        for (int i = 0; i < g.count; ++i, ++index)
            EXPECT_EQ (list[index].category, g.category) << index;
}

TEST (FactoryPresets, EverySettingNamesARealParameterWithinItsRange)
{
    ConsoleProcessor processor;
    for (const auto& preset : presets::factoryPresets())
        for (const auto& v : preset.values)
        {
            auto* p = processor.apvts.getParameter (v.id);
            ASSERT_NE (p, nullptr) << preset.name << ": " << v.id;
            const auto& range = p->getNormalisableRange();
            EXPECT_GE (v.value, range.start) << preset.name << ": " << v.id;
            EXPECT_LE (v.value, range.end) << preset.name << ": " << v.id;
        }
}

TEST (FactoryPresets, DeskPresetsFollowDeskOrder)
{
    const auto list = presets::factoryPresets();
    const char* names[] = { "Solid 4E", "Melbourn 80", "AutoPro 550", "Triton A", "Nashville 32", "Sol 69" };
    for (int d = 0; d < 6; ++d)
    {
        // The default preset takes position 0, so desk d sits at d + 1: "Sol 69 Desk" is preset 6
        // with desk value 5.
        const auto& p = list[(size_t) d + 1];
        EXPECT_EQ (p.name, juce::String (names[d]) + " Desk");
        ASSERT_EQ (p.values.size(), 2u);
        EXPECT_EQ (p.values[0].id, "desk");
        EXPECT_EQ (p.values[0].value, (float) d);
        EXPECT_EQ (p.values[1].id, "drive");
    }
}
