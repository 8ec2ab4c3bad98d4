// vuvezed-render: runs audio files through the plug-in without a host.

#include "ConsoleEditor.h"
#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "Automation.h"
#include "Batch.h"
#include "FileClashes.h"
#include "FileRenderer.h"
#include "FreshRender.h"
#include "Listings.h"
#include "ParameterSettings.h"
#include "PresetChoice.h"
#include "Printable.h"
#include "Report.h"
#include "RenderOptions.h"
#include "ReplacingFile.h"
#include "StrictUtf8.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr int exitOk = 0;
constexpr int exitFileFailed = 1;
constexpr int exitUsage = 2;

// State blocks are a few kilobytes; anything far larger is not one.
constexpr juce::int64 maxStateFileBytes = 1 << 20;

std::atomic<bool> interrupted { false };
std::atomic<int> stoppedBy { 0 };

void onSignal (int signal)
{
    stoppedBy = signal;
    interrupted = true; // the render stops at its next block and removes its partial file
}

// Ctrl-C, kill, a closed terminal and a closed pipe all stop the run the same
// way, at a point where no half-written file is left behind.
void stopCleanlyOnSignals()
{
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        std::signal (signal, onSignal);
    // Beyond a file size limit (ulimit -f) a write then fails like a full disk, and is reported.
    std::signal (SIGXFSZ, SIG_IGN);
}

// As a shell reports a process a signal ended: 128 + its number (130 for Ctrl-C, 143 for SIGTERM).
int stoppedExitCode()
{
    return 128 + stoppedBy.load();
}

int fail (const juce::String& message, int code)
{
    std::cerr << "vuvezed-render: " << message << std::endl;
    return code;
}

// What a listing or the help ends with: a full disk or a closed file behind
// standard output is a failure, not a success with nothing shown.
int listed()
{
    std::cout.flush();
    return std::cout ? exitOk : fail ("cannot write to standard output", exitFileFailed);
}

int listed (const Listing& listing)
{
    std::cout << listing.out << std::flush; // before the notes, where both reach one terminal
    if (listing.notes.isNotEmpty())
        std::cerr << "vuvezed-render: " << listing.notes << std::endl;
    return listed();
}

int findDesk (const juce::String& nameOrIndex)
{
    const auto text = nameOrIndex.trim();
    if (text.containsOnly ("0123456789") && text.length() == 1)
        return text.getIntValue() < cs::kNumDesks ? text.getIntValue() : -1;
    for (int i = 0; i < cs::kNumDesks; ++i)
        if (text.equalsIgnoreCase (cs::desk (i).name))
            return i;
    return -1;
}

juce::String deskChoices()
{
    juce::StringArray names;
    for (int i = 0; i < cs::kNumDesks; ++i)
        names.add (juce::String (i) + " \"" + cs::desk (i).name + "\"");
    return names.joinIntoString (", ");
}

