#include "FileRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), ec)
           && ! ec;
}

namespace
{
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input, juce::String& error)
{
    const auto name = "'" + input.getFullPathName() + "'";
    if (input.isDirectory())
    {
        error = "input " + name + " is a folder, not an audio file";
        return nullptr;
    }
    if (! input.existsAsFile())
    {
        error = "input " + name + " does not exist";
        return nullptr;
    }

    juce::FileInputStream probe (input);
    if (probe.failedToOpen())
    {
        error = "cannot open input " + name + ": " + probe.getStatus().getErrorMessage();
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
    {
        error = "cannot read input " + name + ": not a WAV, AIFF or FLAC audio file";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "input " + name + " has " + juce::String (reader->numChannels)
                + " channels; only mono and stereo files can be processed";
        return nullptr;
    }
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
    {
        error = "input " + name + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return nullptr;
    }
    return reader;
}
} // namespace

bool renderFile (juce::AudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    auto reader = openInput (options.input, error);
    if (reader == nullptr)
        return false;

    const int inChannels = (int) reader->numChannels;
    if (options.mono && inChannels != 1)
    {
        error = "--mono needs a mono input, but '" + options.input.getFullPathName() + "' is stereo";
        return false;
    }

    const auto inSet = inChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    const auto outSet = options.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (outSet);
    if (! processor.setBusesLayout (layout))
    {
        error = "the plug-in refused the channel layout for '" + options.input.getFullPathName() + "'";
        return false;
    }

    const int outChannels = outSet.size();
    const int bufferChannels = juce::jmax (inChannels, outChannels);
    const int blockSize = options.blockSize;
    const double sampleRate = reader->sampleRate;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto outName = "'" + options.output.getFullPathName() + "'";
    if (! options.output.getParentDirectory().isDirectory())
    {
        error = "cannot write " + outName + ": its folder does not exist";
        return false;
    }

    juce::TemporaryFile temp (options.output, juce::TemporaryFile::useHiddenFile);
    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
    {
        error = "cannot write " + outName + ": "
                + (stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String ("no write access"));
        return false;
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) outChannels, 24, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write " + outName + ": no 24-bit WAV writer for this format";
        return false;
    }
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::MidiBuffer midi;
    const juce::int64 total = reader->lengthInSamples;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        const int n = (int) juce::jmin<juce::int64> (blockSize, total - pos);
        buffer.clear();
        if (! reader->read (buffer.getArrayOfWritePointers(), inChannels, pos, n))
        {
            error = "cannot read input '" + options.input.getFullPathName() + "' at sample " + juce::String (pos);
            return false;
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), bufferChannels, n);
        processor.processBlock (block, midi);

        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
        {
            error = "cannot write " + outName + ": write failed (disk full?)";
            return false;
        }
    }

    writer.reset(); // finishes the header and closes the file

    // A full disk can go unnoticed until the last buffered bytes are flushed.
    if (temp.getFile().getSize() < total * outChannels * 3)
    {
        error = "cannot write " + outName + ": the file came out short (disk full?)";
        return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + outName + ": could not move the finished file into place";
        return false;
    }
    return true;
}
