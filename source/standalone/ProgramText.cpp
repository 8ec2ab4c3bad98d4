#include "ProgramText.h"

namespace standalone
{
Invocation readCommandLine (const std::vector<std::string>& arguments)
{
    Invocation result;
    for (const auto& arg : arguments)
    {
        if (arg == "--help" || arg == "-h")
            return { Invocation::Action::help, {} };
        if (arg == "--version")
            result.action = Invocation::Action::version;
        else
            return { Invocation::Action::refuse, "tamsel-vuvezed: unknown option '" + arg + "' (see --help)" };
    }
    return result;
}

std::string usageText()
{
    return "usage: tamsel-vuvezed [--help | --version]\n"
           "\n"
           "The TAMSEL Vuvezed channel strip as a program of its own: audio from an\n"
           "input of the sound card runs through one channel of the chosen desk and\n"
           "out again. The Options button chooses the audio system (ALSA or JACK),\n"
           "the device, its inputs, outputs, sample rate and buffer size, saves and\n"
           "loads a state, and shows the version. The device and the last state are\n"
           "kept in ~/.config/TAMSEL Vuvezed.settings.\n"
           "\n"
           "  --help, -h   show this text\n"
           "  --version    show the version\n";
}

std::string versionLine (const std::string& version)
{
    return "tamsel-vuvezed " + version + "\n";
}

std::string aboutText (const std::string& version)
{
    return "Version " + version + "\n\n"
           "One channel strip of six analogue mixing desks, also installed as VST3 and LV2 "
           "plug-ins and as the command-line renderer vuvezed-render.\n\n"
           "Free software under the GNU General Public License, version 3 or later. "
           "There is no warranty.\n\n"
           "https://tamsel.dev/";
}
} // namespace standalone
