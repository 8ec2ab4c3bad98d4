// vuvezed-render: runs audio files through the plug-in without a host.

#include "ConsoleProcessor.h"
#include "FileRenderer.h"
#include "ParameterSettings.h"
#include "PresetChoice.h"
#include "RenderOptions.h"

#include <iostream>

namespace
{
constexpr int exitOk = 0;
constexpr int exitFileFailed = 1;
constexpr int exitUsage = 2;

// State blocks are a few kilobytes; anything far larger is not one.
constexpr juce::int64 maxStateFileBytes = 1 << 20;

int fail (const juce::String& message, int code)
{
    std::cerr << "vuvezed-render: " << message << std::endl;
    return code;
}

void listPresets()
{
    const auto list = presets::factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
        std::cout << juce::String ((int) i).paddedLeft (' ', 2) << "  " << list[i].category << ": " << list[i].name
                  << "\n";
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
    if (! ConsoleProcessor::isStateBlock (block.getData(), (int) block.getSize()))
    {
        error = "state file " + name + " is not a TAMSEL Vuvezed state";
        return false;
    }
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return true;
}

bool saveSnapshot (ConsoleProcessor& processor, const juce::File& file, int scale, juce::String& error)
{
    processor.timerCallback(); // the desk in use follows the settings, as it would within 100 ms
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) scale);
    editor.reset();

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    if (file.getParentDirectory().isDirectory())
    {
        juce::FileOutputStream stream (temp.getFile());
        written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }
    if (! written || ! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write snapshot '" + file.getFullPathName() + "'";
        return false;
    }
    return true;
}

bool saveState (ConsoleProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    if (! file.getParentDirectory().isDirectory() || ! temp.getFile().replaceWithData (block.getData(), block.getSize())
        || ! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write state file '" + file.getFullPathName() + "'";
        return false;
    }
    return true;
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
    if (options->listPresets)
    {
        listPresets();
        return exitOk;
    }

    if (options->render && isSameFile (options->input, options->output))
        return fail ("the output '" + options->output.getFullPathName() + "' is the input; choose another name",
                     exitUsage);

    ConsoleProcessor processor;

    if (options->stateIn != juce::File() && ! loadState (processor, options->stateIn, error))
        return fail (error, exitFileFailed);

    if (options->preset.isNotEmpty())
    {
        const int index = findPreset (processor.bank.list(), options->preset);
        if (index < 0)
            return fail ("unknown preset '" + options->preset + "' (see --list-presets)", exitUsage);
        processor.bank.load (index);
    }

    for (const auto& setting : options->settings)
        if (! applyParameterSetting (processor, setting.id, setting.value, error))
            return fail (error, exitUsage);

    if (options->seed)
        processor.seed = *options->seed;

    if (options->stateOut != juce::File() && ! saveState (processor, options->stateOut, error))
        return fail (error, exitFileFailed);

    if (options->snapshot != juce::File() && ! saveSnapshot (processor, options->snapshot, options->scale, error))
        return fail (error, exitFileFailed);

    if (! options->render)
        return exitOk;

    if (! renderFile (processor, *options, error))
        return fail (error, exitFileFailed);

    // The seed is printed so that any render can be repeated exactly with --seed.
    std::cout << "wrote " << options->output.getFullPathName() << " (seed " << processor.seed.load() << ")"
              << std::endl;
    return exitOk;
}
