#include "SettingsFile.h"

#include <sys/stat.h>

#include <cstdio>

namespace standalone
{
std::string settingsFileProblem (const std::string& path)
{
    struct stat status {};
    // Through a link to what it names, as the framework's reading would go;
    // a file that cannot be examined is left to the framework, which reads none.
    if (stat (path.c_str(), &status) != 0)
        return {};
    if (S_ISFIFO (status.st_mode))
        return "is a FIFO, not a regular file";
    if (S_ISDIR (status.st_mode))
        return "is a folder, not a regular file";
    if (S_ISCHR (status.st_mode) || S_ISBLK (status.st_mode))
        return "is a device, not a regular file";
    if (! S_ISREG (status.st_mode))
        return "is not a regular file";
    if (status.st_size > maxSettingsFileBytes)
    {
        char size[32];
        std::snprintf (size, sizeof (size), "%.1f MB", (double) status.st_size / 1e6);
        return "is " + std::string (size) + ", far larger than any settings file this program writes";
    }
    return {};
}

std::string settingsNotice (const std::string& path, const std::string& problem)
{
    return "The settings file '" + path + "' " + problem + ", so it was not read: the program starts with default "
           + "settings, leaves that file as it is and saves this session's settings nowhere.";
}
} // namespace standalone
