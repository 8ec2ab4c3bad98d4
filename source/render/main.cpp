// vuvezed-render: runs audio files through the plug-in without a host.

#include "ConsoleProcessor.h"
#include "FileRenderer.h"
#include "ParameterSettings.h"
#include "RenderOptions.h"

#include <iostream>

namespace
{
constexpr int exitOk = 0;
constexpr int exitFileFailed = 1;
constexpr int exitUsage = 2;

int fail (const juce::String& message, int code)
{
    std::cerr << "vuvezed-render: " << message << std::endl;
    return code;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's timer needs a message manager

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseRenderOptions (args, error);
    if (! options)
        return fail (error, exitUsage);

    if (options->showHelp)
    {
        std::cout << renderUsage();
        return exitOk;
    }
    if (options->showVersion)
    {
        std::cout << "vuvezed-render " << JucePlugin_VersionString << std::endl;
        return exitOk;
    }

    if (isSameFile (options->input, options->output))
        return fail ("the output '" + options->output.getFullPathName() + "' is the input; choose another name",
                     exitUsage);

    ConsoleProcessor processor;
    for (const auto& setting : options->settings)
        if (! applyParameterSetting (processor, setting.id, setting.value, error))
            return fail (error, exitUsage);

    if (! renderFile (processor, *options, error))
        return fail (error, exitFileFailed);

    std::cout << "wrote " << options->output.getFullPathName() << std::endl;
    return exitOk;
}
