#include "LoudnessMeasure.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"
#include "Voicing.h"

#include <cstring>
#include <functional>
#include <memory>

// A song plays with the voicing it was made with: saved with it, restored
// from it, and left alone by everything that moves the settings.
namespace
{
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
        { "voicing=\"2\"", 2 },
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

// The way the editor's entry takes a song to the current voicing: only
// asked, saved from then on, and one undo step. An old song stays as it was
// made until then, also saved again.
TEST (Voicing, ASongTakesTheCurrentVoicingOnlyWhenAskedAndCanUndoIt)
{
    const struct
    {
        const char* attribute;
        int32_t stored;
    } cases[] = {
        { "", 0 },               // saved before voicings existed
        { "voicing=\"0\"", 0 },
        { "voicing=\"1\"", 1 },
        { "voicing=\"2\"", cs::latestVoicing }, // the latest already: nothing to take
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        ConsoleProcessor processor;
        processor.editorOpened(); // steps are recorded for an open editor
        load (processor, songWithVoicing (c.attribute));
        ConsoleProcessor reopened;
        load (reopened, saved (processor));
        EXPECT_EQ (reopened.voicing(), c.stored) << "a song saved again keeps its voicing";

        processor.useLatestVoicing();
        EXPECT_EQ (processor.voicing(), cs::latestVoicing);
        EXPECT_EQ (processor.currentParams().voicing, cs::latestVoicing);
        load (reopened, saved (processor));
        EXPECT_EQ (reopened.voicing(), cs::latestVoicing) << "the song saves with the voicing taken";

        const bool moved = c.stored != cs::latestVoicing;
        EXPECT_EQ (processor.undoName(), moved ? "Voicing" : "") << "a step only when it moved";
        EXPECT_EQ (processor.undo(), moved);
        EXPECT_EQ (processor.voicing(), c.stored);
        load (reopened, saved (processor));
        EXPECT_EQ (reopened.voicing(), c.stored);
        EXPECT_EQ (processor.redo(), moved);
        EXPECT_EQ (processor.voicing(), cs::latestVoicing);
        processor.editorClosed();
    }
}

// Undoing what came after the voicing was taken leaves it: only its own step moves it.
TEST (Voicing, OtherStepsUndoneAroundItKeepTheVoicing)
{
    ConsoleProcessor processor;
    processor.editorOpened();
    processor.setVoicing (0);
    processor.choosePreset (18);
    processor.useLatestVoicing();
    processor.switchAb();
    processor.choosePreset (3);
    EXPECT_TRUE (processor.undo()); // the preset
    EXPECT_TRUE (processor.undo()); // the switch
    EXPECT_EQ (processor.voicing(), cs::latestVoicing);
    EXPECT_EQ (processor.undoName(), "Voicing");
    EXPECT_TRUE (processor.undo());
    EXPECT_EQ (processor.voicing(), 0);
    EXPECT_EQ (processor.undoName(), "Preset");
    EXPECT_TRUE (processor.undo());
    EXPECT_EQ (processor.voicing(), 0);
    processor.editorClosed();
}

// Voicing 1 plays a driven channel louder: a jump between the two while a
// tone plays would click, so taking the current voicing, and undoing it,
// fade through silence as an A/B switch does, and the tone is back within 70 ms.
TEST (Voicing, TakingTheCurrentVoicingWhilePlayingFadesThroughSilence)
{
    const int block = 64, rate = 48000;
    ConsoleProcessor p;
    p.editorOpened(); // so that the step can be undone
    p.setSeed (77);
    p.setVoicing (0);
    setParam (p, "desk", 5.0f);
    setParam (p, "drift", 0.0f);
    setParam (p, "drive", 18.0f);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> out (2, rate * 3);
    for (int i = 0; i < out.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            out.setSample (c, i, 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate));

    const struct
    {
        const char* what;
        int at;
        std::function<void()> change;
        int32_t after;
    } changes[] = {
        { "taken", rate, [&p] { p.useLatestVoicing(); }, cs::latestVoicing },
        { "undone", 2 * rate, [&p] { p.undo(); }, 0 },
    };
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += block)
    {
        for (const auto& c : changes)
            if (start == c.at)
            {
                c.change();
                EXPECT_EQ (p.voicing(), c.after) << c.what;
            }
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, block);
        p.processBlock (view, midi);
    }
    p.editorClosed();

    // The largest second difference: a step in level stands far above the driven tone's own.
    const auto roughness = [&out] (int from, int to)
    {
        double worst = 0.0;
        const float* x = out.getReadPointer (0);
        for (int i = from; i < to; ++i)
            worst = std::max (worst, (double) std::abs (x[i] - 2.0f * x[i - 1] + x[i - 2]));
        return worst;
    };
    const auto level = [&out] (int from, int length) { return out.getMagnitude (0, from, length); };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        const int settled = c.at + rate / 2;
        float quietest = 1.0f;
        for (int start = c.at; start < c.at + rate / 10; start += block)
            quietest = std::min (quietest, level (start, block));
        const float louder = std::max (level (c.at - rate / 2, rate / 2), level (settled, rate / 2));
        EXPECT_LT (quietest, 0.01f * louder) << "through silence";
        const double steady = std::max (roughness (c.at - rate / 2, c.at), roughness (c.at + rate / 4, c.at + rate));
        EXPECT_LE (roughness (c.at, c.at + rate / 4), 2.0 * steady);
        EXPECT_GT (level (c.at + rate * 70 / 1000, rate / 50), 0.6f * level (settled, rate / 2));
    }
}
