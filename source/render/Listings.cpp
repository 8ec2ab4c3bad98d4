#include "Listings.h"

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "ParameterTable.h"
#include "PresetFile.h"
#include "Printable.h"
#include "UserPresets.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
using Row = juce::StringArray;

// Rows as columns as wide as their widest cell, two spaces apart; the last
// column is not padded, so no line ends in spaces.
juce::String columns (const std::vector<Row>& rows)
{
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
        for (int c = 0; c < row.size(); ++c)
            line << (c + 1 < row.size() ? row[c].paddedRight (' ', widths[(size_t) c] + 2) : row[c]);
        text << line.trimEnd() << "\n";
    }
    return text;
}

juce::String jsonText (const juce::var& document)
{
    return juce::JSON::toString (document) + "\n";
}

// A value as a preset file writes it, and as a JSON number that reads back to the same float.
juce::var plainNumber (float value)
{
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

    // A folder that cannot be listed would otherwise look empty.
    juce::String folderProblem;
    if (users.folder().isDirectory() && ::access (folder.toRawUTF8(), R_OK | X_OK) != 0)
        folderProblem = std::strerror (errno);
    const auto found = folderProblem.isEmpty() ? users.scan() : std::vector<presets::UserPreset>();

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
            if (! u.readable())
                p->setProperty ("problem", u.problem);
            userList.add (juce::var (p));
        }
        auto* document = new juce::DynamicObject();
        document->setProperty ("factory", factoryList);
        document->setProperty ("user_folder", folder);
        document->setProperty ("user_folder_problem", folderProblem.isEmpty() ? juce::var() : juce::var (folderProblem));
        document->setProperty ("user", userList);
        return { jsonText (juce::var (document)), {} };
    }

    Listing listing;
    for (size_t i = 0; i < factory.size(); ++i)
        listing.out << juce::String ((int) i).paddedLeft (' ', 2) << "  " << factory[i].category << ": "
                    << factory[i].name << "\n";
    std::vector<Row> rows;
    for (const auto& u : found)
        rows.push_back (u.readable() ? Row { "user", u.name } : Row { "unreadable", u.name + ": " + printable (u.problem) });
    listing.out << columns (rows);

    listing.notes = "user presets are kept in " + folder
                    + (folderProblem.isNotEmpty() ? ", which cannot be read (" + folderProblem + ")"
                       : found.empty()            ? " (none yet: --save-preset NAME saves one)"
                                                  : juce::String());
    return listing;
}

Listing paramsListing (ConsoleProcessor& processor, bool json)
{
    const auto deskName = juce::String (cs::desk (processor.currentDesk).name);
    juce::Array<juce::var> params;
    std::vector<Row> rows { { "ID", "NAME", "RANGE", "DEFAULT", "VALUE", "SHOWN ON " + deskName } };
    for (const auto& row : cs::parameterTable)
    {
        auto* parameter = processor.apvts.getParameter (row.id);
        const float value = processor.apvts.getRawParameterValue (row.id)->load();
        const auto shown = parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
        if (json)
        {
            auto* p = new juce::DynamicObject();
            p->setProperty ("id", juce::String (row.id));
            p->setProperty ("name", juce::String (row.name));
            p->setProperty ("min", plainNumber (row.start));
            p->setProperty ("max", plainNumber (row.end));
            p->setProperty ("default", plainNumber (row.defaultValue));
            p->setProperty ("value", plainNumber (value));
            p->setProperty ("shown", shown);
            p->setProperty ("automatable", row.automatable);
            params.add (juce::var (p));
            continue;
        }
        rows.push_back ({ row.id, row.name, presets::numberText (row.start) + " .. " + presets::numberText (row.end),
                          presets::numberText (row.defaultValue), presets::numberText (value), shown });
    }
    if (! json)
        return { columns (rows), {} };

    auto* document = new juce::DynamicObject();
    document->setProperty ("desk", deskName);
    document->setProperty ("parameters", params);
    return { jsonText (juce::var (document)), {} };
}
