#pragma once

// What every renderer test needs: running the built renderer, writing and
// reading test files, and a scratch folder of the test's own.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace renderTest
{
struct Run
{
    int exitCode;
    juce::String output;
};

// Runs the renderer; `output` holds what it printed on standard output and
// standard error, or with `streams` set to wantStdOut, what a pipe reads.
inline Run runRenderer (const juce::StringArray& args,
                        int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    juce::StringArray command { VUVEZED_RENDER_PATH };
    command.addArray (args);
    juce::ChildProcess child;
    if (! child.start (command, streams))
        return { -1, "could not start " + command[0] };
    auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), text };
}

// Writes a test tone file: a 220 Hz sine on the left, 330 Hz on the right.
inline void writeTone (juce::AudioFormat& format, const juce::File& file, int channels, double rate, int bits, int n)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * i / rate));

    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (b, 0, n);
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 0;
    int bits = 0;
};

inline Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio a;
    if (reader == nullptr)
        return a;
    a.rate = reader->sampleRate;
    a.bits = (int) reader->bitsPerSample;
    a.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&a.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return a;
}

class Renderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of this process's own: CTest runs tests side by side, and
        // a shared name let one test's clean-up delete another's files.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("vuvezed-render-test-" + juce::String ((int) ::getpid()));
        dir.deleteRecursively();
        ASSERT_TRUE (dir.createDirectory());
        // The renderer reads and writes user presets: never the real ones.
        if (const char* kept = std::getenv ("XDG_DATA_HOME"))
            keptDataHome = kept;
        ::setenv ("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (keptDataHome)
            ::setenv ("XDG_DATA_HOME", keptDataHome->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        dir.deleteRecursively();
    }

    // What XDG_DATA_HOME names for the renderers a test runs, and the preset folder in it.
    juce::File dataHome() const { return dir.getChildFile ("data"); }
    juce::File presetFolder() const { return dataHome().getChildFile ("tamsel-vuvezed/presets"); }

    juce::File file (const char* name) const { return dir.getChildFile (name); }
    juce::String path (const char* name) const { return file (name).getFullPathName(); }

    juce::File dir;
    juce::WavAudioFormat wav;

private:
    std::optional<std::string> keptDataHome;
};
} // namespace renderTest

using namespace renderTest;
