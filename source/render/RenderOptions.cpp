#include "RenderOptions.h"

#include "IdSuggestions.h"
#include "UserPresets.h"
#include "Voicing.h"

namespace
{
juce::File fromCommandLine (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "drive=6", "lf_gain=-3": a word (letters, digits, '_', '-'; no path
// separator), then '='. Such an argument is always a setting, never a file, so
// a misspelt ID is refused instead of becoming an output's name; a file whose
// name looks like that can still be given as ./name.
bool isSetting (const juce::String& arg)
{
    const auto word = arg.upToFirstOccurrenceOf ("=", false, false);
    return arg.containsChar ('=') && word.isNotEmpty()
           && word.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
}

// The output's extension says its format; anything else would be a WAV under
// a misleading name. Empty when it is fine.
juce::String checkOutputName (const RenderOptions& options)
{
    const auto& out = options.output;
    const auto name = "output '" + out.getFullPathName() + "'";
    if (out.isDirectory())
        return name + " is a folder; give a file name, or --out-dir for outputs named after their inputs";
    const auto extension = out.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return name + " has no extension; end it in .wav or .flac";
    if (extension != ".wav" && extension != ".flac")
        return name + " ends in " + out.getFileExtension() + "; only .wav and .flac files can be written";
    if (options.format.isNotEmpty() && extension != "." + options.format)
        return name + " ends in " + out.getFileExtension() + " but --format is " + options.format
               + "; make them agree or leave out --format";
    return {};
}
} // namespace

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, const juce::StringArray& parameterIds,
                                                 juce::String& error)
{
    RenderOptions options;
    juce::StringArray plain;
    bool outputGiven = false;
    juce::String saveName, replaceName;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // A value may follow as the next argument ("--jobs 2", "-o out.wav"),
        // after '=' ("--jobs=2"), or glued to a short option ("-j2", "-oout.wav").
        juce::String name = arg;
        std::optional<juce::String> attached;
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            attached = arg.fromFirstOccurrenceOf ("=", false, false);
        }
        else if ((arg.startsWith ("-o") || arg.startsWith ("-j")) && arg.length() > 2)
        {
            name = arg.substring (0, 2);
            attached = arg.substring (arg[2] == '=' ? 3 : 2);
        }
        bool valueTaken = false;

        auto value = [&] (juce::String& out) -> bool
        {
            valueTaken = true;
            if (attached ? attached->isEmpty() : i + 1 >= args.size() || args[i + 1].isEmpty())
            {
                error = name + " needs a value (see --help)";
                return false;
            }
            out = attached ? *attached : args[++i];
            return true;
        };
        auto fileValue = [&] (juce::File& out) -> bool
        {
            juce::String text;
            if (! value (text))
                return false;
            if (text.startsWith ("-") && text.length() > 1)
            {
                error = name + " needs a file name, but '" + text + "' is an option (a file of that name can be given as ./"
                        + text + ")";
                return false;
            }
            if (isSetting (text))
            {
                error = name + " needs a file name, but '" + text + "' is a setting (a file of that name can be given as ./"
                        + text + ")";
                return false;
            }
            out = fromCommandLine (text);
            return true;
        };
        juce::String text;

