/*
 * Builds the listings of desks, presets and parameters, each either as plain text or as a JSON
 * document. The plain tables go through columns, which sizes them to their content, and the JSON
 * ones through jsonText. The preset listing first asks folderProblem whether the user folder can
 * be read and scans it only then; its plain form puts what it has to say about the folder in the
 * notes, while its JSON form carries the folder's path and problem as fields.
 */
#include "Listings.h"

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "ParameterTable.h"
#include "PresetChoice.h"
#include "PresetFile.h"
#include "Printable.h"
#include "UserPresets.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Row = juce::StringArray;

// Rows as columns as wide as their widest cell, two spaces apart; the last
// column is not padded, so no line ends in spaces.
juce::String columns (const std::vector<Row>& rows)
{
    // Two passes are needed, as no cell can be padded before the widest in its column is known.
    // Rows may differ in length; the widths grow to fit the longest.
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int c = 0; c < row.size(); ++c)
        {
            if ((int) widths.size() <= c)
                widths.push_back (0);
            widths[(size_t) c] = juce::jmax (widths[(size_t) c], row[c].length());
        }
    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        // With "ID" above "drive" the column is 5 wide, and both cells are padded to 7.
        for (int c = 0; c < row.size(); ++c)
            line << (c + 1 < row.size() ? row[c].paddedRight (' ', widths[(size_t) c] + 2) : row[c]);
        // Trimmed as well, because an empty last cell would leave the padding of the one before it
        // at the line's end.
        text << line.trimEnd() << "\n";
    }
    return text;
}

juce::String jsonText (const juce::var& document)
{
    return juce::JSON::toString (document) + "\n";
}

// Why the user presets' folder cannot be listed; empty when it can, or when
// it does not exist yet. A folder that cannot be reached would otherwise look empty.
juce::String folderProblem (const juce::File& folder)
{
    // The pointer stays valid because getFullPathName returns a reference to the string that the
    // file object holds.
    const auto path = folder.getFullPathName().toRawUTF8();
    struct stat info;
    // errno is read straight after the failed call, before anything else can change it. ENOENT
    // covers a missing parent folder too.
    if (::stat (path, &info) != 0)
        return errno == ENOENT ? juce::String() : juce::String (std::strerror (errno));
    if (! S_ISDIR (info.st_mode))
        return "it is not a folder";
    // Listing the names takes read permission; reaching the files inside takes execute permission
    // as well.
    if (::access (path, R_OK | X_OK) != 0)
        return std::strerror (errno);
    return {};
}

// Files named like presets that no preset can be ("Vox.PRESET", " Vox.preset"),
// which are listed nowhere; a save's hidden temporaries are not counted.
juce::StringArray strayFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : presets::UserPresets::entriesIn (folder))
    {
        // The extension is compared without regard to case, so that "Vox.PRESET" is noticed here;
        // an empty preset name is what marks a file as a stray.
        if (file.getFileName().endsWithIgnoreCase (presets::UserPresets::extension) && ! file.getFileName().startsWithChar ('.')
            && presets::UserPresets::presetNameOf (file).isEmpty())
            names.add ("'" + printable (file.getFileName()) + "'");
    }
    names.sort (true);
    return names;
}

// A note names this many, so that a folder full of them still gives one readable line.
constexpr int shownStrays = 5;

// The factory preset that --preset chooses for a user preset's name, if any.
const presets::Preset* shadowing (const std::vector<presets::Preset>& factory, const juce::String& name)
{
    // The result points into `factory`, so it is good only while that vector lives and is not
    // changed.
    const int index = findPreset (factory, name);
    return index >= 0 ? &factory[(size_t) index] : nullptr;
}

// A value as a preset file writes it, and as a JSON number that reads back to the same float.
juce::var plainNumber (float value)
{
    // Widening the float directly would show its rounding, as 0.1f becomes 0.10000000149011612;
    // going through the text keeps the short form.
    return presets::numberText (value).getDoubleValue();
}
} // namespace

Listing desksListing (bool json)
{
    if (json)
    {
        juce::Array<juce::var> desks;
        for (int i = 0; i < cs::kNumDesks; ++i)
        {
            // The var made from the raw pointer below takes a counted reference, which frees the
            // object with the document.
            auto* d = new juce::DynamicObject();
            d->setProperty ("index", i);
            d->setProperty ("name", juce::String (cs::desk (i).name));
            d->setProperty ("subtitle", juce::String (cs::desk (i).subtitle));
            desks.add (juce::var (d));
        }
        return { jsonText (desks), {} };
    }
    std::vector<Row> rows;
    for (int i = 0; i < cs::kNumDesks; ++i)
        rows.push_back ({ juce::String (i), cs::desk (i).name, cs::desk (i).subtitle });
    return { columns (rows), {} };
}

