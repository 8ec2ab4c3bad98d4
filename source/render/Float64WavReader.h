#pragma once

#include "InputCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reads a WAV of 64-bit float samples (which JUCE's WAV reader cannot) as
// 32-bit float, from where and as `check` found the data.
class Float64WavReader : public juce::AudioFormatReader
{
public:
    Float64WavReader (juce::InputStream* stream, const InputCheck& check);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    double sampleAt (int index) const;

    juce::int64 dataStart;
    juce::HeapBlock<double> frames;
    static constexpr int framesPerRead = 1024;
};
