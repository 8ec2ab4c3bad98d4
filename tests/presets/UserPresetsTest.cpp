#include "../plugin/ProcessorFixture.h"
#include "../plugin/TestMaterial.h"
#include "PresetFile.h"
#include "UserPresets.h"

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A scratch preset folder for one test, gone afterwards.
struct Folder
{
    juce::TemporaryFile dir { "vuvezed-presets" };
    juce::File path() const { return dir.getFile(); }
    Folder() { path().createDirectory(); }
    ~Folder() { path().deleteRecursively(); }
};

// Settings a mix engineer might store: a desk, knobs between their steps, switches.
void someSettings (ConsoleProcessor& p)
{
    const std::pair<const char*, float> values[] = {
        { "desk", 3 },          { "drive", 7.3f },       { "hpf", 0.347f },     { "lf_gain", -4.4f },
        { "lmf_freq", 0.613f }, { "hmf_q", 0.271f },     { "hf_bell", 1 },      { "comp_on", 1 },
        { "comp_thresh", -21.7f }, { "comp_ratio", 0.463f }, { "gate_on", 1 }, { "gate_range", 33.3f },
        { "mix", 71.9f },       { "output", -2.2f },     { "crosstalk", 12.5f }, { "drift", 80.1f },
    };
    for (const auto& [id, v] : values)
        setParam (p, id, v);
}

std::vector<float> plainValues (ConsoleProcessor& p)
{
    std::vector<float> v;
    for (const auto& row : cs::parameterTable)
        v.push_back (p.apvts.getRawParameterValue (row.id)->load());
    return v;
}

// Two seconds of a drum loop through the processor in 256-frame blocks.
juce::AudioBuffer<float> render (ConsoleProcessor& p)
{
    auto audio = material::make (material::Kind::drumLoop, 48000.0, 2.0);
    p.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += 256)
    {
        const int n = std::min (256, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (block, midi);
    }
    return audio;
}

presets::UserPreset write (const Folder& f, const juce::String& name, const void* data, size_t size)
{
    const auto file = f.path().getChildFile (name + ".preset");
    if (size == 0)
        file.create(); // JUCE would delete the file instead of emptying it
    else
        file.replaceWithData (data, size);
    return presets::UserPresets::read (f.path().getChildFile (name + ".preset"), name);
}
} // namespace

// The acceptance path: settings saved from one instance load to the same
// bits in another and render bit for bit the same (the seed is the channel,
// not part of a preset, so both instances are given one).
TEST (UserPresets, ASavedPresetLoadsToTheSameBitsAndRendersTheSame)
{
    Folder folder;
    ConsoleProcessor saver, loader;
    saver.bank.setUserFolder (folder.path());
    loader.bank.setUserFolder (folder.path());
    someSettings (saver);
    saver.timerCallback();
    juce::String error;
    ASSERT_TRUE (saver.saveUserPreset ("My Drum Bus", error)) << error;
    EXPECT_EQ (saver.bank.currentUser(), "My Drum Bus");

    setParam (loader, "drive", -9.0f); // anything before the load
    const auto found = loader.bank.users().find ("my drum bus", error);
    ASSERT_TRUE (found.has_value() && found->readable()) << error;
    loader.chooseUserPreset (found->preset);

    EXPECT_EQ (plainValues (loader), plainValues (saver));
    EXPECT_EQ (loader.bank.currentUser(), "My Drum Bus");
    EXPECT_FALSE (loader.bank.isEdited());
    setParam (loader, "lf_gain", 3.0f);
    EXPECT_TRUE (loader.bank.isEdited()) << "a user preset shows EDITED too";
    setParam (loader, "lf_gain", -4.4f);

    saver.setSeed (4242);
    loader.setSeed (4242);
    const auto a = render (saver), b = render (loader);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()), 0);
}

