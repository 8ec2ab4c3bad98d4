#include "LoudnessMeasure.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"
#include "Voicing.h"

#include <cstring>
#include <memory>

// A song plays with the voicing it was made with: saved with it, restored
// from it, and left alone by everything that moves the settings.
namespace
{
juce::MemoryBlock saved (ConsoleProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void load (ConsoleProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock songWithVoicing (const char* attribute)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML ("<TAMSELConsoleState " + juce::String (attribute)
                               + "><PARAM id=\"drive\" value=\"12\"/></TAMSELConsoleState>");
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::AudioBuffer<float> played (ConsoleProcessor& processor)
{
    return loudness::render (processor, material::make (material::Kind::drumLoop, 48000.0, 1.0), 48000.0, 512);
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (Voicing, ASongKeepsTheVoicingItWasSavedWith)
{
    const struct
    {
        const char* attribute;
        int32_t expected;
    } cases[] = {
        { "", 0 },                               // saved before voicings existed
        { "voicing=\"0\"", 0 },
        { "voicing=\"1\"", 1 },
        { "voicing=\"9\"", cs::latestVoicing },  // a later build's: the latest this one knows
        { "voicing=\"-1\"", 0 },
        { "voicing=\"one\"", 0 },
        { "voicing=\"1e9\"", 0 },
    };
    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        processor.setVoicing (cs::latestVoicing);
        load (processor, songWithVoicing (c.attribute));
        EXPECT_EQ (processor.voicing(), c.expected) << c.attribute;
        EXPECT_EQ (processor.currentParams().voicing, c.expected) << c.attribute;

        ConsoleProcessor reopened;
        load (reopened, saved (processor));
        EXPECT_EQ (reopened.voicing(), c.expected) << c.attribute << ", saved again";
    }

    // Voicing 0 is written as songs were before voicings: not at all.
    ConsoleProcessor fresh;
    EXPECT_EQ (fresh.voicing(), cs::voicingForNewInstances);
    fresh.setVoicing (0);
    EXPECT_FALSE (saved (fresh).toString().contains ("voicing"));
}

TEST (Voicing, PresetsAbAndUndoLeaveTheVoicingAlone)
{
    ConsoleProcessor processor;
    processor.setVoicing (1);
    processor.bank.load (18);
    processor.switchAb();
    setParam (processor, "drive", 3.0f);
    processor.switchAb();
    processor.undo();
    processor.bank.load (0);
    EXPECT_EQ (processor.voicing(), 1);
}

// Voicing 1 at 0 dB of drive moves only the top octave: the level stays
// within a tenth of a dB; with drive it is louder.
TEST (Voicing, TheNextVoicingKeepsTheLevelAtZeroDriveAndPutsBackWhatDriveTakes)
{
    auto channel = [] (int32_t voicing, float drive)
    {
        auto p = std::make_unique<ConsoleProcessor>();
        p->setSeed (77);
        p->setVoicing (voicing);
        setParam (*p, "desk", 5.0f);
        setParam (*p, "drift", 0.0f);
        setParam (*p, "drive", drive);
        return p;
    };
    auto a = channel (0, 0.0f), b = channel (1, 0.0f);
    const auto first = played (*a), next = played (*b);
    EXPECT_FALSE (sameBits (first, next)) << "the top octave follows the analogue desk";
    EXPECT_NEAR (juce::Decibels::gainToDecibels (next.getRMSLevel (0, 0, next.getNumSamples())),
                 juce::Decibels::gainToDecibels (first.getRMSLevel (0, 0, first.getNumSamples())), 0.1);
    auto c = channel (0, 18.0f), d = channel (1, 18.0f);
    const auto before = played (*c), after = played (*d);
    EXPECT_GT (after.getRMSLevel (0, 0, after.getNumSamples()), 1.5f * before.getRMSLevel (0, 0, before.getNumSamples()));
}