// A name as it can be typed back to a shell.
juce::String shellWord (const juce::String& name)
{
    if (name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,+-"))
        return name;
    return "'" + name.replace ("'", "'\\''") + "'";
}

// The user presets whose names differ from `name` at most in case.
juce::StringArray userPresetsNamed (const presets::UserPresets& users, const juce::String& name)
{
    juce::StringArray names;
    for (const auto& p : users.scan())
        if (p.name.equalsIgnoreCase (name))
            names.add (p.name);
    return names;
}

// Factory presets first, by index and then by name, as before user presets
// existed: a command line that chose one still does. Only a name that no
// factory preset has is looked up among the user's presets.
int applyPreset (ConsoleProcessor& processor, const juce::String& nameOrIndex)
{
    const auto& users = processor.bank.users();
    const auto name = nameOrIndex.trim();
    if (const int index = findPreset (processor.bank.list(), nameOrIndex); index >= 0)
    {
        if (const auto same = userPresetsNamed (users, name); ! same.isEmpty())
            std::cerr << "vuvezed-render: a user preset is also named '" << (same.size() == 1 ? same[0] : name)
                      << "'; the factory preset is used" << std::endl;
        processor.bank.load (index);
        return exitOk;
    }

    const auto folder = "'" + users.folder().getFullPathName() + "'";
    juce::String problem;
    const auto user = users.find (name, problem);
    if (! user)
    {
        if (userPresetsNamed (users, name).size() > 1)
            return fail ("several user presets in " + folder + " are named '" + name
                             + "', differing only in case; give the name exactly as --list-presets lists it",
                         exitUsage);
        juce::StringArray names;
        for (const auto& p : processor.bank.list())
            names.add ("\"" + p.name + "\"");
        return fail ("unknown preset '" + nameOrIndex + "'; give an index 0-" + juce::String (processor.bank.size() - 1)
                         + " or one of " + names.joinIntoString (", ") + ", or the name of a user preset in " + folder
                         + " (--list-presets lists them all)",
                     exitUsage);
    }
    if (! user->readable())
        return fail ("cannot read user preset '" + user->name + "' from '"
                         + users.fileFor (user->name).getFullPathName() + "': " + printable (user->problem),
                     exitFileFailed);
    processor.bank.loadUser (user->preset);
    return exitOk;
}

bool loadState (ConsoleProcessor& processor, const juce::File& file, juce::String& error)
{
    const auto name = "'" + file.getFullPathName() + "'";
    if (! file.existsAsFile())
    {
        error = "state file " + name + " does not exist";
        return false;
    }
    if (file.getSize() > maxStateFileBytes)
    {
        error = "state file " + name + " is too large to be a TAMSEL Vuvezed state";
        return false;
    }
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
    {
        error = "cannot read state file " + name;
        return false;
    }
    const auto found = processor.loadState (block.getData(), (int) block.getSize());
    if (! found.loaded())
    {
        error = "state file " + name + " is not a TAMSEL Vuvezed state: " + printable (found.refused);
        return false;
    }
    for (const auto& what : found.damaged)
        std::cerr << "vuvezed-render: warning: state file " << name << ": damaged value " << printable (what) << std::endl;
    if (found.foreignDropped > 0)
        std::cerr << "vuvezed-render: warning: state file " << name << ": " << found.foreignDropped
                  << (found.foreignDropped == 1 ? " element naming no parameter of this build was" : " elements naming no parameter of this build were")
                  << " left out (it keeps a later version's parameters, " << SongLayout::maxForeign
                  << " at most, each with a plain number, and none in the other A/B slot)" << std::endl;
    return true;
}

// Writes `data` beside `file` and renames it into place when complete.
// `why` says what went wrong, as the system put it.
bool writeWhole (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write, juce::String& why)
{
    if (! file.getParentDirectory().isDirectory())
    {
        why = "its folder does not exist";
        return false;
    }
    ReplacingFile whole (file);
    bool written = false;
    if (! interrupted)
    {
        auto stream = whole.open (why);
        if (stream == nullptr)
            return false;
        written = write (*stream); // a failed write is also kept in the outcome and refused by commit()
    }
    // A signal during a long drawing or write: nothing of it may stay.
    if (interrupted)
    {
        why = "interrupted";
        return false;
    }
    // A writer can give up without the stream failing (an encoder out of memory).
    if (! written)
    {
        why = whole.failure().isNotEmpty() ? whole.failure() : juce::String ("the content could not be made");
        return false;
    }
    return whole.commit (why);
}

bool savePicture (const juce::Image& image, const juce::File& file, juce::String& why)
{
    return writeWhole (
        file, [&image] (juce::OutputStream& s) { return juce::PNGImageFormat().writeImageToStream (image, s); }, why);
}

bool saveState (ConsoleProcessor& processor, const juce::File& file, juce::String& why)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return writeWhole (file, [&block] (juce::OutputStream& s) { return s.write (block.getData(), block.getSize()); }, why);
}

// Pictures come from a real editor and its look, so they match what a user sees.
bool savePictures (ConsoleProcessor& processor, const RenderOptions& options, juce::String& error)
{
    processor.timerCallback(); // the desk in use follows the settings, as it would within 100 ms
    auto editor = std::make_unique<ConsoleEditor> (processor);
    editor->setZoom (options.zoom);

    juce::String why;
    if (options.snapshot != juce::File()
        && ! savePicture (editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) options.scale),
                          options.snapshot, why))
    {
        error = "cannot write snapshot '" + options.snapshot.getFullPathName() + "': " + why;
        return false;
    }
    if (options.plot != juce::File())
    {
        CurveView curve (processor);
        curve.setLookAndFeel (&editor->getLookAndFeel());
        curve.setSize (1200, 420);
        if (! savePicture (curve.createComponentSnapshot (curve.getLocalBounds(), true, 1.0f), options.plot, why))
        {
            error = "cannot write plot '" + options.plot.getFullPathName() + "': " + why;
            return false;
        }
    }
    return true;
}