TEST (UserPresets, TheFileNamesEachParameterByItsIdWithWhatTheDeskShows)
{
    ConsoleProcessor p;
    setParam (p, "desk", 1);
    setParam (p, "drive", 6);
    setParam (p, "hpf", 0.347f);
    p.timerCallback();
    const auto text = p.userPresetText();
    EXPECT_TRUE (text.contains ("\ndesk = 1 ")) << text;
    EXPECT_TRUE (text.contains ("# Melbourn 80\n")) << text;
    EXPECT_TRUE (text.contains ("\ndrive = 6 ")) << text;
    EXPECT_TRUE (text.contains ("# +6.0 dB\n")) << text;
    EXPECT_TRUE (text.contains ("# 80 Hz\n")) << "the Melbourn 80's second high-pass step";
    // Listening and routing switches are not a preset's business.
    for (const char* id : { "compare", "gain_match", "polarity", "quality", "render_quality", "comp_key" })
        EXPECT_FALSE (text.contains ("\n" + juce::String (id) + " =")) << id;
}

// Damaged and foreign files are listed with a reason, and loading one
// through the bar's list changes nothing.
TEST (UserPresets, DamagedAndForeignFilesAreUnreadableWithAReason)
{
    Folder folder;
    const std::string good = "tamsel-vuvezed-preset = 1\ndesk = 2\ndrive = 6\n";
    std::string binary (300, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = (char) ((i * 97 + 13) & 0xff);
    const std::string huge (10 * 1024 * 1024, 'x');
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        { "empty", "", "empty" },
        { "truncated value", "tamsel-vuvezed-preset = 1\ndesk = 2\nlf_gain =", "line 3: lf_gain =  is not a number" },
        { "truncated line", "tamsel-vuvezed-preset = 1\ndesk = 2\nlf_ga", "line 3: expected" },
        { "binary", binary, "not text" },
        { "unknown id", "tamsel-vuvezed-preset = 1\ndirve = 6\n", "line 2: no parameter has the ID 'dirve'" },
        { "out of range", "tamsel-vuvezed-preset = 1\nlf_gain = 30\n", "lf_gain = 30 is outside -18 .. 18" },
        { "below range", "tamsel-vuvezed-preset = 1\ndesk = -1\n", "is outside 0 .. 5" },
        { "not a whole desk", "tamsel-vuvezed-preset = 1\ndesk = 2.5\n", "is not one of 0 .. 5" },
        { "not a number", "tamsel-vuvezed-preset = 1\ndrive = nan\n", "not a number" },
        { "hexadecimal", "tamsel-vuvezed-preset = 1\ndrive = 0x10\n", "not a number" },
        { "two signs", "tamsel-vuvezed-preset = 1\ndrive = +-5\n", "not a number" },
        { "twice", "tamsel-vuvezed-preset = 1\ndrive = 1\ndrive = 2\n", "line 3: drive is given twice (first on line 2)" },
        { "newer format", "tamsel-vuvezed-preset = 2\ndrive = 1\n", "format \"2\"" },
        { "another plug-in's", "<?xml version=\"1.0\"?>\n<Preset name=\"x\"><Param id=\"drive\" value=\"6\"/></Preset>\n",
          "not a TAMSEL Vuvezed preset" },
        { "another plug-in's text", "[preset]\nname = Vocal\ngain = 3\n", "not a TAMSEL Vuvezed preset" },
        { "a song's state", std::string ("VC2!\x10\0\0\0<x/>", 12), "not text" },
        { "ten megabytes", huge, "larger than 64 KiB" },
    };

    ConsoleProcessor p;
    p.bank.setUserFolder (folder.path());
    someSettings (p);
    const auto before = plainValues (p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = write (folder, c.name, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE (read.readable());
        EXPECT_TRUE (read.problem.contains (c.reason)) << read.problem;
        EXPECT_TRUE (read.preset.values.empty());
    }
    // A good file beside them still reads; the scan lists every one, sorted.
    write (folder, "Good", good.data(), good.size());
    const auto list = p.bank.users().scan();
    ASSERT_EQ (list.size(), std::size (cases) + 1);
    int readable = 0;
    for (const auto& u : list)
        readable += u.readable();
    EXPECT_EQ (readable, 1);
    EXPECT_EQ (plainValues (p), before) << "reading files never moves a parameter";

    // Line endings from another system and a byte-order mark are fine.
    const std::string crlf = "\xef\xbb\xbf# made elsewhere\r\ntamsel-vuvezed-preset = 1\r\ndrive = +6.5  # hot\r\n";
    const auto fromElsewhere = write (folder, "crlf", crlf.data(), crlf.size());
    ASSERT_TRUE (fromElsewhere.readable()) << fromElsewhere.problem;
    ASSERT_EQ (fromElsewhere.preset.values.size(), 1u);
    EXPECT_EQ (fromElsewhere.preset.values[0].value, 6.5f);
}

// The list holds only what can be loaded by the name it shows: a file whose
// extension differs in case, or whose name no preset may have, is none.
TEST (UserPresets, TheListHoldsOnlyFilesItsNamesReach)
{
    Folder folder;
    const juce::String good = "tamsel-vuvezed-preset = 1\ndrive = 6\n";
    for (const char* name : { "Vox.preset", "Loud.PRESET", "Quiet.Preset", " Lead.preset", "a:b.preset", ".hidden.preset",
                              "notes.txt", "Vox.preset.bak" })
        ASSERT_TRUE (folder.path().getChildFile (name).replaceWithText (good));
    presets::UserPresets users (folder.path());
    const auto list = users.scan();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "Vox");
    EXPECT_TRUE (list[0].readable());
    EXPECT_EQ (users.names(), juce::StringArray ("Vox"));
    for (const auto& u : list)
        EXPECT_TRUE (users.fileFor (u.name).existsAsFile()) << u.name;
}

