#pragma once

// What the Standalone says about itself: its command line, its version and its
// about box. Plain C++, so the words can be checked without a display.

#include <string>
#include <vector>

namespace standalone
{
// What a command line asks for.
struct Invocation
{
    enum class Action
    {
        run,     // open the window
        help,    // print usageText() and stop
        version, // print versionLine() and stop
        refuse   // print `message` on stderr and stop with status 2
    };
    Action action = Action::run;
    std::string message;
};

// Reads the arguments after the program's name.
Invocation readCommandLine (const std::vector<std::string>& arguments);

std::string usageText();
std::string versionLine (const std::string& version);
std::string aboutText (const std::string& version);
} // namespace standalone
