#include "ProcessorFixture.h"
#include "SongLayout.h"
#include "../StateBlocks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Whatever a song holds, what loads saves as a song that loads to the same
// values, seed and preset, and saves again the same; what is refused changes
// nothing. Nothing a song holds is lost on the way but what is said to be.
namespace
{
std::string textOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// Every value the sound and the song depend on.
struct Held
{
    std::vector<float> values;
    int32_t seed, voicing;
    int preset, slot;
    float zoom;

    explicit Held (ConsoleProcessor& p)
        : seed (p.seed()), voicing (p.voicing()), preset (p.bank.current()), slot (p.abSlot()), zoom (p.editorZoom())
    {
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
    }
    bool operator== (const Held& o) const
    {
        return values == o.values && seed == o.seed && voicing == o.voicing && preset == o.preset && slot == o.slot
               && zoom == o.zoom;
    }
};

std::string futureParameters (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<PARAM id=\"later_" + std::to_string (i) + "\" value=\"" + std::to_string (i) + ".25\"/>";
    return text;
}

std::string song (const std::string& inside, const std::string& rootAttributes = "seed=\"4242\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAMSELConsoleState " + rootAttributes
           + "><PARAM id=\"desk\" value=\"3\"/><PARAM id=\"drive\" value=\"6\"/>" + inside + "</TAMSELConsoleState>";
}

float plain (ConsoleProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

float defaultOf (ConsoleProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    return param->convertFrom0to1 (param->getDefaultValue());
}
} // namespace

TEST (StateRoundTrip, WhatLoadsSavesAsWhatLoadsTheSame)
{
    const std::string ab = "<AB slot=\"B\"><SLOT preset=\"2\"><PARAM id=\"drive\" value=\"-4\"/></SLOT></AB>";
    const struct
    {
        const char* what;
        std::string text;
        bool loads;
        std::vector<std::string> damaged; // what the load names, in any order
        int foreignKept, foreignDropped;
    } cases[] = {
        { "a plain song", song (""), true, {}, 0, 0 },
        { "parameters of a later version", song (futureParameters (40)), true, {}, 40, 0 },
        { "as many as are kept", song (futureParameters (SongLayout::maxForeign)), true, {}, SongLayout::maxForeign, 0 },
        { "one more than are kept", song (futureParameters (SongLayout::maxForeign + 1)), true, {}, SongLayout::maxForeign, 1 },
        { "two thousand, and an A/B slot", song (futureParameters (2000) + ab), true, {}, SongLayout::maxForeign, 2000 - SongLayout::maxForeign },
        { "one of them without a number", song ("<PARAM id=\"later\" value=\"soon\"/>"), true, {}, 0, 1 },
        { "a damaged element name", song ("<PARAX id=\"mix\" value=\"40\"/><PARAM.x id=\"output\" value=\"3\"/>"), true, {}, 0, 0 },
        { "a parameter element in lower case", song ("<param id=\"mix\" value=\"40\"/>"), true, {}, 0, 0 },
        { "a later version's parameter in the other slot",
          song ("<AB slot=\"A\"><SLOT><PARAM id=\"later\" value=\"1\"/></SLOT></AB>"), true, {}, 0, 1 },
        { "a value with spaces around it", song ("<PARAM id=\"mix\" value=\" 40 \"/>"), true, {}, 0, 0 },
        { "a damaged root name", "<TAMSELConsoleStat seed=\"5\"><PARAM id=\"drive\" value=\"6\"/></TAMSELConsoleStat>", false, {}, 0, 0 },
        { "an empty value", song ("<PARAM id=\"mix\" value=\"\"/>"), true, { "mix" }, 0, 0 },
        { "a huge value", song ("<PARAM id=\"output\" value=\"1e30\"/>"), true, { "output" }, 0, 0 },
        { "a value far outside its range", song ("<PARAM id=\"comp_thresh\" value=\"-300\"/>"), true, { "comp_thresh" }, 0, 0 },
        { "an exponent too long for the framework's reader", song ("<PARAM id=\"mix\" value=\"0.400005e9000604645\"/>"), true, { "mix" }, 0, 0 },
        { "words", song ("<PARAM id=\"mix\" value=\"abc\"/><PARAM id=\"noise\" value=\"on\"/>"), true, { "mix", "noise" }, 0, 0 },
        { "hexadecimal and not a number", song ("<PARAM id=\"mix\" value=\"0x10\"/><PARAM id=\"output\" value=\"nan\"/>"), true, { "mix", "output" }, 0, 0 },
        { "a value too small for a double", song ("<PARAM id=\"output\" value=\"1e-400\"/>"), true, { "output" }, 0, 0 },
        { "a seed of letters", song ("", "seed=\"abc\""), true, { "seed" }, 0, 0 },
        { "a seed of zero", song ("", "seed=\"0\""), true, { "seed" }, 0, 0 },
        { "a negative seed", song ("", "seed=\"-5\""), true, { "seed" }, 0, 0 },
        { "a seed too long for any number", song ("", "seed=\"99999999999999999999999\""), true, { "seed" }, 0, 0 },
        { "a seed past those drawn", song ("", "seed=\"2147483647\""), true, { "seed" }, 0, 0 },
        { "a damaged preset, voicing and zoom", song ("", "seed=\"7\" preset=\"1e99\" voicing=\"x\" zoom=\"1e999\""), true, { "zoom", "voicing", "preset" }, 0, 0 },
        { "a damaged value in the other slot", song ("<AB slot=\"A\"><SLOT><PARAM id=\"drive\" value=\"1e30\"/></SLOT></AB>"), true, { "the other A/B slot's drive" }, 0, 0 },
        { "an attribute named twice", song ("<PARAM id=\"mix\" value=\"40\" value=\"1e30\"/>"), true, {}, 0, 0 },
        { "a parameter named twice", song ("<PARAM id=\"mix\" value=\"40\"/><PARAM id=\"mix\" value=\"abc\"/>"), true, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ConsoleProcessor first;
        const Held before (first);
        const auto block = stateBlocks::around (c.text);
        const auto found = first.loadState (block.getData(), (int) block.getSize());
        ASSERT_EQ (found.loaded(), c.loads) << found.refused;
        if (! c.loads)
        {
            EXPECT_TRUE (Held (first) == before) << "a song refused changes nothing";
            EXPECT_TRUE (found.refused.isNotEmpty());
            continue;
        }
        ASSERT_EQ (found.damaged.size(), (int) c.damaged.size()) << found.damaged.joinIntoString ("; ");
        for (const auto& name : c.damaged)
            EXPECT_TRUE (std::any_of (found.damaged.begin(), found.damaged.end(),
                                      [&] (const juce::String& d) { return d.startsWith (name + " ("); }))
                << name << " in " << found.damaged.joinIntoString ("; ");
        EXPECT_EQ (found.foreignDropped, c.foreignDropped);
        EXPECT_EQ (plain (first, "desk"), 3.0f) << "the rest of the song loads";

        const auto once = saved (first);
        ConsoleProcessor second;
        const auto again = second.loadState (once.getData(), (int) once.getSize());
        ASSERT_TRUE (again.loaded()) << again.refused;
        EXPECT_TRUE (again.damaged.isEmpty()) << again.damaged.joinIntoString ("; ");
        EXPECT_EQ (again.foreignDropped, 0);
        EXPECT_TRUE (Held (second) == Held (first));
        EXPECT_TRUE (saved (second) == once) << "saved once more, nothing moves";

        // The later version's parameters come back as they were given.
        const auto text = textOf (once);
        for (int i = 0; i < 2000; ++i)
        {
            const std::string element = "<PARAM id=\"later_" + std::to_string (i) + "\" value=\"" + std::to_string (i) + ".25\"/>";
            EXPECT_EQ (text.find (element) != std::string::npos, i < c.foreignKept) << i;
            if ((text.find (element) != std::string::npos) != (i < c.foreignKept))
                break;
        }
    }
}

// Element names are read as the root's is, in any case: a hand-edited song
// spelling them otherwise keeps its settings.
TEST (StateRoundTrip, ParameterElementsAreReadInAnyCase)
{
    ConsoleProcessor p;
    const auto block = stateBlocks::around ("<tamselconsolestate seed=\"9\"><param id=\"desk\" value=\"3\"/>"
                                            "<Param id=\"drive\" value=\"9\"/></tamselconsolestate>");
    ASSERT_TRUE (p.loadState (block.getData(), (int) block.getSize()).loaded());
    EXPECT_EQ (plain (p, "desk"), 3.0f);
    EXPECT_EQ (plain (p, "drive"), 9.0f);
}

// A block whose length counts the zero that ends its text (as some hand-made
// or foreign writers count it) reads as the same block without it.
TEST (StateRoundTrip, ALengthThatCountsTheEndingZeroReadsTheSame)
{
    const std::string text = song ("<PARAM id=\"mix\" value=\"40\"/>");
    auto block = stateBlocks::around (text);
    const uint32_t counted = juce::ByteOrder::swapIfBigEndian ((uint32_t) text.size() + 1);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &counted, 4);
    ConsoleProcessor p;
    const auto found = p.loadState (block.getData(), (int) block.getSize());
    ASSERT_TRUE (found.loaded()) << found.refused;
    EXPECT_EQ (plain (p, "mix"), 40.0f);
}

// What a damaged value becomes: the parameter's default, and the song's seed
// only when it is one an instance could draw.
TEST (StateRoundTrip, ADamagedValuePlaysTheDefaultAndADamagedSeedLeavesTheInstancesOwn)
{
    ConsoleProcessor p;
    p.setSeed (31337);
    setParam (p, "mix", 20.0f);
    setParam (p, "output", -7.0f);
    const auto block = stateBlocks::around (song ("<PARAM id=\"mix\" value=\"\"/><PARAM id=\"output\" value=\"1e30\"/>",
                                                  "seed=\"abc\""));
    p.loadState (block.getData(), (int) block.getSize());
    EXPECT_EQ (plain (p, "mix"), defaultOf (p, "mix"));
    EXPECT_EQ (plain (p, "output"), defaultOf (p, "output"));
    EXPECT_EQ (plain (p, "drive"), 6.0f);
    EXPECT_EQ (p.seed(), 31337);

    // A value a rounding error past the end of its range is the end.
    const auto edge = stateBlocks::around (song ("<PARAM id=\"mix\" value=\"100.00001\"/>", "seed=\"77\""));
    const auto found = p.loadState (edge.getData(), (int) edge.getSize());
    EXPECT_TRUE (found.damaged.isEmpty());
    EXPECT_EQ (plain (p, "mix"), 100.0f);
    EXPECT_EQ (p.seed(), 77);
}

// The state fuzzer's seeds, among them songs it found that once loaded and
// then saved as something refused or loading otherwise (damaged names, an
// exponent too long for the framework's number reader): each is refused and
// changes nothing, or saves as what loads the same and saves again the same.
TEST (StateRoundTrip, EveryFuzzSeedIsRefusedOrSavesAsItLoads)
{
    const auto seeds = juce::File (VUVEZED_FUZZ_SEEDS).findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_FALSE (seeds.isEmpty());
    int loaded = 0;
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.getFileName());
        juce::MemoryBlock block;
        ASSERT_TRUE (seed.loadFileAsData (block));
        ConsoleProcessor first;
        const Held before (first);
        if (! first.loadState (block.getData(), (int) block.getSize()).loaded())
        {
            EXPECT_TRUE (Held (first) == before);
            continue;
        }
        ++loaded;
        const auto once = saved (first);
        ConsoleProcessor second;
        ASSERT_TRUE (second.loadState (once.getData(), (int) once.getSize()).loaded());
        EXPECT_TRUE (Held (second) == Held (first));
        EXPECT_TRUE (saved (second) == once);
    }
    EXPECT_GE (loaded, 2) << "the fuzzer's own finds load";
}
