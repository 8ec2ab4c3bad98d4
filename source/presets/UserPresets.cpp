/*
 * Keeps each user preset as one file in a folder, its name being the file name without the
 * extension. Listings are not remembered: each one reads the folder again, so what other programs
 * change shows the next time. A name goes through presetNameProblem before fileFor makes a path of
 * it, and what is read goes through readPresetFile. save and rename take the folder lock before
 * they look at the taken names and keep it until the change is made. Failures come back as text,
 * and a preset that cannot be read is still listed, with its problem.
 */
#include "UserPresets.h"

#include "FolderLock.h"
#include "PresetFile.h"
#include "ReplacingFile.h"
#include "StrictUtf8.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace presets
{

juce::File userPresetFolder()
{
    // The XDG rules want an absolute path here; an unset or relative value falls back to
    // ~/.local/share.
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
    // An emoji is one character but four bytes of a file name.
    if (const auto bytes = (int) name.getNumBytesAsUTF8(); bytes > maxPresetNameBytes)
        return "A preset name can take at most " + juce::String (maxPresetNameBytes)
               + " bytes as a file name; this one takes " + juce::String (bytes)
               + " (a letter takes one to three, an emoji four).";
    if (name != name.trim())
        return "A preset name cannot start or end with a space.";
    if (name.startsWithChar ('.'))
        return "A preset name cannot start with a dot.";
    // getChildFile would follow a slash out of the folder; the others are characters that Windows
    // bars from file names.
    if (name.containsAnyOf ("/\\:*?\"<>|"))
        return "A preset name cannot contain any of / \\ : * ? \" < > |";
    for (auto c : name)
        if (isControlCharacter (c))
            return "A preset name cannot contain control characters.";
    return {};
}

bool isControlCharacter (juce::juce_wchar c) noexcept
{
    // The C0 controls, DEL with the C1 controls, then the Unicode marks that embed, override or
    // isolate text direction, which could make a name show in another order than it is spelt.
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

UserPresets::UserPresets (juce::File folder) : where (std::move (folder)) {}

// Checks nothing itself: the name must have passed presetNameProblem, or the path may lie outside
// the folder.
juce::File UserPresets::fileFor (const juce::String& name) const
{
    return where.getChildFile (name + extension);
}

// Comes back with a preset in every case; when `problem` is set, its values are empty.
UserPreset UserPresets::read (const juce::File& file, const juce::String& name)
{
    UserPreset found;
    found.name = name;
    found.file = file;
    found.preset.category = userCategory;
    found.preset.name = name;

    // Only a regular file is read, and never more of it than a preset can be:
    // a pipe or a device named like a preset must not stall the caller.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Without O_NONBLOCK the open itself would wait on a pipe that has no writer. The type is
    // asked of the open descriptor, so it is that of the file read below even if the name is given
    // to another meanwhile.
    struct stat info;
    if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        found.problem = fd < 0 ? juce::String (std::strerror (errno)) : juce::String ("it is not a regular file");
        if (fd >= 0)
            ::close (fd);
        return found;
    }
    juce::MemoryBlock bytes;
    // One byte more than allowed, so that a larger file gives 65537 bytes, which readPresetFile
    // refuses, instead of passing as its first 65536.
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

namespace
{
// Why no preset reaches a file that is named like one, or empty when one does.
juce::String unreachedBecause (const juce::String& fileName)
{
    if (! fileName.endsWith (UserPresets::extension))
        return "no preset may be named so: a preset's file name ends in \"" + UserPresets::extension
               + "\", in small letters";
    const auto why = presetNameProblem (fileName.dropLastCharacters (UserPresets::extension.length()));
    if (why.isEmpty())
        return {};
    // Makes the sentence a clause: "A preset name cannot start with a dot." ends up as "a preset
    // name cannot start with a dot" after the colon.
    return "no preset may be named so: " + why.substring (0, 1).toLowerCase()
           + why.substring (1).trimCharactersAtEnd (".");
}
} // namespace

std::vector<UserPreset> UserPresets::scan (Scope which) const
{
    std::vector<UserPreset> list;
    if (! where.isDirectory())
        return list;
    for (const auto& file : entriesIn (where))
    {
        const auto fileName = file.getFileName();
        // Wider than presetNameOf, which minds the case: "Vox.PRESET" passes here so that
        // Scope::everyFile can list it with the reason.
        if (! fileName.endsWithIgnoreCase (extension))
            continue;
        if (const auto name = presetNameOf (file); name.isNotEmpty())
            list.push_back (read (file, name));
        else if (which == Scope::everyFile)
        {
            UserPreset unreached;
            unreached.name = fileName.dropLastCharacters (extension.length());
            unreached.preset.category = userCategory;
            unreached.preset.name = unreached.name;
            unreached.problem = unreachedBecause (fileName);
            unreached.file = file;
            list.push_back (std::move (unreached));
        }
    }
    // compareNatural puts "Take 2" before "Take 10" but calls "Vox" and "vox" equal. The exact
    // spelling then decides, so the order does not depend on how the folder hands out its entries.
    std::sort (list.begin(), list.end(),
               [] (const UserPreset& a, const UserPreset& b)
               {
                   if (const int order = a.name.compareNatural (b.name); order != 0)
                       return order < 0;
                   // "Vox.preset" and "Vox.PRESET" are both listed as "Vox".
                   return a.name != b.name ? a.name < b.name : a.file.getFileName() < b.file.getFileName();
               });
    return list;
}

// An exact name wins: with "Vox" and "vox" both there, "vox" finds its own file, while "VOX" is
// refused as ambiguous. Nothing returned means no single preset matched; a preset returned with
// `problem` set was found but cannot be used.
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

// Names no preset may have stay in, since the case checks need them; names() leaves them out.
juce::StringArray UserPresets::fileNames() const
{
    juce::StringArray list;
    if (! where.isDirectory())
        return list;
    // JUCE's pattern takes "Vox.PRESET" too, which no preset's name reaches.
    for (const auto& file : entriesIn (where))
        if (const auto fileName = file.getFileName(); fileName.endsWith (extension))
            list.add (fileName.dropLastCharacters (extension.length()));
    return list;
}

// Hidden entries and subfolders are included, in no set order. A folder that cannot be opened
// gives an empty list.
std::vector<juce::File> UserPresets::entriesIn (const juce::File& folder)
{
    std::vector<juce::File> files;
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = ::readdir (dir))
    {
        const char* name = entry->d_name;
        const auto length = std::strlen (name);
        // A name that is not UTF-8 is passed over, as it must not become a juce::String.
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! isStrictUtf8 (name, length))
            continue;
        files.push_back (folder.getChildFile (juce::String::fromUTF8 (name, (int) length)));
    }
    ::closedir (dir);
    return files;
}

