#include "UserPresets.h"

#include "PresetFile.h"
#include "ReplacingFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace presets
{

juce::File userPresetFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("tamsel-vuvezed").getChildFile ("presets");
}

juce::String presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "A preset needs a name.";
    if (name.length() > maxPresetNameLength)
        return "A preset name can be at most " + juce::String (maxPresetNameLength) + " characters long.";
    if (name != name.trim())
        return "A preset name cannot start or end with a space.";
    if (name.startsWithChar ('.'))
        return "A preset name cannot start with a dot.";
    if (name.containsAnyOf ("/\\:*?\"<>|"))
        return "A preset name cannot contain any of / \\ : * ? \" < > |";
    // Control characters, and the marks that turn text around, would play
    // tricks in a terminal or a file manager.
    for (auto c : name)
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return "A preset name cannot contain control characters.";
    return {};
}

UserPresets::UserPresets (juce::File folder) : where (std::move (folder)) {}

juce::File UserPresets::fileFor (const juce::String& name) const
{
    return where.getChildFile (name + extension);
}

UserPreset UserPresets::read (const juce::File& file, const juce::String& name)
{
    UserPreset found;
    found.name = name;
    found.preset.category = userCategory;
    found.preset.name = name;

    // Only a regular file is read, and never more of it than a preset can be:
    // a pipe or a device named like a preset must not stall the caller.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        found.problem = fd < 0 ? juce::String (std::strerror (errno)) : juce::String ("it is not a regular file");
        if (fd >= 0)
            ::close (fd);
        return found;
    }
    juce::MemoryBlock bytes;
    bytes.setSize (maxPresetFileBytes + 1);
    size_t got = 0;
    while (got < bytes.getSize())
    {
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t) n;
    }
    ::close (fd);

    auto reading = readPresetFile (bytes.getData(), got);
    found.problem = reading.problem;
    found.preset.values = std::move (reading.values);
    return found;
}

// The preset a file in the folder holds, by name; empty for a file that is
// none: another extension (also "NAME.PRESET", which fileFor never names) or
// a name no preset may have (a save's hidden temporary among them).
juce::String UserPresets::presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    if (! fileName.endsWith (extension))
        return {};
    const auto name = fileName.dropLastCharacters (extension.length());
    return presetNameProblem (name).isEmpty() ? name : juce::String();
}

std::vector<UserPreset> UserPresets::scan() const
{
    std::vector<UserPreset> list;
    if (! where.isDirectory())
        return list;
    auto files = where.findChildFiles (juce::File::findFiles, false, "*" + extension, juce::File::FollowSymlinks::yes);
    for (const auto& file : files)
    {
        const auto name = presetNameOf (file);
        if (name.isEmpty() || (int) list.size() >= maxListed)
            continue;
        list.push_back (read (file, name));
    }
    std::sort (list.begin(), list.end(), [] (const UserPreset& a, const UserPreset& b)
               { return a.name.compareNatural (b.name) < 0 || (a.name.compareNatural (b.name) == 0 && a.name < b.name); });
    return list;
}

std::optional<UserPreset> UserPresets::find (const juce::String& name, juce::String& problem) const
{
    if (presetNameProblem (name).isEmpty() && fileFor (name).existsAsFile())
    {
        auto found = read (fileFor (name), name);
        problem = found.problem;
        return found;
    }
    // Not spelt exactly: the one preset whose name differs only in case.
    juce::String only;
    for (const auto& other : names())
        if (other.equalsIgnoreCase (name))
        {
            if (only.isNotEmpty())
            {
                problem = "several user presets are named so, differing only in case";
                return std::nullopt;
            }
            only = other;
        }
    if (only.isEmpty())
    {
        problem = "there is no such user preset";
        return std::nullopt;
    }
    auto found = read (fileFor (only), only);
    problem = found.problem;
    return found;
}

bool UserPresets::exists (const juce::String& name) const
{
    return presetNameProblem (name).isEmpty() && fileFor (name).exists();
}

juce::StringArray UserPresets::names() const
{
    juce::StringArray list;
    if (! where.isDirectory())
        return list;
    for (const auto& entry : juce::RangedDirectoryIterator (where, false, "*" + extension, juce::File::findFiles))
        if (const auto name = presetNameOf (entry.getFile()); name.isNotEmpty() && list.size() < maxListed)
            list.add (name);
    return list;
}

juce::String UserPresets::caseClash (const juce::String& name, const juce::String& except) const
{
    for (const auto& other : names())
        if (other != name && other != except && other.equalsIgnoreCase (name))
            return other;
    return {};
}

bool UserPresets::save (const juce::String& name, const juce::String& text, juce::String& error, bool replace) const
{
    if (error = presetNameProblem (name); error.isNotEmpty())
        return false;
    if (! where.isDirectory())
    {
        // Another instance may make it at the same moment: what counts is that it is there.
        const auto made = where.createDirectory();
        if (! where.isDirectory())
        {
            error = "Cannot make the preset folder " + where.getFullPathName() + ": "
                    + (made.failed() ? made.getErrorMessage() : juce::String ("it is not a folder"));
            return false;
        }
    }
    ReplacingFile file (fileFor (name));
    juce::String why;
    if (auto stream = file.open (why))
    {
        const auto utf8 = text.toStdString();
        stream->write (utf8.data(), utf8.size());
    }
    if (why.isEmpty() && file.commit (why, replace))
        return true;
    error = "Cannot save the preset \"" + name + "\" in " + where.getFullPathName() + ": " + why;
    return false;
}

bool UserPresets::rename (const juce::String& from, const juce::String& to, juce::String& error, bool replace) const
{
    if (error = presetNameProblem (to); error.isNotEmpty())
        return false;
    if (presetNameProblem (from).isNotEmpty() || ! fileFor (from).existsAsFile())
    {
        error = "There is no preset \"" + from + "\" any more.";
        return false;
    }
    // A case-only change is the same file to a check for the new name.
    const bool sameFile = from.equalsIgnoreCase (to);
    juce::String why;
    if (! replace && ! sameFile)
    {
        if (moveWithoutReplacing (fileFor (from), fileFor (to), why))
            return true;
    }
    else if (::rename (fileFor (from).getFullPathName().toRawUTF8(), fileFor (to).getFullPathName().toRawUTF8()) == 0)
        return true;
    else
        why = std::strerror (errno);
    error = "Cannot rename the preset \"" + from + "\": " + why + ".";
    return false;
}

bool UserPresets::remove (const juce::String& name, juce::String& error) const
{
    if (presetNameProblem (name).isNotEmpty() || ! fileFor (name).existsAsFile())
    {
        error = "There is no preset \"" + name + "\" any more.";
        return false;
    }
    if (::unlink (fileFor (name).getFullPathName().toRawUTF8()) != 0)
    {
        error = "Cannot delete the preset \"" + name + "\": " + juce::String (std::strerror (errno));
        return false;
    }
    return true;
}

} // namespace presets
