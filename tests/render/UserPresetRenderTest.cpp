#include "ConsoleProcessor.h"
#include "PresetFile.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <sys/stat.h>

// User presets from the command line: saved from the settings a run ends
// with, chosen by name where no factory preset has it, listed with the
// factory ones. The fixture points XDG_DATA_HOME at the test's own folder.

namespace
{
juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}

// The values a preset file holds, by ID; empty when it cannot be read.
std::map<juce::String, float> valuesIn (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    std::map<juce::String, float> values;
    for (const auto& v : presets::readPresetFile (bytes.getData(), bytes.getSize()).values)
        values[v.id] = v.value;
    return values;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// A processor brought to what a saved state holds.
std::unique_ptr<ConsoleProcessor> restored (const juce::File& state)
{
    auto processor = std::make_unique<ConsoleProcessor>();
    const auto block = bytesOf (state);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    return processor;
}

float valueOf (ConsoleProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Whether this process can still make a file in `folder` (root can, whatever its mode says).
bool canWriteIn (const juce::File& folder)
{
    const auto probe = folder.getChildFile ("probe");
    const bool made = probe.create().wasOk() && probe.existsAsFile();
    probe.deleteFile();
    return made;
}

// Gives a folder its mode back when the test ends, so that its files can be cleaned up.
struct ModeBack
{
    juce::File folder;
    ~ModeBack() { ::chmod (folder.getFullPathName().toRawUTF8(), 0755); }
};
} // namespace

// Settings saved as a preset sound exactly as the same settings typed out:
// every value reads back to the bit, the desk included.
TEST_F (Renderer, ASavedPresetRendersBitForBitAsItsSettings)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 6000);
    const juce::StringArray settings { "--desk",        "Triton A",        "drive=9.5",     "lf_gain=-4.5", "hmf_freq=3 kHz",
                                       "comp_on=on",    "comp_thresh=-22", "comp_ratio=4:1", "mix=80",      "crosstalk=12" };

    auto run = runRenderer (juce::StringArray { "--save-preset", "Bright Bus" } + settings);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto saved = presetFolder().getChildFile ("Bright Bus.preset");
    EXPECT_EQ (run.output.trimEnd(), "saved user preset 'Bright Bus' in " + saved.getFullPathName());

    // What was typed is what the file holds (Triton A is desk 3 in --list-desks).
    const auto values = valuesIn (saved);
    ASSERT_FALSE (values.empty()) << saved.loadFileAsString();
    const std::pair<const char*, float> given[] = { { "desk", 3.0f },     { "drive", 9.5f }, { "lf_gain", -4.5f },
                                                    { "comp_on", 1.0f },  { "comp_thresh", -22.0f },
                                                    { "mix", 80.0f },     { "crosstalk", 12.0f } };
    for (const auto& [id, value] : given)
    {
        ASSERT_TRUE (values.count (id)) << id;
        EXPECT_EQ (values.at (id), value) << id;
    }

    const juce::StringArray common { path ("in.wav"), "--seed", "4242", "--bits", "32f" };
    run = runRenderer (common + juce::StringArray { "-o", path ("preset.wav"), "--preset", "bright bus" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("vuvezed-render:")) << "no warning: " << run.output;
    run = runRenderer (common + juce::StringArray { "-o", path ("typed.wav") } + settings);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    run = runRenderer (common + juce::StringArray { "-o", path ("plain.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto viaPreset = bytesOf (file ("preset.wav")), typed = bytesOf (file ("typed.wav"));
    ASSERT_GT (viaPreset.getSize(), 6000u * 2 * 4);
    EXPECT_TRUE (viaPreset == typed) << "the preset renders as its settings do";
    EXPECT_FALSE (viaPreset == bytesOf (file ("plain.wav"))) << "and the settings change the sound";
}

// A name that a factory preset has (or an index) keeps choosing it, as it
// did before user presets existed, and a warning says a user preset is
// passed over; a name only a user preset has chooses that one, quietly.
TEST_F (Renderer, AFactoryPresetWinsOverAUserPresetOfItsName)
{
    const auto factory = presets::factoryPresets();
    ASSERT_EQ (factory.size(), 24u);
    const auto& last = factory[23];
    for (const auto& v : last.values)
        ASSERT_NE (v.id, "mix") << "the user presets below differ from it in the mix";
    const auto saved = runRenderer ({ "--save-preset", "Only Mine", "drive=20", "mix=37" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    // The renderer refuses to save these names; the editor, or a copy from elsewhere, can still make them.
    for (const auto& name : { last.name, juce::String ("23") })
        ASSERT_TRUE (presetFolder().getChildFile ("Only Mine.preset").copyFileTo (presetFolder().getChildFile (name + ".preset")));

    const struct
    {
        juce::String preset;
        const char* warning; // empty when there must be none
        bool factoryUsed;
    } cases[] = {
        { last.name, "a user preset is also named 'Solid Synth Bite'; the factory preset is used", true },
        { last.name.toUpperCase(), "a user preset is also named 'Solid Synth Bite'; the factory preset is used", true },
        { last.category + ": " + last.name, "", true },
        { "23", "a user preset is also named '23'; the factory preset is used", true },
        { "only mine", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto run = runRenderer ({ "--preset", c.preset, "--save-state", path ("s.state") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto warnings = juce::StringArray::fromLines (run.output).joinIntoString ("|");
        if (juce::String (c.warning).isEmpty())
            EXPECT_FALSE (run.output.contains ("vuvezed-render:")) << run.output;
        else
            EXPECT_EQ (run.output.trimEnd(), "vuvezed-render: " + juce::String (c.warning)) << "one line: " << warnings;

        const auto p = restored (file ("s.state"));
        if (c.factoryUsed)
        {
            EXPECT_EQ (p->bank.current(), 23);
            EXPECT_TRUE (p->bank.currentUser().isEmpty());
            for (const auto& v : last.values)
                EXPECT_EQ (p->apvts.getRawParameterValue (v.id)->load(), v.value) << v.id;
            EXPECT_NE (valueOf (*p, "mix"), 37.0f);
        }
        else
        {
            EXPECT_EQ (p->bank.current(), -1);
            EXPECT_EQ (p->bank.currentUser(), "Only Mine");
            EXPECT_EQ (valueOf (*p, "drive"), 20.0f);
            EXPECT_EQ (valueOf (*p, "mix"), 37.0f);
        }
        file ("s.state").deleteFile();
    }
}

// The listing shows the user presets after the factory ones, under the
// folder they are in, and why one cannot be used; choosing that one fails
// with the file and the reason, and names differing only in case are not guessed between.
TEST_F (Renderer, UserPresetsAreListedAndAnUnreadableOneIsNamed)
{
    auto run = runRenderer ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 25) << run.output;
    EXPECT_EQ (lines[24], "vuvezed-render: user presets are kept in " + presetFolder().getFullPathName()
                              + " (none yet: --save-preset NAME saves one)");

    for (const char* name : { "beta", "Alpha" })
        ASSERT_EQ (runRenderer ({ "--save-preset", name, "drive=3" }).exitCode, 0);
    ASSERT_TRUE (presetFolder().getChildFile ("Broken.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 99\n"));
    ASSERT_TRUE (presetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset"));

    run = runRenderer ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 28) << run.output;
    const auto first = presets::factoryPresets().front();
    EXPECT_EQ (lines[0], " 0  " + first.category + ": " + first.name) << "the factory presets first";
    // Sorted ignoring case; Drive stops at 24 (see --list-params).
    EXPECT_EQ (lines[24], "user        Alpha");
    EXPECT_EQ (lines[25], "user        beta");
    EXPECT_EQ (lines[26], "unreadable  Broken: line 2: drive = 99 is outside -12 .. 24");
    EXPECT_EQ (lines[27], "vuvezed-render: user presets are kept in " + presetFolder().getFullPathName());

    // A name that differs only in case is refused (one file on other systems);
    // such a pair can still arrive, copied from elsewhere.
    const auto clash = runRenderer ({ "--save-preset", "BETA", "drive=4" });
    EXPECT_EQ (clash.exitCode, 2);
    EXPECT_TRUE (clash.output.contains ("a user preset named 'beta' exists, which differs from 'BETA' only in case"))
        << clash.output;
    EXPECT_FALSE (presetFolder().getChildFile ("BETA.preset").exists());
    ASSERT_TRUE (presetFolder().getChildFile ("BETA.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 4\n"));
    const struct
    {
        const char* preset;
        int exitCode;
        juce::String says;
    } cases[] = {
        { "broken", 1, "cannot read user preset 'Broken' from '" + presetFolder().getChildFile ("Broken.preset").getFullPathName()
                           + "': line 2: drive = 99 is outside -12 .. 24" },
        { "Beta", 2, "several user presets in '" + presetFolder().getFullPathName() + "' are named 'Beta', differing only in case" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        run = runRenderer ({ "--preset", c.preset, "--save-state", path ("s.state") });
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.startsWith ("vuvezed-render: " + c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (file ("s.state").exists());
    }
    // Spelt exactly, each of the two is found.
    run = runRenderer ({ "--preset", "BETA", "--save-state", path ("s.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (valueOf (*restored (file ("s.state")), "drive"), 4.0f);
}

// --save-preset never replaces a preset; --replace-preset does, and only the
// file of that name. A refused run writes nothing at all.
TEST_F (Renderer, AnExistingPresetIsReplacedOnlyWhenAskedTo)
{
    const auto keeper = presetFolder().getChildFile ("My Keeper.preset");
    auto run = runRenderer ({ "--save-preset", "My Keeper", "drive=3" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto before = bytesOf (keeper);
    ASSERT_EQ (valuesIn (keeper)["drive"], 3.0f);

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    } refused[] = {
        { { "--save-preset", "My Keeper", "drive=9", "--save-state", path ("s.state") }, 2,
          "a user preset named 'My Keeper' exists; give --replace-preset 'My Keeper' to replace it" },
        { { "--save-preset", "My Keeper", "--replace-preset", "Other", "--save-state", path ("s.state") }, 2,
          "--save-preset 'My Keeper' and --replace-preset 'Other' name different presets" },
        { { "--replace-preset", "My Keeper", "--save-state", presetFolder().getChildFile ("My Keeper.preset").getFullPathName() }, 2,
          "would be written twice" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_TRUE (bytesOf (keeper) == before) << "the preset is as it was";
        EXPECT_FALSE (file ("s.state").exists());
        EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    }

    run = runRenderer ({ "--replace-preset", "My Keeper", "drive=9", "--save-state", path ("s.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.trimEnd(), "saved user preset 'My Keeper' in " + keeper.getFullPathName());
    EXPECT_EQ (valuesIn (keeper)["drive"], 9.0f);
    EXPECT_EQ (restored (file ("s.state"))->bank.currentUser(), "My Keeper") << "the saved preset is the current one";

    // Replacing a preset that is not there yet makes it; the same name given both ways is one preset.
    run = runRenderer ({ "--replace-preset", "Fresh", "--save-preset", "Fresh", "drive=-2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (valuesIn (presetFolder().getChildFile ("Fresh.preset"))["drive"], -2.0f);
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary file left";

    // A pipe named like a preset is neither replaced nor waited on.
    const auto pipe = presetFolder().getChildFile ("Pipe.preset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto isPipe = [&pipe] { struct stat st {}; return stat (pipe.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode); };
    run = runRenderer ({ "--replace-preset", "Pipe" });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains ("Pipe.preset' is a pipe (FIFO), not a file the preset written by --replace-preset can replace"))
        << run.output;
    EXPECT_TRUE (isPipe());
    run = runRenderer ({ "--preset", "Pipe", "--save-state", path ("p.state") });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("Pipe.preset': it is not a regular file")) << run.output;
    EXPECT_TRUE (isPipe());
}

// A name that cannot be a preset's file name is refused with the reason,
// before any file is written and before the folder is made.
TEST_F (Renderer, ABadPresetNameIsRefusedBeforeAnythingIsWritten)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    const struct
    {
        juce::String name;
        const char* says;
    } cases[] = {
        { "a/b", "A preset name cannot contain any of / \\ : * ? \" < > |" },
        { "what?", "A preset name cannot contain any of / \\ : * ? \" < > |" },
        { ".hidden", "A preset name cannot start with a dot." },
        { "trailing ", "A preset name cannot start or end with a space." },
        { "   ", "A preset needs a name." },
        { "tab\there", "A preset name cannot contain control characters." },
        { juce::String::repeatedString ("x", 65), "A preset name can be at most 64 characters long." },
        { juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x1f3b8), 64),
          "A preset name can take at most 248 bytes as a file name; this one takes 256" },
        { "--json", "--save-preset needs a preset name, but '--json' is an option" },
        { "drive=3", "--save-preset needs a preset name, but 'drive=3' is a setting" },
        // --preset would always find the factory preset instead.
        { "Solid Vocal Polish", "'Solid Vocal Polish' is the name of the factory preset 'Vocals: Solid Vocal Polish', "
                                "which --preset 'Solid Vocal Polish' always chooses; give the user preset another name" },
        { "solid VOCAL polish", "is the name of the factory preset 'Vocals: Solid Vocal Polish'" },
        { "7", "'7' is the index of the factory preset 'Vocals: Solid Vocal Polish', which --preset 7 always chooses" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav"), "--save-state", path ("s.state"),
                                        "--save-preset", c.name });
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_FALSE (file ("s.state").exists());
        EXPECT_FALSE (dataHome().exists()) << "no preset folder made";
    }
    const auto replacing = runRenderer ({ "--replace-preset", "Default (Solid 4E, clean)", "drive=3" });
    EXPECT_EQ (replacing.exitCode, 2) << replacing.output;
    EXPECT_TRUE (replacing.output.contains ("is the name of the factory preset 'Start: Default (Solid 4E, clean)'"))
        << replacing.output;
    EXPECT_FALSE (dataHome().exists());

    // After '=' a name that looks like an option is meant as it is.
    const auto run = runRenderer ({ "--save-preset=-3 dB", "output=-3" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (valuesIn (presetFolder().getChildFile ("-3 dB.preset"))["output"], -3.0f);
}

// A folder that cannot take the file, or cannot be made, fails the run with
// the reason and writes nothing else; the preset is not reported saved.
TEST_F (Renderer, APresetFolderThatCannotBeWrittenFailsClearly)
{
    const struct
    {
        juce::File readOnly;
        juce::String says;
    } cases[] = {
        { presetFolder(), "Cannot save the preset \"Vox\" in " + presetFolder().getFullPathName() + ": " },
        { dataHome(), "Cannot make the preset folder " + presetFolder().getFullPathName() + ": " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.readOnly.getFullPathName());
        dataHome().deleteRecursively();
        ASSERT_TRUE (c.readOnly.createDirectory().wasOk());
        ASSERT_EQ (::chmod (c.readOnly.getFullPathName().toRawUTF8(), 0555), 0);
        const ModeBack modeBack { c.readOnly };
        if (canWriteIn (c.readOnly))
            GTEST_SKIP() << "this user writes in read-only folders (root)";

        const auto run = runRenderer ({ "--save-preset", "Vox", "drive=2", "--save-state", path ("s.state") });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("vuvezed-render: " + c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (run.output.contains ("saved user preset")) << run.output;
        EXPECT_FALSE (presetFolder().getChildFile ("Vox.preset").exists());
        EXPECT_FALSE (file ("s.state").exists());
    }

    // A folder that cannot be listed is said to be so, not shown as empty.
    ASSERT_TRUE (presetFolder().createDirectory().wasOk());
    ASSERT_EQ (::chmod (presetFolder().getFullPathName().toRawUTF8(), 0), 0);
    const ModeBack modeBack { presetFolder() };
    const auto run = runRenderer ({ "--list-presets" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.trimEnd().endsWith ("vuvezed-render: user presets are kept in " + presetFolder().getFullPathName()
                                                + ", which cannot be read (Permission denied)"))
        << run.output;
}
