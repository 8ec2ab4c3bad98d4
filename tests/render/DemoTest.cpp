// The demo script as `make demo` runs it, with whatever the user keeps in the
// preset folder: it renders the factory presets, each once, and draws the six desks.

#include "RenderFixture.h"
#include "UserPresets.h"

namespace
{
// The file name the demo gives a factory preset's render: "07-vocals-solid-vocal-polish.wav".
juce::String demoName (int index, const presets::Preset& p)
{
    juce::String slug;
    for (auto c : (p.category + ": " + p.name).toLowerCase())
        slug += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? c : juce::juce_wchar ('-');
    while (slug.contains ("--"))
        slug = slug.replace ("--", "-");
    return juce::String (index).paddedLeft ('0', 2) + "-" + slug.trimCharactersAtEnd ("-") + ".wav";
}
} // namespace

TEST_F (Renderer, TheDemoRendersTheFactoryPresetsWhateverTheUserKeeps)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> files; // preset folder: name, text
    } cases[] = {
        { "no user presets", {} },
        { "a user preset and an unreadable one",
          { { "Lead Vox.preset", "tamsel-vuvezed-preset = 1\ndrive = 3\n" }, { "Broken.preset", "not a preset\n" } } },
        { "user presets named like factory ones, with spaces, and stray files",
          { { "7.preset", "tamsel-vuvezed-preset = 1\ndrive = 3\n" }, { "12.preset", "not a preset\n" },
            { "Solid Vocal Polish.preset", "tamsel-vuvezed-preset = 1\ndrive = 3\n" },
            { "a   b    c.preset", "tamsel-vuvezed-preset = 1\ndrive = 3\n" }, { "Odd.PRESET", "tamsel-vuvezed-preset = 1\n" } } },
    };
    const auto factory = presets::factoryPresets();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetFolder().deleteRecursively();
        for (const auto& [name, text] : c.files)
        {
            ASSERT_TRUE (presetFolder().createDirectory().wasOk());
            ASSERT_TRUE (presetFolder().getChildFile (name).replaceWithText (text));
        }
        const auto out = dir.getChildFile ("demo");
        out.deleteRecursively();

        juce::ChildProcess demo;
        ASSERT_TRUE (demo.start (juce::StringArray { "bash", VUVEZED_DEMO_SCRIPT, VUVEZED_RENDER_PATH, VUVEZED_DEMO_MIX_PATH,
                                                     out.getFullPathName() }));
        const auto said = demo.readAllProcessOutput();
        ASSERT_TRUE (demo.waitForProcessToFinish (600000));
        ASSERT_EQ (demo.getExitCode(), 0u) << said;
        EXPECT_TRUE (said.contains ("through the 24 factory presets")) << said;

        juce::StringArray expected, written;
        for (size_t i = 0; i < factory.size(); ++i)
            expected.add (demoName ((int) i, factory[i]));
        for (const char* desk : { "solid-4e", "melbourn-80", "autopro-550", "triton-a", "nashville-32", "sol-69" })
            expected.addArray ({ juce::String ("curve-") + desk + ".png", juce::String ("editor-") + desk + ".png" });
        for (const auto& f : out.getChildFile ("out").findChildFiles (juce::File::findFiles, false))
            written.add (f.getFileName());
        expected.sort (false);
        written.sort (false);
        EXPECT_EQ (written.joinIntoString ("\n"), expected.joinIntoString ("\n"));

        // A render is the whole phrase, and not silence.
        const auto render = readAudio (out.getChildFile ("out").getChildFile (demoName (7, factory[7])));
        EXPECT_EQ (render.samples.getNumChannels(), 2);
        EXPECT_GT (render.samples.getNumSamples(), 48000 * 4);
        EXPECT_GT (render.samples.getMagnitude (0, render.samples.getNumSamples()), 0.1f);
    }
}
