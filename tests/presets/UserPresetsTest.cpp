#include "../plugin/ProcessorFixture.h"
#include "../plugin/TestMaterial.h"
#include "FolderLock.h"
#include "PresetFile.h"
#include "ReplacingFile.h"
#include "UserPresets.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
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
    // Characters of four, three and two bytes of UTF-8: a file name's limit is in bytes.
    const auto guitar = juce::String::charToString ((juce::juce_wchar) 0x1f3b8);
    const auto euro = juce::String::charToString ((juce::juce_wchar) 0x20ac);
    const auto eAcute = juce::String::charToString ((juce::juce_wchar) 0xe9);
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
        { juce::String::repeatedString (euro, 64), true },                      // 192 bytes
        { juce::String::repeatedString (guitar, 62), true },                    // 248: ".preset" fills 255
        { juce::String::repeatedString (guitar, 61) + euro + "a", true },       // 248
        { juce::String::repeatedString (guitar, 61) + euro + eAcute, false },   // 249
        { juce::String::repeatedString (guitar, 62) + "a", false },             // 249
        { juce::String::repeatedString (guitar, 64), false },                   // 256, in 64 characters
    };
    Folder folder;
    presets::UserPresets users (folder.path());
    int saved = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (presets::presetNameProblem (c.name).isEmpty(), c.ok);
        juce::String error;
        EXPECT_EQ (users.save (c.name, "tamsel-vuvezed-preset = 1\n", error), c.ok) << error;
        EXPECT_EQ (error.isEmpty(), c.ok);
        if (! c.ok)
            continue;
        ++saved;
        const auto found = users.find (c.name, error);
        ASSERT_TRUE (found.has_value()) << error;
        EXPECT_TRUE (found->readable()) << found->problem;
    }
    // Nothing was written outside the folder, and only the good names inside it.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), saved);
    EXPECT_FALSE (folder.path().getSiblingFile ("b.preset").exists());

    const auto tooLong = presets::presetNameProblem (juce::String::repeatedString (guitar, 64));
    EXPECT_TRUE (tooLong.startsWith ("A preset name can take at most 248 bytes as a file name; this one takes 256"))
        << tooLong;
}

