#include "RenderOptions.h"

namespace
{
juce::File fromCommandLine (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "drive=6", "lf_gain=-3": a parameter ID, then '='. A file whose name looks
// like that can still be given as ./name.
bool isSetting (const juce::String& arg)
{
    const auto id = arg.upToFirstOccurrenceOf ("=", false, false);
    return arg.containsChar ('=') && id.isNotEmpty() && juce::CharacterFunctions::isLowerCase (id[0])
           && id.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_");
}
} // namespace

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Options that take a value, as "--name value".
        auto value = [&] (juce::String& out) -> bool
        {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
            {
                error = arg + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        juce::String text;

        if (arg == "--preset")
        {
            if (! value (options.preset))
                return std::nullopt;
        }
        else if (arg == "--state" || arg == "--save-state")
        {
            if (! value (text))
                return std::nullopt;
            (arg == "--state" ? options.stateIn : options.stateOut) = fromCommandLine (text);
        }
        else if (arg == "--snapshot")
        {
            if (! value (text))
                return std::nullopt;
            options.snapshot = fromCommandLine (text);
        }
        else if (arg == "--scale")
        {
            if (! value (text))
                return std::nullopt;
            if (text != "1" && text != "2")
            {
                error = "--scale takes 1 or 2, not '" + text + "'";
                return std::nullopt;
            }
            options.scale = text.getIntValue();
        }
        else if (arg == "--seed")
        {
            if (! value (text))
                return std::nullopt;
            const auto n = text.getLargeIntValue();
            if (! text.containsOnly ("0123456789") || text.length() > 10 || n < 1 || n > 2147483632)
            {
                error = "--seed needs a whole number from 1 to 2147483632, not '" + text + "'";
                return std::nullopt;
            }
            options.seed = (int32_t) n;
        }
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (arg == "--help" || arg == "-h")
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
        else if (isSetting (arg))
        {
            options.settings.push_back ({ arg.upToFirstOccurrenceOf ("=", false, false),
                                          arg.fromFirstOccurrenceOf ("=", false, false).trim() });
        }
        else if (files.size() < 2)
        {
            files.add (arg);
        }
        else
        {
            error = "unexpected argument '" + arg + "' (expected id=value)";
            return std::nullopt;
        }
    }

    if (options.showHelp || options.showVersion || options.listPresets)
        return options;

    // Saving a state or a picture alone needs no audio.
    if (files.isEmpty() && (options.stateOut != juce::File() || options.snapshot != juce::File()))
        return options;

    if (files.size() != 2)
    {
        error = "need an input and an output file (see --help)";
        return std::nullopt;
    }

    options.render = true;
    options.input = fromCommandLine (files[0]);
    options.output = fromCommandLine (files[1]);
    return options;
}

juce::String renderUsage()
{
    return "usage: vuvezed-render [options] INPUT OUTPUT [id=value ...]\n"
           "       vuvezed-render [options] --save-state FILE [id=value ...]\n"
           "       vuvezed-render [options] --snapshot FILE.png [id=value ...]\n"
           "\n"
           "Runs an audio file through one TAMSEL Vuvezed channel strip and writes a\n"
           "24-bit WAV file. INPUT may be WAV, AIFF or FLAC, mono or stereo.\n"
           "Settings apply in this order: --state, --preset, id=value, --seed.\n"
           "\n"
           "  id=value            set a parameter in its own units, e.g. desk=1 drive=6 lf_gain=3\n"
           "                      (switches take 0/1, on/off or true/false)\n"
           "  --preset NAME|N     load a factory preset by name or index (see --list-presets)\n"
           "  --state FILE        start from a saved state (as the Standalone's \"Save current state\" writes)\n"
           "  --save-state FILE   save the resulting state to FILE\n"
           "  --seed N            the channel's Drift seed, 1 to 2147483632 (default: from --state,\n"
           "                      else a fresh one, printed so the render can be repeated)\n"
           "  --snapshot FILE.png draw the editor for the resulting settings (1472 x 790)\n"
           "  --scale 1|2         pixel density of the snapshot (default 1)\n"
           "  --mono              process a mono file as mono in, mono out (default: mono in, stereo out)\n"
           "  --block N           samples per processing block (default 512)\n"
           "  --list-presets      list the factory presets\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}
