#pragma once

// The Standalone keeps its settings (window position, audio setup, the
// channel strip's state) in one file that the framework reads whole as the
// program starts. Plain C++, so the check needs no display.

#include <cstdint>
#include <string>

namespace standalone
{
// What the program writes there is a few kilobytes; a file far larger is not one of its own.
constexpr std::int64_t maxSettingsFileBytes = 1 << 20;

// Why the file at `path` must not be read: not a regular file (a FIFO would
// hold the start for ever, a device would give bytes for as long as it is
// read) or far larger than any the program writes. Empty when it may be read,
// or when there is none yet.
std::string settingsFileProblem (const std::string& path);

// What the program says, once, when it starts without reading that file.
std::string settingsNotice (const std::string& path, const std::string& problem);
} // namespace standalone