// A list the user browses shows every file named like a preset: those that
// no name reaches are unreadable, with the reason. A save's hidden temporary
// is none of them, and what a name reaches stays as it was.
TEST (UserPresets, FilesThatNoNameReachesAreListedAsUnreadable)
{
    Folder folder;
    const struct
    {
        juce::String file, name;
        const char* reason; // empty: readable
    } cases[] = {
        { "Vox.preset", "Vox", "" },
        { "Loud.PRESET", "Loud",
          "no preset may be named so: a preset's file name ends in \".preset\", in small letters" },
        { " Lead.preset", " Lead", "no preset may be named so: a preset name cannot start or end with a space" },
        { "a:b.preset", "a:b", "no preset may be named so: a preset name cannot contain any of" },
        { ".hidden.preset", ".hidden", "no preset may be named so: a preset name cannot start with a dot" },
        { "bell\a.preset", "bell\a", "no preset may be named so: a preset name cannot contain control characters" },
        { juce::String::repeatedString ("x", 65) + ".preset", juce::String::repeatedString ("x", 65),
          "no preset may be named so: a preset name can be at most 64 characters long" },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (folder.path().getChildFile (c.file).replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 6\n"));
    for (const char* other : { "notes.txt", "Vox.preset.bak" })
        ASSERT_TRUE (folder.path().getChildFile (other).replaceWithText ("not a preset"));
    ReplacingFile underWay (folder.path().getChildFile ("Pending.preset"));
    juce::String why;
    const auto stream = underWay.open (why);
    ASSERT_NE (stream, nullptr) << why;
    ASSERT_TRUE (underWay.temporary().existsAsFile());

    presets::UserPresets users (folder.path());
    const auto list = users.scan (presets::UserPresets::Scope::everyFile);
    EXPECT_EQ (list.size(), std::size (cases));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto it = std::find_if (list.begin(), list.end(),
                                      [&c] (const presets::UserPreset& u) { return u.file.getFileName() == c.file; });
        ASSERT_NE (it, list.end());
        EXPECT_EQ (it->name, c.name);
        EXPECT_EQ (it->readable(), *c.reason == 0);
        EXPECT_TRUE (it->problem.startsWith (c.reason)) << it->problem;
        EXPECT_EQ (it->preset.values.empty(), ! it->readable()) << "nothing is read from a file no name reaches";
    }
    EXPECT_EQ (users.scan().size(), 1u) << "the presets by name, as the renderer lists and chooses them";
    EXPECT_EQ (users.names(), juce::StringArray ("Vox"));
    juce::String problem;
    EXPECT_FALSE (users.find ("loud", problem).has_value());
}

// A file whose name is not UTF-8 text (here overlong forms, on which the
// framework's own listing ran past the end of a string) is no preset and is
// left out; the folder's presets are listed as ever.
TEST (UserPresets, AFileNameThatIsNotUtf8IsLeftOutOfTheList)
{
    Folder folder;
    ASSERT_TRUE (folder.path().getChildFile ("Vox.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 6\n"));
    std::string odd = folder.path().getFullPathName().toStdString() + "/";
    for (int i = 0; i < 40; ++i)
        odd += "\xe0\x9e\x89";
    odd += ".preset";
    const int fd = ::open (odd.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE (fd, 0) << std::strerror (errno);
    ASSERT_EQ (::write (fd, "tamsel-vuvezed-preset = 1\n", 26), 26);
    ::close (fd);

    presets::UserPresets users (folder.path());
    const auto list = users.scan (presets::UserPresets::Scope::everyFile);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "Vox");
    EXPECT_EQ (users.names(), juce::StringArray ("Vox"));
    juce::String error;
    EXPECT_TRUE (users.save ("Lead", "tamsel-vuvezed-preset = 1\n", error)) << error;
    ::unlink (odd.c_str());
}

// A pipe, a folder or a link to nothing named like a preset is listed as a
// preset that cannot be read, and its name is taken for the case rule: a
// save of "FIFO" beside "fifo.preset" would leave two names another system
// takes for one.
TEST (UserPresets, ThingsNamedLikePresetsThatAreNoFilesAreListedAndKeepTheirNames)
{
    Folder folder;
    const auto at = [&folder] (const char* name) { return folder.path().getChildFile (name).getFullPathName(); };
    ASSERT_EQ (::mkfifo (at ("fifo.preset").toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/nonexistent/x", at ("dangling.preset").toRawUTF8()), 0);
    ASSERT_TRUE (folder.path().getChildFile ("dir.preset").createDirectory());

    presets::UserPresets users (folder.path());
    const auto list = users.scan (presets::UserPresets::Scope::everyFile);
    ASSERT_EQ (list.size(), 3u);
    for (const auto& entry : list)
        EXPECT_FALSE (entry.readable()) << entry.name;
    for (const char* name : { "FIFO", "Dangling", "DIR" })
    {
        juce::String error;
        EXPECT_FALSE (users.save (name, "tamsel-vuvezed-preset = 1\n", error)) << name;
        EXPECT_TRUE (error.contains ("exists")) << error;
    }
}

// However many presets a folder holds, each is listed, found by name and
// kept from a name that differs from it only in case.
TEST (UserPresets, AFolderOfManyPresetsIsListedAndCheckedWhole)
{
    Folder folder;
    const juce::String text = "tamsel-vuvezed-preset = 1\ndrive = 2\n";
    constexpr int count = 1500;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (folder.path().getChildFile ("Take " + juce::String (i).paddedLeft ('0', 4) + ".preset")
                         .replaceWithText (text));
    // The file the folder gives last: the one a listing cut short misses.
    juce::String last;
    for (const auto& entry : juce::RangedDirectoryIterator (folder.path(), false, "*.preset"))
        last = entry.getFile().getFileNameWithoutExtension();

    presets::UserPresets users (folder.path());
    EXPECT_EQ (users.scan().size(), (size_t) count);
    EXPECT_EQ (users.names().size(), count);
    EXPECT_EQ (users.caseClash (last.toUpperCase()), last);
    juce::String error;
    EXPECT_FALSE (users.save (last.toUpperCase(), text, error, false));
    EXPECT_EQ (error, presets::UserPresets::caseClashProblem (last));
    EXPECT_FALSE (users.fileFor (last.toUpperCase()).exists());
    const auto found = users.find (last.toLowerCase(), error);
    ASSERT_TRUE (found.has_value()) << error;
    EXPECT_EQ (found->name, last);
}

// Two programs (two hosts, or a host and the Standalone) saving names that
// differ only in case at one moment, each looking first as the preset bar
// and the renderer do: one is refused as a single program's second save
// would be, and the folder never holds both.
TEST (UserPresets, TwoProgramsSavingNamesThatDifferOnlyInCaseLeaveOne)
{
    Folder folder;
    const juce::String names[] = { "Case", "case" };
    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE (round);
        const auto dir = folder.path().getChildFile (juce::String (round));
        ASSERT_TRUE (dir.createDirectory());
        int start[2];
        ASSERT_EQ (::pipe (start), 0);
        pid_t savers[2];
        for (int k = 0; k < 2; ++k)
        {
            savers[k] = ::fork();
            ASSERT_GE (savers[k], 0);
            if (savers[k] != 0)
                continue;
            // The saver: it starts when the pipe closes, with the other.
            ::close (start[1]);
            char c;
            while (::read (start[0], &c, 1) < 0 && errno == EINTR)
            {
            }
            presets::UserPresets users (dir);
            juce::String error;
            if (const auto clash = users.caseClash (names[k]); clash.isNotEmpty())
                error = presets::UserPresets::caseClashProblem (clash);
            else if (users.save (names[k], "tamsel-vuvezed-preset = 1\n", error, false))
                ::_exit (0);
            ::_exit (error == presets::UserPresets::caseClashProblem (names[1 - k]) ? 1 : 2);
        }
        ::close (start[0]);
        ::close (start[1]);
        int outcome[2];
        for (int k = 0; k < 2; ++k)
        {
            int status = 0;
            ::waitpid (savers[k], &status, 0);
            outcome[k] = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }
        EXPECT_TRUE ((outcome[0] == 0 && outcome[1] == 1) || (outcome[0] == 1 && outcome[1] == 0))
            << "saved (0), refused for the clash (1), or otherwise: " << outcome[0] << " and " << outcome[1];
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << "both names, or a temporary left";
    }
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

// A program that dies while it holds the folder (a host that crashed in the
// middle of a save) keeps no one from saving, and leaves nothing behind.
TEST (UserPresets, AProgramThatDiesHoldingTheFolderKeepsNoOneFromSaving)
{
    Folder folder;
    int held[2];
    ASSERT_EQ (::pipe (held), 0);
    const pid_t holder = ::fork();
    ASSERT_GE (holder, 0);
    if (holder == 0)
    {
        const presets::FolderLock lock (folder.path());
        if (lock.problem().isEmpty() && ::write (held[1], "x", 1) == 1)
            ::pause(); // killed here, the folder held
        ::_exit (1);
    }
    ::close (held[1]);
    char c = 0;
    ASSERT_EQ (::read (held[0], &c, 1), 1) << "the holder never held the folder";
    ::close (held[0]);
    ::kill (holder, SIGKILL);
    int status = 0;
    ::waitpid (holder, &status, 0);
    ASSERT_TRUE (WIFSIGNALED (status));

    presets::UserPresets users (folder.path());
    juce::String error;
    EXPECT_TRUE (users.save ("After", "tamsel-vuvezed-preset = 1\n", error, false)) << error;
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// The case rule holds for a save and a rename alike, checked when the file
// is made; a name already on disk stays replaceable, even one of a pair
// that arrived from elsewhere.
TEST (UserPresets, SavesAndRenamesKeepTheCaseRuleThemselves)
{
    Folder folder;
    const juce::String text = "tamsel-vuvezed-preset = 1\n";
    for (const char* name : { "Taken", "Other", "Pair", "PAIR" })
        ASSERT_TRUE (folder.path().getChildFile (juce::String (name) + ".preset").replaceWithText (text));
    presets::UserPresets users (folder.path());
    const struct
    {
        const char* what;
        std::function<bool (juce::String&)> run;
        juce::String clash; // empty: it goes through
    } cases[] = {
        { "save a new name", [&] (juce::String& e) { return users.save ("TAKEN", text, e, false); }, "Taken" },
        { "replace a new name", [&] (juce::String& e) { return users.save ("taken", text, e, true); }, "Taken" },
        { "replace the name itself", [&] (juce::String& e) { return users.save ("Taken", text, e, true); }, {} },
        { "replace one of a pair", [&] (juce::String& e) { return users.save ("PAIR", text, e, true); }, {} },
        { "rename onto another's name", [&] (juce::String& e) { return users.rename ("Other", "taken", e); }, "Taken" },
        { "rename to its own name in capitals",
          [&] (juce::String& e) { return users.rename ("Taken", "TAKEN", e); }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_EQ (c.run (error), c.clash.isEmpty()) << error;
        EXPECT_EQ (error, c.clash.isEmpty() ? juce::String() : presets::UserPresets::caseClashProblem (c.clash));
    }
    juce::StringArray left;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder.path(), false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "Other.preset", "PAIR.preset", "Pair.preset", "TAKEN.preset" }));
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
