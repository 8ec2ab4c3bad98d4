#include "RenderOptions.h"

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg == "--version")
            options.showVersion = true;
        else if (arg == "--mono")
            options.mono = true;
        else if (arg == "--block")
        {
            if (i + 1 >= args.size() || ! args[i + 1].containsOnly ("0123456789") || args[i + 1].length() > 6
                || args[i + 1].getIntValue() < 1)
            {
                error = "--block needs a whole number of samples from 1 to 999999";
                return std::nullopt;
            }
            options.blockSize = args[++i].getIntValue();
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
        else if (files.size() < 2)
        {
            // The first two plain arguments are the files, whatever their names hold.
            files.add (arg);
        }
        else if (arg.containsChar ('=') && ! arg.startsWith ("="))
        {
            options.settings.push_back ({ arg.upToFirstOccurrenceOf ("=", false, false).trim(),
                                          arg.fromFirstOccurrenceOf ("=", false, false).trim() });
        }
        else
        {
            error = "expected id=value after the file names, got '" + arg + "'";
            return std::nullopt;
        }
    }

    if (options.showHelp || options.showVersion)
        return options;

    if (files.size() != 2)
    {
        error = "need an input and an output file (see --help)";
        return std::nullopt;
    }

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return options;
}

juce::String renderUsage()
{
    return "usage: vuvezed-render [options] INPUT OUTPUT [id=value ...]\n"
           "\n"
           "Runs an audio file through one TAMSEL Vuvezed channel strip and writes a\n"
           "24-bit WAV file. INPUT may be WAV, AIFF or FLAC, mono or stereo.\n"
           "\n"
           "  id=value     set a parameter in its own units, e.g. desk=1 drive=6 lf_gain=3\n"
           "               (switches take 0/1, on/off or true/false)\n"
           "  --mono       process a mono file as mono in, mono out (default: mono in, stereo out)\n"
           "  --block N    samples per processing block (default 512)\n"
           "  --help       show this text\n"
           "  --version    show the version\n";
}