        if (name == "-o")
        {
            if (! fileValue (options.output))
                return std::nullopt;
            outputGiven = true;
        }
        else if (name == "--out-dir")
        {
            if (! fileValue (options.outDir))
                return std::nullopt;
        }
        else if (name == "--preset" || name == "--desk")
        {
            if (! value (name == "--preset" ? options.preset : options.desk))
                return std::nullopt;
        }
        else if (name == "--save-preset" || name == "--replace-preset")
        {
            auto& presetName = name == "--save-preset" ? saveName : replaceName;
            if (! value (presetName))
                return std::nullopt;
            // A forgotten name must not turn the next option or setting into
            // a preset file; a name that looks like one can still follow '='.
            const bool option = presetName.startsWith ("-") && presetName.length() > 1;
            if (! attached && (option || isSetting (presetName)))
            {
                error = name + " needs a preset name, but '" + presetName + "' is " + (option ? "an option" : "a setting")
                        + " (a preset of that name can be given as " + name + "=" + presetName + ")";
                return std::nullopt;
            }
            if (const auto problem = presets::presetNameProblem (presetName); problem.isNotEmpty())
            {
                error = name + " '" + presetName + "': " + problem;
                return std::nullopt;
            }
        }
        else if (name == "--state" || name == "--save-state" || name == "--snapshot" || name == "--plot"
                 || name == "--key")
        {
            if (! fileValue (name == "--key"     ? options.key
                             : name == "--state" ? options.stateIn
                             : name == "--save-state" ? options.stateOut
                             : name == "--snapshot"   ? options.snapshot
                                                      : options.plot))
                return std::nullopt;
        }
        else if (name == "--format")
        {
            if (! value (text))
                return std::nullopt;
            options.format = text.toLowerCase();
            if (options.format != "wav" && options.format != "flac")
            {
                error = "--format takes wav or flac, not '" + text + "'";
                return std::nullopt;
            }
        }
        else if (name == "--bits")
        {
            if (! value (text))
                return std::nullopt;
            if (text != "16" && text != "24" && text != "32f")
            {
                error = "--bits takes 16, 24 or 32f, not '" + text + "'";
                return std::nullopt;
            }
            options.bits = text;
        }
        else if (name == "--scale")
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
        else if (name == "--zoom")
        {
            if (! value (text))
                return std::nullopt;
            const double zoom = text.getDoubleValue();
            if (! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
                || ! (zoom >= 0.8 && zoom <= 2.0))
            {
                error = "--zoom takes a number from 0.8 to 2, not '" + text + "'";
                return std::nullopt;
            }
            options.zoom = (float) zoom;
        }
        else if (name == "--seed")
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
        else if (name == "--voicing")
        {
            if (! value (text))
                return std::nullopt;
            if (text.equalsIgnoreCase ("latest"))
                options.voicing = cs::latestVoicing;
            else if (text.containsOnly ("0123456789") && text.length() <= 3 && text.getIntValue() <= cs::latestVoicing)
                options.voicing = text.getIntValue();
            else
            {
                error = "--voicing takes a whole number from 0 to " + juce::String (cs::latestVoicing) + ", or latest, not '"
                        + text + "'";
                return std::nullopt;
            }
        }
        else if (name == "--block")
        {
            if (! value (text))
                return std::nullopt;
            if (! text.containsOnly ("0123456789") || text.length() > 6 || text.getIntValue() < 1)
            {
                error = "--block needs a whole number of samples from 1 to 999999";
                return std::nullopt;
            }
            options.blockSize = text.getIntValue();
        }
        else if (name == "--jobs" || name == "-j")
        {
            if (! value (text))
                return std::nullopt;
            if (! text.containsOnly ("0123456789") || text.length() > 3 || text.getIntValue() < 1
                || text.getIntValue() > 256)
            {
                error = name + " needs a whole number of files at once from 1 to 256, not '" + text + "'";
                return std::nullopt;
            }
            options.jobs = text.getIntValue();
        }
        else if (name == "--at")
        {
            valueTaken = true;
            if (attached ? attached->isEmpty() : i + 1 >= args.size() || args[i + 1].isEmpty())
            {
                error = "--at needs a time and a setting, e.g. --at 2.5 comp_on=on (see --help)";
                return std::nullopt;
            }
            auto point = parseScriptTime (attached ? *attached : args[++i], error);
            if (! point)
                return std::nullopt;
            // One setting per --at: what follows it is read as it always was.
            if (i + 1 >= args.size() || ! isSetting (args[i + 1]))
            {
                error = "--at " + point->time + " needs a setting after the time, e.g. --at " + point->time
                        + " comp_on=on";
                if (i + 1 < args.size())
                    error << ", not '" << args[i + 1] << "'";
                return std::nullopt;
            }
            const auto& setting = args[++i];
            point->id = setting.upToFirstOccurrenceOf ("=", false, false);
            point->value = setting.fromFirstOccurrenceOf ("=", false, false).trim();
            options.script.push_back (*point);
        }
        else if (name == "--list-presets")
            options.listPresets = true;
        else if (name == "--list-desks")
            options.listDesks = true;
        else if (name == "--list-params")
            options.listParams = true;
        else if (name == "--json")
            options.json = true;
        else if (name == "--help" || name == "-h")
            options.showHelp = true;
        else if (name == "--version")
            options.showVersion = true;
        else if (name == "--mono")
            options.mono = true;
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
        else
        {
            plain.add (arg);
        }

