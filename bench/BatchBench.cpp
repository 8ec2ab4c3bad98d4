// A batch of eight 30-second stereo files through vuvezed-render's batch
// code, one file at a time and N at once (wall-clock time per batch).
//   make bench

#include "Batch.h"
#include "ConsoleProcessor.h"
#include "FreshRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int files = 8;
constexpr int seconds = 30;

// Written once per run of the benchmarks, removed at exit.
struct BatchFolder
{
    // Used as a unique path that the constructor turns into a directory, so the destructor has to
    // delete it with everything inside, rendered output included.
    juce::TemporaryFile folder;
    std::vector<juce::File> inputs;

    BatchFolder()
    {
        folder.getFile().createDirectory();
        juce::WavAudioFormat wav;
        juce::Random random (3);
        // One buffer of 1,440,000 frames per channel serves every take; each pass of the loop
        // overwrites all of it.
        juce::AudioBuffer<float> audio (2, 48000 * seconds);
        for (int f = 0; f < files; ++f)
        {
            // Each take gets its own pitch. The largest product, 8 * 1,439,999 = 11,519,992, fits
            // an int and stays below 2^24, so the cast to float is exact.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (c, i, 0.3f * std::sin (0.01f * (float) ((f + 1) * i)) + 0.1f * (random.nextFloat() - 0.5f));
            inputs.push_back (folder.getFile().getChildFile ("take" + juce::String (f) + ".wav"));
            // The writer takes over the released stream. Its destruction at the end of each pass
            // completes the WAV header and closes the file before a batch reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (inputs.back().createOutputStream().release(), 48000.0, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }

    ~BatchFolder() { folder.getFile().deleteRecursively(); }
};

void batchOfEightFiles (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Static, so both job counts read the same files, written on the first call and outside the
    // timed loop.
    static BatchFolder batch;
    RenderOptions options;
    options.inputs = batch.inputs;
    options.outDir = batch.folder.getFile().getChildFile ("out");
    options.outDir.createDirectory();
    juce::MemoryBlock settings;
    {
        // Lives only long enough to save its state; the fixed seed gives every render the same
        // starting settings.
        ConsoleProcessor processor;
        processor.bank.load (8);
        processor.setSeed (7);
        processor.getStateInformation (settings);
    }
    const std::atomic<bool> interrupted { false };
    BatchRun run;
    // Captures by reference, so the options, settings and flag must outlive the run.
    run.render = [&] (size_t index, const std::function<void (double)>& progress)
    { return renderWithFreshInstance (options, settings, options.inputs[index], progress, &interrupted); };

    for (auto _ : state)
        if (renderBatch (options.inputs, (int) state.range (0), run, interrupted) != 0)
            state.SkipWithError ("a file failed");
    state.SetLabel ((juce::String (files) + " x " + juce::String (seconds) + " s").toStdString());
}
} // namespace

// Real time, because the main thread's CPU time would leave out work done on other threads.
BENCHMARK (batchOfEightFiles)->ArgName ("jobs")->Arg (1)->Arg (2)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (1);
