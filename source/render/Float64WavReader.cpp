#include "Float64WavReader.h"

#include <cstring>

Float64WavReader::Float64WavReader (juce::InputStream* stream, const InputCheck& check)
    : juce::AudioFormatReader (stream, "WAV"), dataStart (check.dataStart)
{
    sampleRate = check.sampleRate;
    numChannels = (unsigned int) check.channels;
    lengthInSamples = check.frames;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    frames.malloc ((size_t) framesPerRead * numChannels);
}

double Float64WavReader::sampleAt (int index) const
{
    uint64_t bits;
    std::memcpy (&bits, frames.getData() + index, sizeof bits);
    bits = juce::ByteOrder::swapIfBigEndian (bits); // stored little-endian
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

bool Float64WavReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;
    const int channels = (int) numChannels;
    if (! input->setPosition (dataStart + startSampleInFile * channels * (juce::int64) sizeof (double)))
        return false;

    while (numSamples > 0)
    {
        const int count = juce::jmin (framesPerRead, numSamples);
        const int bytes = count * channels * (int) sizeof (double);
        const int got = input->read (frames.getData(), bytes);
        if (got < bytes)
            std::memset (reinterpret_cast<char*> (frames.getData()) + juce::jmax (0, got), 0, (size_t) (bytes - juce::jmax (0, got)));
        for (int c = 0; c < numDestChannels; ++c)
            if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
                for (int i = 0; i < count; ++i)
                    dest[startOffsetInDestBuffer + i] = c < channels ? (float) sampleAt (i * channels + c) : 0.0f;
        startOffsetInDestBuffer += count;
        numSamples -= count;
    }
    return true;
}