        if (attached && ! valueTaken)
        {
            error = name + " takes no value, not '" + *attached + "'";
            return std::nullopt;
        }
    }

    if (saveName.isNotEmpty() && replaceName.isNotEmpty() && saveName != replaceName)
    {
        error = "--save-preset '" + saveName + "' and --replace-preset '" + replaceName
                + "' name different presets; give one of them";
        return std::nullopt;
    }
    options.presetOut = replaceName.isNotEmpty() ? replaceName : saveName;
    options.replacesPreset = replaceName.isNotEmpty();

    // A listing writes nothing: what else was asked for would be dropped without a word.
    const juce::StringArray listings = [&options]
    {
        juce::StringArray given;
        for (const auto& [asked, option] : { std::pair { options.listDesks, "--list-desks" },
                                             std::pair { options.listPresets, "--list-presets" },
                                             std::pair { options.listParams, "--list-params" } })
            if (asked)
                given.add (option);
        return given;
    }();
    if (listings.size() > 1)
    {
        error = "give one of " + listings.joinIntoString (" and ") + " at a time";
        return std::nullopt;
    }
    if (! listings.isEmpty() && ! options.showHelp && ! options.showVersion)
    {
        juce::StringArray writes;
        if (! plain.isEmpty())
            writes.add ("an input file");
        for (const auto& [asked, option] :
             { std::pair { outputGiven, "-o" }, std::pair { options.outDir != juce::File(), "--out-dir" },
               std::pair { options.stateOut != juce::File(), "--save-state" },
               std::pair { options.snapshot != juce::File(), "--snapshot" }, std::pair { options.plot != juce::File(), "--plot" },
               std::pair { options.presetOut.isNotEmpty(), options.replacesPreset ? "--replace-preset" : "--save-preset" },
               std::pair { options.key != juce::File(), "--key" }, std::pair { ! options.script.empty(), "--at" } })
            if (asked)
                writes.add (option);
        if (! writes.isEmpty())
        {
            error = listings[0] + " only lists and writes nothing, so it cannot go with " + writes.joinIntoString (", ")
                    + "; run them one after the other";
            return std::nullopt;
        }
    }

    if (options.showHelp || options.showVersion || options.listPresets || options.listDesks || options.listParams)
        return options;

    // Before anything about files: a misspelt ID is the mistake to report,
    // whatever else it left the command line looking like.
    for (const auto& setting : options.settings)
        if (! parameterIds.contains (setting.id))
        {
            error = unknownParameterMessage (setting.id, parameterIds);
            return std::nullopt;
        }
    for (const auto& point : options.script)
        if (! parameterIds.contains (point.id))
        {
            error = point.asTyped() + ": " + unknownParameterMessage (point.id, parameterIds);
            return std::nullopt;
        }

    if (outputGiven && options.outDir != juce::File())
    {
        error = "give either -o or --out-dir, not both";
        return std::nullopt;
    }

    // The short form "INPUT OUTPUT" stays: two plain arguments and no -o or --out-dir.
    if (! outputGiven && options.outDir == juce::File() && plain.size() == 2)
    {
        options.inputs.push_back (fromCommandLine (plain[0]));
        options.output = fromCommandLine (plain[1]);
        outputGiven = true;
        // Two takes given without --out-dir look just like this: never replace the second.
        options.keepsExistingOutput = true;
    }
    else
    {
        for (const auto& p : plain)
            options.inputs.push_back (fromCommandLine (p));
    }

    if (options.key != juce::File() && options.inputs.size() != 1)
    {
        error = options.inputs.empty() ? juce::String ("--key needs an input to render")
                                       : "--key is one key for one input, but " + juce::String ((int) options.inputs.size())
                                             + " inputs were given";
        return std::nullopt;
    }
    if (options.inputs.empty() && ! options.script.empty())
    {
        error = "--at changes a setting during a render, but no input was given";
        return std::nullopt;
    }
    if (options.inputs.empty())
    {
        if (options.stateOut != juce::File() || options.snapshot != juce::File() || options.plot != juce::File()
            || options.presetOut.isNotEmpty())
            return options; // pictures, states and presets need no audio
        error = "no input file given (see --help)";
        return std::nullopt;
    }
    if (! outputGiven && options.outDir == juce::File())
    {
        error = options.inputs.size() == 1 ? "where should it go? give -o OUT or --out-dir DIR"
                                           : "several inputs need --out-dir DIR";
        return std::nullopt;
    }
    if (outputGiven && options.inputs.size() > 1)
    {
        error = "-o names one output, but " + juce::String ((int) options.inputs.size())
                + " inputs were given; use --out-dir DIR";
        return std::nullopt;
    }
    if (outputGiven)
    {
        error = checkOutputName (options);
        if (error.isNotEmpty())
            return std::nullopt;
    }
    // Two inputs of one name in different folders would land on one output,
    // the later overwriting the earlier.
    for (size_t a = 0; a < options.inputs.size(); ++a)
        for (size_t b = a + 1; b < options.inputs.size(); ++b)
            if (outputFor (options, options.inputs[a]) == outputFor (options, options.inputs[b]))
            {
                error = "'" + options.inputs[a].getFullPathName() + "' and '" + options.inputs[b].getFullPathName()
                        + "' would both be written to '" + outputFor (options, options.inputs[a]).getFullPathName()
                        + "'; render them into different folders";
                return std::nullopt;
            }
    if (outputFormat (options) == "flac" && options.bits == "32f")
    {
        error = "--bits 32f is not possible in FLAC; use 16 or 24";
        return std::nullopt;
    }
    return options;
}

