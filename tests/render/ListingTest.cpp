// The renderer's listings read by a program: line by line as a shell script
// reads them (first word, then the rest), column by column, and as JSON.

#include "DeskTable.h"
#include "ParameterTable.h"
#include "PresetFile.h"
#include "RenderFixture.h"

namespace
{
// Where each column after the first starts in a heading of words two or more spaces apart.
std::vector<int> columnStarts (const juce::String& heading)
{
    std::vector<int> starts;
    for (int i = 2; i < heading.length(); ++i)
        if (heading[i] != ' ' && heading[i - 1] == ' ' && heading[i - 2] == ' ')
            starts.push_back (i);
    return starts;
}

// Every column of `line` starts where the heading's does, two spaces after
// what stands before it: no cell runs into the next.
void expectColumns (const juce::String& line, const std::vector<int>& starts)
{
    for (int s : starts)
    {
        ASSERT_GT (line.length(), s) << line;
        EXPECT_TRUE (line[s] != ' ' && line[s - 1] == ' ' && line[s - 2] == ' ') << "column at " << s << ": " << line;
    }
    EXPECT_EQ (line, line.trimEnd()) << "no trailing spaces";
}

struct Word
{
    juce::String first, rest;
};

// As `read -r first rest` splits a line.
Word splitAsShellReads (const juce::String& line)
{
    const auto trimmed = line.trim();
    const int space = trimmed.indexOfAnyOf (" \t");
    if (space < 0)
        return { trimmed, {} };
    return { trimmed.substring (0, space), trimmed.substring (space).trim() };
}
} // namespace