// A one-line progress bar on a terminal, for renders that take a while.
class Progress
{
public:
    explicit Progress (const juce::String& name) : label (name), start (juce::Time::getMillisecondCounterHiRes()) {}
    ~Progress() { clear(); }

    // Takes the bar off the line, before other text is printed there.
    void clear()
    {
        if (shown)
            std::cerr << "\r\033[K" << std::flush;
        shown = false;
        last = -1;
    }

    void operator() (double fraction)
    {
        if (! onTerminal || juce::Time::getMillisecondCounterHiRes() - start < 1000.0)
            return;
        const int percent = (int) (fraction * 100.0);
        if (percent == last)
            return;
        last = percent;
        shown = true;
        const int filled = percent / 4;
        std::cerr << "\r[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", 25 - filled)
                  << "] " << juce::String (percent).paddedLeft (' ', 3) << "%  " << label << std::flush;
    }

private:
    juce::String label;
    double start;
    bool onTerminal = isatty (STDERR_FILENO) != 0;
    bool shown = false;
    int last = -1;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's timer needs a message manager

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // The framework's strings copy an overlong form past what they measured: refuse it first.
        if (! presets::isStrictUtf8 (argv[i], std::strlen (argv[i])))
            return fail ("argument " + juce::String (i) + " is not UTF-8 text", exitUsage);
        args.add (juce::String::fromUTF8 (argv[i]));
    }

    // Made first: the command line may name only its parameters.
    ConsoleProcessor processor;

    juce::String error;
    const auto options = parseRenderOptions (args, parameterIds (processor), error);
    if (! options)
        return fail (error, exitUsage);
    // Before anything is written: no file the run writes may be one it reads or another it writes.
    if (const auto clash = fileClash (*options); clash.isNotEmpty())
        return fail (clash, exitUsage);
    stopCleanlyOnSignals();

    if (options->showHelp)
    {
        std::cout << renderUsage();
        return listed();
    }
    if (options->showVersion)
    {
        std::cout << "vuvezed-render " << JucePlugin_VersionString << "\n";
        return listed();
    }
    if (options->listPresets)
        return listed (presetsListing (processor.bank.users(), options->json));
    if (options->listDesks)
        return listed (desksListing (options->json));

    const int desk = options->desk.isNotEmpty() ? findDesk (options->desk) : -2;
    if (desk == -1)
        return fail ("unknown desk '" + options->desk + "'; the desks are " + deskChoices(), exitUsage);

    if (options->stateIn != juce::File() && ! loadState (processor, options->stateIn, error))
        return fail (error, exitFileFailed);

    if (options->preset.isNotEmpty())
        if (const int code = applyPreset (processor, options->preset); code != exitOk)
            return code;

    if (desk >= 0 && ! applyParameterSetting (processor, "desk", juce::String (desk), error))
        return fail (error, exitUsage);

    // The desk first: values given as text ("2 kHz") are read on the desk they will play on.
    for (const bool deskPass : { true, false })
    {
        for (const auto& setting : options->settings)
            if ((setting.id == "desk") == deskPass && ! applyParameterSetting (processor, setting.id, setting.value, error))
                return fail (error, exitUsage);
        processor.timerCallback();
    }

    if (options->seed)
        processor.setSeed (*options->seed);
    // Last: it takes another voicing for a song from --state, never a preset's or a setting's.
    if (options->voicing)
        processor.setVoicing (*options->voicing);

    // A bad scripted value is refused before anything is written, where the
    // order of the points, and so the desk each is read on, is the same at any rate.
    if (std::vector<ScheduledChange> checked;
        scriptOrderKnownWithoutRate (options->script)
        && ! scheduleScript (processor, options->script, std::nullopt, 0, {}, checked, error))
        return fail (error, exitUsage);

    if (options->listParams)
    {
        processor.timerCallback();
        return listed (paramsListing (processor, options->json));
    }

    const auto interruptedBeforeAudio = [] {
        return fail ("interrupted; the files written so far are whole, nothing else was written", stoppedExitCode());
    };

    // Refused before any file is written: replacing a preset is asked for by name.
    const auto& presetName = options->presetOut;
    // --preset looks among the factory presets first, so such a user preset could never be chosen here.
    if (const int factory = presetName.isNotEmpty() ? findPreset (processor.bank.list(), presetName) : -1; factory >= 0)
    {
        const auto& taken = processor.bank.list()[(size_t) factory];
        const bool byIndex = ! presetName.trim().equalsIgnoreCase (taken.name);
        return fail ("'" + presetName + "' is " + (byIndex ? "the index" : "the name") + " of the factory preset '"
                         + taken.category + ": " + taken.name + "', which --preset " + shellWord (presetName)
                         + " always chooses; give the user preset another name",
                     exitUsage);
    }
    if (presetName.isNotEmpty() && ! options->replacesPreset && processor.bank.users().exists (presetName))
        return fail ("a user preset named '" + presetName + "' exists; give --replace-preset " + shellWord (presetName)
                         + " to replace it",
                     exitUsage);
    // Saved first, so that a state saved too names it as the current preset, as in the plug-in.
    if (presetName.isNotEmpty())
    {
        if (interrupted)
            return interruptedBeforeAudio();
        if (const auto clash = processor.bank.users().caseClash (presetName); clash.isNotEmpty())
            return fail ("a user preset named '" + clash + "' exists, which differs from '" + presetName
                             + "' only in case; other systems would take the two for one file",
                         exitUsage);
        if (! processor.saveUserPreset (presetName, error, options->replacesPreset))
            return fail (error, exitFileFailed);
        std::cout << "saved user preset '" << presetName << "' in "
                  << processor.bank.users().fileFor (presetName).getFullPathName() << std::endl;
    }

    juce::String why;
    if (options->stateOut != juce::File() && ! saveState (processor, options->stateOut, why))
        return interrupted ? interruptedBeforeAudio()
                           : fail ("cannot write state file '" + options->stateOut.getFullPathName() + "': " + why, exitFileFailed);

    if ((options->snapshot != juce::File() || options->plot != juce::File()) && ! savePictures (processor, *options, error))
        return interrupted ? interruptedBeforeAudio() : fail (error, exitFileFailed);
    if (interrupted)
        return fail ("interrupted; the files written so far are whole, nothing else was written", stoppedExitCode());

    if (! options->renders())
        return exitOk;

    if (options->outDir != juce::File() && ! options->outDir.isDirectory() && ! options->outDir.createDirectory())
        return fail ("cannot create the output folder '" + options->outDir.getFullPathName() + "'", exitFileFailed);


    // A stored state or a preset can leave a key switch on: without a key it changes the whole render.
    if (options->key == juce::File())
        for (const auto& warning : keylessWarnings (processor.currentParams()))
            std::cerr << "vuvezed-render: " << warning << std::endl;

    // Every file starts from the same settings and channel, as a fresh copy of the plug-in would.
    juce::MemoryBlock settings;
    processor.getStateInformation (settings);

    const auto& inputs = options->inputs;
    Progress progress (inputs.size() == 1 ? inputs[0].getFileName() : juce::String ((int) inputs.size()) + " files");
    BatchRun run;
    run.render = [&] (size_t index, const std::function<void (double)>& fileProgress)
    { return renderWithFreshInstance (*options, settings, inputs[index], fileProgress, &interrupted); };
    run.finished = [&] (size_t, const BatchResult& result)
    {
        progress.clear();
        if (result.ok)
        {
            std::cout << result.line << std::endl;
            if (result.warning.isNotEmpty())
                std::cerr << "vuvezed-render: " << result.warning << std::endl;
        }
        else
            fail (result.error, exitFileFailed);
    };
    run.progress = [&progress] (double f) { progress (f); };
    const int failed = renderBatch (inputs, options->jobs > 0 ? options->jobs : defaultJobs(), run, interrupted);
    progress.clear();

    if (interrupted)
        return fail ("interrupted; finished files are kept, unfinished ones were removed", stoppedExitCode());
    if (failed > 0)
    {
        if (options->inputs.size() > 1)
            fail (juce::String (failed) + " of " + juce::String ((int) options->inputs.size()) + " files failed", exitFileFailed);
        return exitFileFailed;
    }
    return exitOk;
}