TEST (UserPresets, NamesThatCannotBeFileNamesAreRefused)
{
    const struct
    {
        juce::String name;
        bool ok;
    } cases[] = {
        { "My Vocal", true },       { juce::String::fromUTF8 ("Vo\xc3\xa7\xc3\xa3o 2"), true },
        { juce::String::repeatedString ("x", 64), true },
        { "", false },              { "   ", false },            { "a/b", false },      { "..", false },
        { ".hidden", false },       { "back\\slash", false },    { "what?", false },    { " lead", false },
        { "trail ", false },        { "tab\there", false },      { juce::String::repeatedString ("x", 65), false },
    };
    Folder folder;
    presets::UserPresets users (folder.path());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (presets::presetNameProblem (c.name).isEmpty(), c.ok);
        juce::String error;
        EXPECT_EQ (users.save (c.name, "tamsel-vuvezed-preset = 1\n", error), c.ok) << error;
        EXPECT_EQ (error.isEmpty(), c.ok);
    }
    // Nothing was written outside the folder, and only the good names inside it.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    EXPECT_FALSE (folder.path().getSiblingFile ("b.preset").exists());
}

// A save of a new name never replaces a preset another instance has just made.
TEST (UserPresets, ASaveThatMayNotReplaceLeavesAnExistingPresetAlone)
{
    Folder folder;
    presets::UserPresets users (folder.path());
    juce::String error;
    ASSERT_TRUE (users.save ("Taken", "tamsel-vuvezed-preset = 1\ndrive = 1\n", error, false)) << error;
    EXPECT_FALSE (users.save ("Taken", "tamsel-vuvezed-preset = 1\ndrive = 2\n", error, false));
    EXPECT_TRUE (error.contains ("exists")) << error;
    EXPECT_EQ (users.fileFor ("Taken").loadFileAsString(), "tamsel-vuvezed-preset = 1\ndrive = 1\n");
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file left";
    EXPECT_TRUE (users.save ("Taken", "tamsel-vuvezed-preset = 1\ndrive = 2\n", error, true)) << error;
    EXPECT_EQ (users.caseClash ("TAKEN"), "Taken");
    EXPECT_EQ (users.caseClash ("TAKEN", "Taken"), "") << "renaming a preset to its own name in other case";
    EXPECT_EQ (users.caseClash ("Taken"), "");
}