TEST_F (Renderer, PresetListingReadsByItsFirstWordAndAsJson)
{
    ASSERT_EQ (runRenderer ({ "--save-preset", "Lead  Vox (dark)", "drive=3" }).exitCode, 0);
    ASSERT_TRUE (presetFolder().getChildFile ("Broken.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 99\n"));
    // Named like a factory index or name: listed as what --preset cannot reach.
    ASSERT_TRUE (presetFolder().getChildFile ("12.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 2\n"));
    // No preset has these names: not listed, and said so.
    ASSERT_TRUE (presetFolder().getChildFile ("Loud.PRESET").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 2\n"));
    ASSERT_TRUE (presetFolder().getChildFile (" Lead.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 2\n"));

    const auto run = runRenderer ({ "--list-presets" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    const auto factory = presets::factoryPresets();
    ASSERT_EQ (lines.size(), (int) factory.size() + 3) << "nothing but presets on standard output:\n" << run.output;
    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto w = splitAsShellReads (lines[(int) i]);
        EXPECT_EQ (w.first, juce::String ((int) i));
        EXPECT_EQ (w.rest, factory[i].category + ": " + factory[i].name);
    }
    // Natural order: "12" before "Broken" before "Lead  Vox (dark)".
    const Word users[] = { splitAsShellReads (lines[24]), splitAsShellReads (lines[25]), splitAsShellReads (lines[26]) };
    EXPECT_EQ (users[0].first, "shadowed");
    EXPECT_EQ (users[0].rest, "12: --preset chooses the factory preset '" + factory[12].category + ": " + factory[12].name
                                  + "'; rename the file to reach it here");
    EXPECT_EQ (users[1].first, "unreadable");
    EXPECT_EQ (users[1].rest.upToFirstOccurrenceOf (":", false, false), "Broken") << "a name never holds a ':'";
    EXPECT_EQ (users[1].rest.fromFirstOccurrenceOf (": ", false, false), "line 2: drive = 99 is outside -12 .. 24");
    EXPECT_EQ (users[2].first, "user");
    EXPECT_EQ (users[2].rest, "Lead  Vox (dark)") << "a name's own spaces stay";

    // The name as listed is what --preset takes.
    const auto chosen = runRenderer ({ "--preset", users[2].rest, "--list-params" });
    EXPECT_EQ (chosen.exitCode, 0) << chosen.output;
    EXPECT_TRUE (chosen.output.contains ("\ndrive  ")) << chosen.output;
    EXPECT_TRUE (chosen.output.contains ("+3.0 dB")) << chosen.output;

    const auto both = runRenderer ({ "--list-presets" });
    EXPECT_TRUE (both.output.trimEnd().endsWith ("vuvezed-render: user presets are kept in " + presetFolder().getFullPathName()
                                                 + "; not listed, as no preset can be named so: ' Lead.preset', 'Loud.PRESET'"))
        << both.output;

    const auto json = runRenderer ({ "--list-presets", "--json" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto document = juce::JSON::parse (json.output);
    ASSERT_TRUE (document.isObject()) << json.output;
    const auto* factoryList = document["factory"].getArray();
    ASSERT_NE (factoryList, nullptr);
    ASSERT_EQ (factoryList->size(), (int) factory.size());
    EXPECT_EQ ((int) (*factoryList)[7]["index"], 7);
    EXPECT_EQ ((*factoryList)[7]["name"].toString(), factory[7].name);
    EXPECT_EQ ((*factoryList)[7]["category"].toString(), factory[7].category);
    EXPECT_EQ (document["user_folder"].toString(), presetFolder().getFullPathName());
    EXPECT_TRUE (document["user_folder_problem"].isVoid());
    const auto* userList = document["user"].getArray();
    ASSERT_NE (userList, nullptr);
    ASSERT_EQ (userList->size(), 3);
    EXPECT_EQ ((*userList)[0]["shadowed_by"].toString(), factory[12].category + ": " + factory[12].name);
    EXPECT_EQ ((*userList)[1]["name"].toString(), "Broken");
    EXPECT_FALSE ((bool) (*userList)[1]["readable"]);
    EXPECT_EQ ((*userList)[1]["problem"].toString(), "line 2: drive = 99 is outside -12 .. 24");
    EXPECT_EQ ((*userList)[2]["name"].toString(), "Lead  Vox (dark)");
    EXPECT_TRUE ((bool) (*userList)[2]["readable"]);
    EXPECT_FALSE ((*userList)[2].hasProperty ("shadowed_by"));
    EXPECT_EQ ((*userList)[2]["file"].toString(), presetFolder().getChildFile ("Lead  Vox (dark).preset").getFullPathName());
}

// A folder that is there but cannot be reached is said to be so, never listed as empty.
TEST_F (Renderer, AnUnreachablePresetFolderIsNotListedAsEmpty)
{
    ASSERT_TRUE (dataHome().getChildFile ("tamsel-vuvezed").createDirectory().wasOk());
    ASSERT_TRUE (presetFolder().replaceWithText ("a file where the folder should be"));
    const auto run = runRenderer ({ "--list-presets" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.trimEnd().endsWith ("user presets are kept in " + presetFolder().getFullPathName()
                                                + ", which cannot be read (it is not a folder)"))
        << run.output;
    const auto json = juce::JSON::parse (runRenderer ({ "--list-presets", "--json" }, juce::ChildProcess::wantStdOut).output);
    EXPECT_EQ (json["user_folder_problem"].toString(), "it is not a folder");
}

// A parameter left at its default lists the same number in both columns.
TEST_F (Renderer, AParameterAtItsDefaultListsItsDefault)
{
    const auto run = runRenderer ({ "--list-params" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    const auto starts = columnStarts (lines[0]);
    ASSERT_EQ (starts.size(), 5u);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].substring (starts[2], starts[3]).trim(), lines[i].substring (starts[3], starts[4]).trim())
            << lines[i];
}

TEST_F (Renderer, ParameterAndDeskListingsKeepTheirColumnsAndReadAsJson)
{
    const juce::StringArray settings { "--desk", "Sol 69", "hpf=100 Hz", "render_quality=clean", "lf_gain=-6" };
    auto args = settings;
    args.add ("--list-params");
    const auto run = runRenderer (args, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), cs::numParameters + 1);
    EXPECT_EQ (lines[0], lines[0].trim());
    const auto starts = columnStarts (lines[0]);
    ASSERT_EQ (starts.size(), 5u) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("SHOWN ON Sol 69")) << lines[0];

    for (int i = 0; i < cs::numParameters; ++i)
    {
        const auto& row = cs::parameterTable[i];
        const auto& line = lines[i + 1];
        SCOPED_TRACE (line);
        expectColumns (line, starts);
        EXPECT_TRUE (line.startsWith (juce::String (row.id) + "  ")) << "IDs in table order, never run into the names";
        EXPECT_EQ (line.substring (starts[0], starts[1]).trim(), row.name);
        EXPECT_EQ (line.substring (starts[1], starts[2]).trim(),
                   presets::numberText (row.start) + " .. " + presets::numberText (row.end));

    }

    const auto json = runRenderer ([&] { auto a = settings; a.addArray ({ "--list-params", "--json" }); return a; }(),
                                   juce::ChildProcess::wantStdOut);
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto document = juce::JSON::parse (json.output);
    EXPECT_EQ (document["desk"].toString(), "Sol 69");
    const auto* params = document["parameters"].getArray();
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->size(), cs::numParameters);
    for (int i = 0; i < cs::numParameters; ++i)
    {
        const auto& p = (*params)[i];
        const auto& line = lines[i + 1];
        EXPECT_EQ (p["id"].toString(), cs::parameterTable[i].id);
        // The JSON value and the listing's VALUE column are the same float.
        EXPECT_EQ ((float) (double) p["value"], line.substring (starts[3], starts[4]).trim().getFloatValue()) << line;
        EXPECT_EQ (p["shown"].toString(), line.substring (starts[4])) << line;
        EXPECT_EQ ((bool) p["automatable"], cs::parameterTable[i].automatable);
    }
    auto shown = [params] (const char* id)
    {
        for (const auto& p : *params)
            if (p["id"].toString() == id)
                return std::pair<double, juce::String> { (double) p["value"], p["shown"].toString() };
        return std::pair<double, juce::String> {};
    };
    EXPECT_EQ (shown ("hpf").second, "100 Hz");
    EXPECT_EQ (shown ("lf_gain"), (std::pair<double, juce::String> { -6.0, "-6.0 dB" }));
    EXPECT_EQ (shown ("render_quality"), (std::pair<double, juce::String> { 3.0, "Clean (8x)" }));
    EXPECT_EQ (shown ("desk"), (std::pair<double, juce::String> { 5.0, "Sol 69" }));

    const auto desks = runRenderer ({ "--list-desks" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (desks.exitCode, 0);
    const auto deskLines = juce::StringArray::fromLines (desks.output.trimEnd());
    ASSERT_EQ (deskLines.size(), cs::kNumDesks);
    const int subtitleAt = deskLines[4].indexOf (cs::desk (4).subtitle);
    for (int i = 0; i < cs::kNumDesks; ++i)
    {
        EXPECT_EQ (splitAsShellReads (deskLines[i]).first, juce::String (i));
        EXPECT_EQ (deskLines[i].indexOf (cs::desk (i).subtitle), subtitleAt) << deskLines[i];
        expectColumns (deskLines[i], { 3, subtitleAt });
    }
    const auto deskJson = juce::JSON::parse (runRenderer ({ "--list-desks", "--json" }, juce::ChildProcess::wantStdOut).output);
    ASSERT_TRUE (deskJson.isArray());
    ASSERT_EQ (deskJson.size(), cs::kNumDesks);
    EXPECT_EQ (deskJson[4]["name"].toString(), cs::desk (4).name);
    EXPECT_EQ (deskJson[4]["subtitle"].toString(), cs::desk (4).subtitle);
}