Listing presetsListing (const presets::UserPresets& users, bool json)
{
    const auto factory = presets::factoryPresets();
    const auto folder = users.folder().getFullPathName();

    const auto problem = folderProblem (users.folder());
    // With a problem the list stays empty and the reason is reported beside it. A folder that does
    // not exist yet is no problem and goes through the scan.
    const auto found = problem.isEmpty() ? users.scan() : std::vector<presets::UserPreset>();

    if (json)
    {
        juce::Array<juce::var> factoryList, userList;
        for (size_t i = 0; i < factory.size(); ++i)
        {
            auto* p = new juce::DynamicObject();
            p->setProperty ("index", (int) i);
            p->setProperty ("category", factory[i].category);
            p->setProperty ("name", factory[i].name);
            factoryList.add (juce::var (p));
        }
        for (const auto& u : found)
        {
            auto* p = new juce::DynamicObject();
            p->setProperty ("name", u.name);
            p->setProperty ("file", users.fileFor (u.name).getFullPathName());
            p->setProperty ("readable", u.readable());
            // An unreadable preset gets its problem and no "shadowed_by", even if a factory preset
            // answers to its name.
            if (! u.readable())
                p->setProperty ("problem", u.problem);
            else if (const auto* f = shadowing (factory, u.name))
                p->setProperty ("shadowed_by", f->category + ": " + f->name);
            userList.add (juce::var (p));
        }
        auto* document = new juce::DynamicObject();
        document->setProperty ("factory", factoryList);
        document->setProperty ("user_folder", folder);
        // The key is present either way, with null for a folder that has no problem.
        document->setProperty ("user_folder_problem", problem.isEmpty() ? juce::var() : juce::var (problem));
        document->setProperty ("user", userList);
        return { jsonText (juce::var (document)), {} };
    }

    Listing listing;
    // Padded to two places, so that the names line up for indices up to 99.
    for (size_t i = 0; i < factory.size(); ++i)
        listing.out << juce::String ((int) i).paddedLeft (' ', 2) << "  " << factory[i].category << ": "
                    << factory[i].name << "\n";
    std::vector<Row> rows;
    for (const auto& u : found)
    {
        // Null both for an unreadable preset and for one that nothing shadows, which is why the
        // row below tests readability first.
        const auto* f = u.readable() ? shadowing (factory, u.name) : nullptr;
        rows.push_back (! u.readable() ? Row { "unreadable", u.name + ": " + printable (u.problem) }
                        : f != nullptr ? Row { "shadowed", u.name + ": --preset chooses the factory preset '" + f->category
                                                                + ": " + f->name + "'; rename the file to reach it here" }
                                       : Row { "user", u.name });
    }
    listing.out << columns (rows);

    // Looked for only in a folder that can be read, and told only in the plain listing's notes.
    const auto stray = problem.isEmpty() ? strayFiles (users.folder()) : juce::StringArray();
    // The folder is always named; what follows depends on what was found. "None yet" needs both
    // lists empty, as a folder of strays alone is not an unused one. With seven strays the note
    // names five and ends in "and 2 more".
    listing.notes = "user presets are kept in " + folder
                    + (problem.isNotEmpty()              ? ", which cannot be read (" + problem + ")"
                       : found.empty() && stray.isEmpty() ? " (none yet: --save-preset NAME saves one)"
                                                          : juce::String())
                    + (stray.isEmpty() ? juce::String()
                                       : "; not listed, as no preset can be named so: "
                                             + stray.joinIntoString (", ", 0, shownStrays)
                                             + (stray.size() > shownStrays
                                                    ? " and " + juce::String (stray.size() - shownStrays) + " more"
                                                    : juce::String()));
    return listing;
}

Listing paramsListing (ConsoleProcessor& processor, bool json)
{
    // The texts in the last column depend on the processor's state, so the desk it is set to is
    // named in the heading and in the JSON.
    const auto deskName = juce::String (cs::desk (processor.currentDesk).name);
    juce::Array<juce::var> params;
    // The headings are a row like the others, so they count towards the column widths.
    std::vector<Row> rows { { "ID", "NAME", "RANGE", "DEFAULT", "VALUE", "SHOWN ON " + deskName } };
    for (const auto& row : cs::parameterTable)
    {
        auto* parameter = processor.apvts.getParameter (row.id);
        const float value = processor.apvts.getRawParameterValue (row.id)->load();
        // The parameter's own wording of its current value, beside the bare number in `value`.
        const auto shown = parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
        // As the parameter holds its default (on its steps), so that a value left there reads the same.
        const float defaultValue = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                        : row.defaultValue;
        if (json)
        {
            auto* p = new juce::DynamicObject();
            p->setProperty ("id", juce::String (row.id));
            p->setProperty ("name", juce::String (row.name));
            p->setProperty ("min", plainNumber (row.start));
            p->setProperty ("max", plainNumber (row.end));
            p->setProperty ("default", plainNumber (defaultValue));
            p->setProperty ("value", plainNumber (value));
            p->setProperty ("shown", shown);
            p->setProperty ("automatable", row.automatable);
            params.add (juce::var (p));
            continue;
        }
        rows.push_back ({ row.id, row.name, presets::numberText (row.start) + " .. " + presets::numberText (row.end),
                          presets::numberText (defaultValue), presets::numberText (value), shown });
    }
    // In JSON mode `rows` holds nothing but the headings, and in plain mode `params` stays empty.
    if (! json)
        return { columns (rows), {} };

    auto* document = new juce::DynamicObject();
    document->setProperty ("desk", deskName);
    document->setProperty ("parameters", params);
    return { jsonText (juce::var (document)), {} };
}