juce::StringArray UserPresets::names() const
{
    juce::StringArray list;
    for (const auto& name : fileNames())
        if (presetNameProblem (name).isEmpty())
            list.add (name);
    return list;
}

namespace
{
// The same spelling is no clash but the preset itself. `except` is the name a rename gives up:
// "Vox" to "vox" finds none, while saving "vox" beside "Vox" returns "Vox".
juce::String caseClashAmong (const juce::StringArray& taken, const juce::String& name, const juce::String& except)
{
    for (const auto& other : taken)
        if (other != name && other != except && other.equalsIgnoreCase (name))
            return other;
    return {};
}
} // namespace

// Takes no lock, so the answer can be out of date by the time it is used; save and rename look
// again under theirs.
juce::String UserPresets::caseClash (const juce::String& name, const juce::String& except) const
{
    // Every file, those of names no preset may have too: another system
    // would take any of them for this one.
    return caseClashAmong (fileNames(), name, except);
}

juce::String UserPresets::caseClashProblem (const juce::String& clash)
{
    return "A preset named \"" + clash
           + "\" exists. Names that differ only in case would be one file on other systems.";
}

bool UserPresets::save (const juce::String& name, const juce::String& text, juce::String& error, bool replace) const
{
    if (error = presetNameProblem (name); error.isNotEmpty())
        return false;
    // The folder has to exist before the lock, which opens the folder itself.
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
    // Checked and written as one step against every other program saving
    // here: two saves of "Vox" and "vox" at once leave one of them.
    const FolderLock lock (where);
    if (lock.problem().isNotEmpty())
    {
        error = "Cannot save the preset \"" + name + "\": " + lock.problem() + ".";
        return false;
    }
    // Listed under the lock. A name that already has its file skips the check, so "vox" can be
    // saved over even where "Vox" exists as well.
    if (const auto taken = fileNames(); ! taken.contains (name))
        if (const auto clash = caseClashAmong (taken, name, {}); clash.isNotEmpty())
        {
            error = caseClashProblem (clash);
            return false;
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
    const FolderLock lock (where);
    if (lock.problem().isNotEmpty())
    {
        error = "Cannot rename the preset \"" + from + "\": " + lock.problem() + ".";
        return false;
    }
    // Asked only now, under the lock, as another program may have renamed or deleted it since the
    // caller last looked.
    if (presetNameProblem (from).isNotEmpty() || ! fileFor (from).existsAsFile())
    {
        error = "There is no preset \"" + from + "\" any more.";
        return false;
    }
    if (const auto taken = fileNames(); ! taken.contains (to))
        if (const auto clash = caseClashAmong (taken, to, from); clash.isNotEmpty())
        {
            error = caseClashProblem (clash);
            return false;
        }
    // A case-only change is the same file to a check for the new name.
    const bool sameFile = from.equalsIgnoreCase (to);
    juce::String why;
    // POSIX rename replaces an existing target without asking, so a name that differs in more than
    // case goes that way only with `replace`.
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
    // A file that went after the test above fails here, with the system's reason.
    if (::unlink (fileFor (name).getFullPathName().toRawUTF8()) != 0)
    {
        error = "Cannot delete the preset \"" + name + "\": " + juce::String (std::strerror (errno));
        return false;
    }
    return true;
}

} // namespace presets