// Writes appear whole: two instances saving one name at once leave one of
// the two files, never a mixture, and no temporary file behind.
TEST (UserPresets, TwoSavesOfOneNameAtOnceLeaveOneWholeFile)
{
    Folder folder;
    presets::UserPresets users (folder.path().getChildFile ("made by the first save"));
    const auto textOf = [] (float drive)
    {
        std::vector<presets::Value> values;
        for (const auto& row : cs::parameterTable)
            if (row.kind == cs::ParameterKind::real)
                values.push_back ({ row.id, row.id == std::string ("drive") ? drive : row.defaultValue });
        return presets::presetFileText (values, [] (const presets::Value&) { return juce::String ("padding to make the write long"); });
    };
    const auto one = textOf (1.0f), two = textOf (2.0f);
    std::atomic<bool> go { false };
    auto saver = [&] (const juce::String& text)
    {
        while (! go.load()) {}
        for (int i = 0; i < 200; ++i)
        {
            juce::String error;
            EXPECT_TRUE (users.save ("Shared", text, error)) << error;
        }
    };
    std::thread a (saver, one), b (saver, two);
    go = true;
    for (int i = 0; i < 200; ++i)
    {
        const auto now = users.fileFor ("Shared").loadFileAsString();
        EXPECT_TRUE (now.isEmpty() || now == one || now == two) << "a mixture of two saves";
    }
    a.join();
    b.join();
    const auto last = users.fileFor ("Shared").loadFileAsString();
    EXPECT_TRUE (last == one || last == two);
    EXPECT_EQ (users.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file left";
}

TEST (UserPresets, AFolderThatCannotBeWrittenGivesAClearMessage)
{
    Folder folder;
    const auto blocker = folder.path().getChildFile ("not-a-folder");
    blocker.replaceWithText ("a file where the folder should be");
    juce::String error;
    presets::UserPresets cannotMake (blocker.getChildFile ("presets"));
    EXPECT_FALSE (cannotMake.save ("Vocal", "tamsel-vuvezed-preset = 1\n", error));
    EXPECT_TRUE (error.startsWith ("Cannot make the preset folder")) << error;
    EXPECT_TRUE (cannotMake.scan().empty());

    // A folder without write permission (root writes anyway, so only for others).
    const auto locked = folder.path().getChildFile ("locked");
    locked.createDirectory();
    ::chmod (locked.getFullPathName().toRawUTF8(), 0555);
    if (::geteuid() != 0)
    {
        presets::UserPresets readOnly (locked);
        EXPECT_FALSE (readOnly.save ("Vocal", "tamsel-vuvezed-preset = 1\n", error));
        EXPECT_TRUE (error.contains ("Permission denied")) << error;
    }
    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

TEST (UserPresets, TheFolderFollowsXdgDataHomeWhenItIsAnAbsolutePath)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ (presets::userPresetFolder().getFullPathName(), "/srv/data/tamsel-vuvezed/presets");
    ::setenv ("XDG_DATA_HOME", "relative/data", 1); // not absolute: ignored, as the standard says
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (presets::userPresetFolder(), home.getChildFile (".local/share/tamsel-vuvezed/presets"));
    ::unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (presets::userPresetFolder(), home.getChildFile (".local/share/tamsel-vuvezed/presets"));
    ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

// A song remembers the user preset it was loaded from; a name in a song is
// only ever looked for inside the preset folder.
TEST (UserPresets, ASongRemembersItsUserPresetAndNeverLooksOutsideTheFolder)
{
    Folder folder;
    ConsoleProcessor a;
    a.bank.setUserFolder (folder.path());
    someSettings (a);
    juce::String error;
    ASSERT_TRUE (a.saveUserPreset ("Keys", error)) << error;
    setParam (a, "drive", 11.0f);
    juce::MemoryBlock song;
    a.getStateInformation (song);

    ConsoleProcessor b;
    b.bank.setUserFolder (folder.path());
    b.setStateInformation (song.getData(), (int) song.getSize());
    EXPECT_EQ (b.bank.currentUser(), "Keys");
    EXPECT_EQ (b.bank.current(), -1);
    EXPECT_TRUE (b.bank.isEdited()) << "drive moved after the save";

    // A song naming a path: nothing outside the folder is read, and nothing breaks.
    auto xml = juce::AudioProcessor::getXmlFromBinary (song.getData(), (int) song.getSize());
    ASSERT_NE (xml, nullptr);
    const auto outside = folder.path().getSiblingFile ("outside.preset");
    outside.replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 6\n");
    xml->setAttribute ("userPreset", "../" + outside.getFileNameWithoutExtension());
    juce::MemoryBlock hostile;
    juce::AudioProcessor::copyXmlToBinary (*xml, hostile);
    ConsoleProcessor c;
    c.bank.setUserFolder (folder.path());
    c.setStateInformation (hostile.getData(), (int) hostile.getSize());
    EXPECT_FALSE (c.bank.isEdited()) << "its values were read from outside the folder";
    EXPECT_EQ (c.bank.currentUser(), "") << "a name no preset can have";
    outside.deleteFile();
}