juce::String outputFormat (const RenderOptions& options)
{
    if (options.format.isNotEmpty())
        return options.format;
    return options.output.hasFileExtension ("flac") ? "flac" : "wav";
}

juce::File outputFor (const RenderOptions& options, const juce::File& input)
{
    if (options.outDir == juce::File())
        return options.output;
    return options.outDir.getChildFile (input.getFileNameWithoutExtension() + "." + outputFormat (options));
}

juce::String renderUsage()
{
    const juce::String latest (cs::latestVoicing), forNewInstances (cs::voicingForNewInstances);
    return "usage: vuvezed-render [options] INPUT -o OUTPUT [id=value ...]\n"
           "       vuvezed-render [options] INPUT... --out-dir DIR [id=value ...]\n"
           "       vuvezed-render [options] INPUT OUTPUT [id=value ...]   (never replaces an existing OUTPUT)\n"
           "       vuvezed-render [options] --snapshot FILE.png | --plot FILE.png | --save-state FILE\n"
           "                      | --save-preset NAME [id=value ...]\n"
           "\n"
           "Runs audio files through one TAMSEL Vuvezed channel strip, exactly as a host\n"
           "would, and prints a report line per file. Inputs may be WAV, AIFF or FLAC,\n"
           "mono or stereo; outputs are WAV or FLAC at the input's sample rate.\n"
           "Settings apply in this order: --state, --preset, --desk, id=value, --seed,\n"
           "--voicing; then --at changes them during the render.\n"
           "An option's value may also follow '=' (--jobs=2, --out-dir=mixed) or, for\n"
           "-o and -j, be glued on (-j2, -oout.wav).\n"
           "\n"
           "Where the sound goes\n"
           "  -o FILE             the output, for one input; it must end in .wav or .flac, which\n"
           "                      sets its format (a name without either is refused)\n"
           "  --out-dir DIR       one output per input, named after it, in DIR (made if missing)\n"
           "  --format wav|flac   output format (default: from -o's extension, else wav); with -o\n"
           "                      it must agree with the extension\n"
           "  --bits 16|24|32f    sample format (default: the input's; 24 for FLAC). 16- and 24-bit\n"
           "                      samples stop at full scale: a render that goes beyond it is\n"
           "                      written clipped, with a warning that counts the clipped samples;\n"
           "                      --bits 32f (WAV) keeps them\n"
           "  --mono              process a mono file as mono in, mono out (default: mono in, stereo out)\n"
           "  --key FILE          the key input (side-chain) for one input: mono or stereo, at the\n"
           "                      input's rate; heard with comp_key=on or gate_key=on (key_listen=on\n"
           "                      plays what the detector hears). A shorter key is followed by\n"
           "                      silence, a longer one is cut. Without --key a keyed detector\n"
           "                      hears silence (a keyed gate stays shut), and the run warns\n"
           "  --block N           samples per processing block (default 512)\n"
           "  --jobs N, -j N      files rendered at once (default: one per core); the output\n"
           "                      and the report lines are the same for any N, in input order\n"
           "\n"
           "The channel\n"
           "  id=value            a parameter in its own units, e.g. drive=6 lf_gain=3 comp_on=on,\n"
           "                      or as the desk shows it, e.g. lmf_freq=\"2 kHz\" hpf=Off comp_ratio=4:1\n"
           "                      (switches take 0/1, on/off, true/false; see --list-params).\n"
           "                      An argument of the form word=value is always a setting, never a\n"
           "                      file (give such a file as ./word=value); IDs are exact, and one\n"
           "                      that is not (Drive, hf-gain) is refused with the nearest IDs.\n"
           "                      A value outside the parameter's range is refused, as a number or\n"
           "                      as text alike (lf_gain=30 and lf_gain=\"+30 dB\"); within it the\n"
           "                      desk applies its own limits, as in a host (lf_gain=16 boosts\n"
           "                      15 dB on a desk whose EQ stops there)\n"
           "  --at TIME id=value  change a setting during the render, as a host's automation\n"
           "                      does (no gesture): from the input's sample TIME on, the block\n"
           "                      it falls in is split there, so any --block renders the same.\n"
           "                      TIME is seconds (2.5, to the nearest sample) or samples at the\n"
           "                      input's rate (96000smp); one setting follows each --at, written\n"
           "                      as above and checked alike; repeat --at for more. Changes play\n"
           "                      in time order, those at one time in the order given (a desk\n"
           "                      changed first reads the next value on that desk). Any parameter\n"
           "                      may change, quality and render_quality as a click would; a\n"
           "                      change of latency is warned of, as only the first is taken out.\n"
           "                      A time at or past an input's end fails that file. The output,\n"
           "                      its latency taken out, shows a change that many samples (a\n"
           "                      few) before TIME. --save-state, --save-preset and the pictures\n"
           "                      keep the settings before any change; the report lists each\n"
           "  --desk NAME|N       the desk, by name (any case) or index 0-5 (see --list-desks)\n"
           "  --preset NAME|N     a factory preset by name or index, else the user preset of that\n"
           "                      name (exact, else the only one that differs in case); a factory\n"
           "                      preset wins over a user preset of its name, with a warning\n"
           "                      (see --list-presets)\n"
           "  --state FILE        start from a saved state (as the Standalone's \"Save current state\" writes)\n"
           "  --seed N            the channel's Drift seed, 1 to 2147483632 (default: from --state,\n"
           "                      else a fresh one, printed so the render can be repeated)\n"
           "  --voicing N|latest  the version of the sound, 0 to " + latest + " or latest (" + latest + "): a song\n"
           "                      keeps the voicing it was made with (one saved before voicings\n"
           "                      existed plays 0), and this takes another for the render and\n"
           "                      --save-state (default: from --state, else what a new instance\n"
           "                      plays, " + forNewInstances + ")\n"
           "\n"
           "Pictures, states and reports\n"
           "  --plot FILE.png     the response curve of the resulting settings\n"
           "  --snapshot FILE.png the whole editor for the resulting settings (1472 x 790 at zoom 1)\n"
           "  --zoom Z            the editor's zoom in the snapshot, 0.8 to 2 (default 1)\n"
           "  --scale 1|2         pixel density of the snapshot (default 1)\n"
           "  --save-state FILE   save the resulting state to FILE\n"
           "  --save-preset NAME  save the resulting settings as the user preset NAME; refused when\n"
           "                      one of that name exists, and for a factory preset's name or index\n"
           "                      (--preset would always choose the factory preset)\n"
           "  --replace-preset NAME\n"
           "                      the same, replacing a user preset of that name\n"
           "  --json              report each file as one line of JSON; with a listing, the\n"
           "                      listing as one JSON document\n"
           "  --list-desks        list the desks, one a line: INDEX  NAME  DESCRIPTION\n"
           "  --list-presets      list the presets, one a line, the first word saying which kind:\n"
           "                        INDEX  CATEGORY: NAME     a factory preset (--preset INDEX)\n"
           "                        user  NAME                a user preset (--preset NAME)\n"
           "                        unreadable  NAME: WHY     a user preset file that cannot be used\n"
           "                        shadowed  NAME: WHICH     a user preset that --preset cannot reach,\n"
           "                                                  as a factory preset has its name or index\n"
           "                      A user preset's name holds no ':' and no space at either end.\n"
           "                      Standard output holds nothing else; where the user presets are\n"
           "                      kept is said on standard error\n"
           "  --list-params       list the parameters after a heading line, one a line in columns\n"
           "                      two or more spaces apart: ID, name, range, default, value (in\n"
           "                      the parameter's own units, as a preset file holds it), and the\n"
           "                      value as the chosen desk shows it. IDs hold no spaces; for the\n"
           "                      other columns a program reads --json\n"
           "  --help, --version\n"
           "\n"
           "User presets are text files, NAME.preset, in $XDG_DATA_HOME/tamsel-vuvezed/presets\n"
           "(by default ~/.local/share/tamsel-vuvezed/presets), shared with the plug-in: one\n"
           "parameter a line as ID = value, in the units --list-params lists; after '#', a comment.\n"
           "\n"
           "The report gives peaks and loudness in and out, the largest gain reduction, gate\n"
           "attenuation and preamp colour over the whole file, the final gain-match value,\n"
           "the voicing and the seed, then what --at changed (\"scripted comp_on=on at\n"
           "1.000 s (48000smp)\"); --json adds clipped_samples (0 when none clipped) and,\n"
           "for a script, scripted: one object per change with sample, seconds, id, value\n"
           "(as typed) and plain_value (in its own units).\n"
           "The gate's figure is what it held through 10 ms while its signal sounded (a gate\n"
           "closing on silence takes nothing out), and beside it how deep it typically went\n"
           "before it opened again, between the hits of a keyed drum (--json:\n"
           "gate_between_openings_db, null when it never opened again after closing).\n"
           "Loudness is integrated over the file (EBU R 128) as a listener hears it: a mono\n"
           "file counts as dual mono, the same signal from two speakers, so a mono input\n"
           "and the stereo output it becomes read alike.\n"
           "\n"
           "An option given twice takes its last value (--at adds a change each time).\n"
           "\n"
           "Exit status: 0 success, 1 a file failed (the others are still processed), 2 usage error;\n"
           "stopped by a signal, 128 + its number (130 Ctrl-C, 143 SIGTERM), with no half-written file left.\n";
}
