#include "FileRenderer.h"
#include "Float64WavReader.h"
#include "InputCheck.h"
#include "ReplacingFile.h"
#include "WatchedFileStream.h"

#include "ConsoleProcessor.h"
#include "InputSafety.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ebur128.h>

#include <cmath>
#include <filesystem>
#include <memory>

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
// Whether anything has the name, a link to nothing included.
bool nameTaken (const juce::File& f)
{
    std::error_code ec;
    return std::filesystem::exists (std::filesystem::symlink_status (f.getFullPathName().toStdString(), ec));
}

// An audio file opened for the render: its reader, and the open file under
// it, watched for another program changing it while it is read.
struct OpenedInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedFileStream* file = nullptr; // owned by the reader
    juce::String role;                 // "input" or "key", as errors name it
};

OpenedInput openInput (const juce::File& input, juce::String& error, const juce::String& role = "input")
{
    const auto name = "'" + input.getFullPathName() + "'";
    if (input.isDirectory())
    {
        error = role + " " + name + " is a folder, not an audio file";
        return {};
    }
    if (! input.existsAsFile())
    {
        error = role + " " + name + " does not exist";
        return {};
    }

    // Checked and read from one open file: what the check passed is what is read.
    auto stream = std::make_unique<WatchedFileStream> (input);
    if (stream->openError().isNotEmpty())
    {
        error = "cannot open " + role + " " + name + ": " + stream->openError();
        return {};
    }

    // The reader is chosen by what the file holds, whatever its name says;
    // a file that cannot be read whole is refused before anything is rendered.
    const auto check = checkInput (*stream);
    if (check.problem.isNotEmpty())
    {
        error = role + " " + name + " " + check.problem;
        return {};
    }
    stream->setPosition (0);
    auto* file = stream.get();
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (check.container == InputCheck::Container::wav && check.float64)
        reader = std::make_unique<Float64WavReader> (stream.release(), check);
    else if (check.container == InputCheck::Container::wav)
        reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    else if (check.container == InputCheck::Container::aiff)
        reader.reset (juce::AiffAudioFormat().createReaderFor (stream.release(), true));
    else if (check.container == InputCheck::Container::flac)
        reader.reset (juce::FlacAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        error = "cannot read " + role + " " + name + ": not a WAV, AIFF or FLAC audio file";
        return {};
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = role + " " + name + " has " + juce::String (reader->numChannels)
                + " channels; only mono and stereo files can be processed";
        return {};
    }
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
    {
        error = role + " " + name + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return {};
    }
    return { std::move (reader), file, role };
}

// Why a render stops when another program changed its input (or key) under
// it: the frame the file now ends at when it was cut short (its header still
// promising what it did), else that it changed.
juce::String howItChanged (OpenedInput& in, const juce::File& file, juce::int64 position)
{
    const auto frames = in.reader->lengthInSamples;
    const auto name = "'" + file.getFullPathName() + "'";
    if (const auto why = in.file->readError(); why.isNotEmpty())
        return "cannot read " + in.role + " " + name + " at sample " + juce::String (position) + ": " + why;
    const auto now = checkInput (*in.file);
    auto present = now.frames == frames ? now.framesPresent : std::nullopt;
    // Cut into its header (emptied to be written again, say): none of its audio is left.
    if (! present && now.frames == 0 && in.file->getTotalLength() < in.file->sizeWhenOpened())
        present = 0;
    if (present)
        return in.role + " " + name + " ends at frame " + juce::String (*present) + " of " + juce::String (frames)
               + ": it was cut short during the render";
    return in.role + " " + name + " changed during the render";
}

// Integrated loudness (EBU R 128) of what is fed to it, as a listener hears
// it: a mono file counts as dual mono (the same signal from two speakers,
// 3 dB over one channel alone), so a mono input and the stereo output it
// becomes read alike.
class Loudness
{
public:
    Loudness (int channels, double rate) : state (ebur128_init ((unsigned) channels, (unsigned long) rate, EBUR128_MODE_I))
    {
        if (state != nullptr && channels == 1)
            ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);
    }
    ~Loudness()
    {
        if (state != nullptr)
            ebur128_destroy (&state);
    }

    void add (const juce::AudioBuffer<float>& buffer, int channels, int n)
    {
        if (state == nullptr)
            return;
        interleaved.resize ((size_t) (channels * n));
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t) (i * channels + c)] = buffer.getSample (c, i);
        ebur128_add_frames_float (state, interleaved.data(), (size_t) n);
    }

    double integrated() const
    {
        double lufs = -HUGE_VAL;
        if (state != nullptr)
            ebur128_loudness_global (state, &lufs);
        return lufs;
    }

private:
    ebur128_state* state;
    std::vector<float> interleaved;
};

// The input's peak and loudness as the strip hears it (cs::heardSample: a NaN
// or infinite sample as silence), from a copy: the strip gets the file's own samples.
void measureAsHeard (const juce::AudioBuffer<float>& input, int channels, int n, juce::AudioBuffer<float>& heard,
                     float& peak, Loudness& loudness)
{
    for (int c = 0; c < channels; ++c)
    {
        const float* x = input.getReadPointer (c);
        float* y = heard.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            y[i] = cs::heardSample (x[i]);
        peak = juce::jmax (peak, heard.getMagnitude (c, 0, n));
    }
    loudness.add (heard, channels, n);
}

float peakDb (float peak)
{
    return peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

// The renderer takes out the latency the plug-in had at the start; a quality
// changed on the way moves what follows in time, and the user must know.
juce::String latencyWarning (const juce::File& output, const ScriptPoint& point, int atStart, int now)
{
    const int moved = now - atStart;
    juce::String line = "warning: '" + output.getFullPathName() + "': " + point.asTyped() + " changes the latency to "
                        + juce::String (now) + " samples; ";
    if (moved == 0)
        return line + "from there the output lines up with the input again";
    return line + "from there on the output comes " + juce::String (std::abs (moved)) + " samples "
           + (moved > 0 ? "later" : "earlier") + " than the input (only the latency at the start, "
           + juce::String (atStart) + ", is taken out)";
}

// Samples that a fixed-point writer will clamp to full scale.
juce::int64 samplesBeyondFullScale (const juce::AudioBuffer<float>& buffer, int n)
{
    juce::int64 count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* x = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            count += std::abs (x[i]) > 1.0f ? 1 : 0;
    }
    return count;
}
} // namespace

bool renderFile (juce::AudioProcessor& processor, const RenderOptions& options, const juce::File& input,
                 const juce::File& output, RenderReport& report, juce::String& error,
                 const std::function<void (RenderReport&)>& afterBlock, const std::function<void (double)>& progress,
                 const std::atomic<bool>* cancel)
{
    report = RenderReport();
    report.input = input;
    report.output = output;

    auto opened = openInput (input, error);
    auto& reader = opened.reader;
    if (reader == nullptr)
        return false;

    const auto inName = "'" + input.getFullPathName() + "'";
    const auto outName = "'" + output.getFullPathName() + "'";
    if (isSameFile (input, output))
    {
        error = "the output " + outName + " is the input; choose another name";
        return false;
    }

    const int inChannels = (int) reader->numChannels;
    if (options.mono && inChannels != 1)
    {
        error = "--mono needs a mono input, but " + inName + " is stereo";
        return false;
    }

    // Before anything is written: a point the file never reaches is most likely a typo.
    if (! options.script.empty()
        && ! scheduleScript (processor, options.script, reader->sampleRate, reader->lengthInSamples, input, report.script,
                             error))
        return false;

    // The key, when given, goes to the processor's second input, as a host's side-chain does.
    OpenedInput key;
    auto& keyReader = key.reader;
    if (options.key != juce::File())
    {
        key = openInput (options.key, error, "key");
        if (keyReader == nullptr)
            return false;
        if (keyReader->sampleRate != reader->sampleRate)
        {
            error = "the key '" + options.key.getFullPathName() + "' is at " + juce::String (keyReader->sampleRate)
                    + " Hz but the input " + inName + " at " + juce::String (reader->sampleRate)
                    + " Hz; resample one to match";
            return false;
        }
        report.key = options.key;
    }
    const int keyChannels = keyReader != nullptr ? (int) keyReader->numChannels : 0;

    const auto inSet = inChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    const auto outSet = options.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (outSet);
    for (int bus = 1; bus < processor.getBusCount (true); ++bus)
        layout.inputBuses.add (bus == 1 && keyChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyChannels)
                                                           : juce::AudioChannelSet::disabled());
    if (! processor.setBusesLayout (layout))
    {
        error = "the plug-in refused the channel layout for " + inName;
        return false;
    }

    const int outChannels = outSet.size();
    const int bufferChannels = juce::jmax (inChannels + keyChannels, outChannels);
    const int blockSize = options.blockSize;
    const double sampleRate = reader->sampleRate;
    // A file is rendered offline: the offline quality applies, as in a host's export.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    if (! output.getParentDirectory().isDirectory())
    {
        error = "cannot write " + outName + ": its folder does not exist";
        return false;
    }

    const bool flac = outputFormat (options) == "flac";
    const bool floatOut = options.bits == "32f";
    const int bits = floatOut ? 32
                     : options.bits.isNotEmpty()
                         ? options.bits.getIntValue()
                         : (flac ? 24 : juce::jlimit (16, 32, (int) reader->bitsPerSample));
    const int outBits = flac ? juce::jmin (bits, 24) : bits;

    ReplacingFile file (output);
    juce::String why;
    auto stream = file.open (why);
    if (stream == nullptr)
    {
        error = "cannot write " + outName + ": " + why;
        return false;
    }

    std::unique_ptr<juce::AudioFormat> format;
    if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) outChannels, outBits, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write " + outName + ": no " + juce::String (outBits) + "-bit " + (flac ? "FLAC" : "WAV")
                + " writer for " + juce::String (sampleRate) + " Hz";
        return false;
    }
    stream.release(); // the writer owns it now
    const bool clamps = ! writer->isFloatingPoint();
    juce::int64 clipped = 0;

    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::MidiBuffer midi;
    const juce::int64 total = reader->lengthInSamples;
    Loudness inLoudness (inChannels, sampleRate), outLoudness (outChannels, sampleRate);
    juce::AudioBuffer<float> heard (inChannels, blockSize);
    float inPeak = 0.0f, outPeak = 0.0f;

    // As a host's export does: the plug-in's delay is run out with silence at
    // the end and cut from the start, so the output lines up with the input.
    const juce::int64 latency = juce::jmax (0, processor.getLatencySamples());
    const juce::int64 processed = total + latency;

    // A scripted change splits the block it falls in, so that it plays from
    // its own sample, whatever the block size.
    auto& parameters = processor.getParameters();
    size_t nextChange = 0;
    const int latencyAtStart = processor.getLatencySamples();
    int latencyTold = latencyAtStart;

    int n = 0;
    for (juce::int64 pos = 0; pos < processed; pos += n)
    {
        if (cancel != nullptr && cancel->load())
        {
            error = "interrupted while writing " + outName + "; nothing written";
            return false;
        }

        bool changed = false;
        for (; nextChange < report.script.size() && report.script[nextChange].sample == pos; ++nextChange)
        {
            // As a host's automation: no gesture, so nothing is recorded as an edit.
            const auto& change = report.script[nextChange];
            parameters[change.parameter]->setValueNotifyingHost (change.normalised);
            changed = true;
        }
        if (changed)
            if (auto* console = dynamic_cast<ConsoleProcessor*> (&processor))
            {
                // What the message thread does within 100 ms of a click: the
                // desk's texts follow, and the host is told a new latency.
                console->timerCallback();
                if (const int told = processor.getLatencySamples(); told != latencyTold)
                {
                    latencyTold = told;
                    report.warnings.add (latencyWarning (output, report.script[nextChange - 1].point, latencyAtStart, told));
                }
            }
        n = (int) juce::jmin<juce::int64> (blockSize, processed - pos);
        if (nextChange < report.script.size())
            n = (int) juce::jmin<juce::int64> (n, report.script[nextChange].sample - pos);
        const int fromFile = (int) juce::jlimit<juce::int64> (0, n, total - pos);
        buffer.clear();
        if (fromFile > 0 && ! reader->read (buffer.getArrayOfWritePointers(), inChannels, pos, fromFile))
        {
            error = "cannot read input " + inName + " at sample " + juce::String (pos);
            return false;
        }
        // A shorter key is followed by silence; a longer one is cut at the input's end.
        const juce::int64 keyLength = keyReader != nullptr ? juce::jmin (keyReader->lengthInSamples, total) : 0;
        const int fromKey = (int) juce::jlimit<juce::int64> (0, n, keyLength - pos);
        if (fromKey > 0
            && ! keyReader->read (buffer.getArrayOfWritePointers() + inChannels, keyChannels, pos, fromKey))
        {
            error = "cannot read the key '" + options.key.getFullPathName() + "' at sample " + juce::String (pos);
            return false;
        }
        // What a reader gives for frames the file lost is silence, not the file: none of it may be written.
        const bool inputChanged = fromFile > 0 && opened.file->changed();
        if (inputChanged || (fromKey > 0 && key.file->changed()))
        {
            error = (inputChanged ? howItChanged (opened, input, pos) : howItChanged (key, options.key, pos))
                    + "; nothing written";
            return false;
        }
        if (fromFile > 0)
            measureAsHeard (buffer, inChannels, fromFile, heard, inPeak, inLoudness);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), bufferChannels, n);
        processor.processBlock (block, midi);
        if (afterBlock)
            afterBlock (report);

        // The first `latency` samples processed come before the input's first.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, latency - pos);
        const int kept = n - skip;
        if (kept > 0)
        {
            juce::AudioBuffer<float> written (block.getArrayOfWritePointers(), outChannels, skip, kept);
            for (int c = 0; c < outChannels; ++c)
                outPeak = juce::jmax (outPeak, written.getMagnitude (c, 0, kept));
            outLoudness.add (written, outChannels, kept);
            if (clamps)
                clipped += samplesBeyondFullScale (written, kept);
            if (! writer->writeFromAudioSampleBuffer (written, 0, kept))
                break; // the reason is in the file's outcome, reported below
        }
        if (progress)
            progress ((double) (pos + n) / (double) processed);
    }

    writer.reset(); // finishes the header and closes the file

    // Every write, the final flush and the close must have succeeded, and the
    // data must all be there, before the file may replace anything.
    const bool existed = output.existsAsFile();
    const juce::int64 minimumBytes = flac ? 0 : total * outChannels * (outBits / 8);
    why = file.failure();
    if (why.isEmpty() && file.temporary().getSize() < minimumBytes)
        why = "the file came out short";
    const bool whole = why.isEmpty();
    // INPUT OUTPUT never replaces a file, not even one that appeared while it rendered.
    if (! whole || ! file.commit (why, ! options.keepsExistingOutput))
    {
        if (whole && options.keepsExistingOutput && nameTaken (output))
            error = "cannot write " + outName + ": a file of that name appeared during the render, and INPUT OUTPUT"
                    " never replaces a file; it is kept and nothing written (give -o to replace it on purpose)";
        else
            error = "cannot write " + outName + ": " + why + (existed ? "; the earlier file is kept" : "");
        return false;
    }

    report.seconds = (double) total / sampleRate;
    report.sampleRate = sampleRate;
    report.inputPeakDb = peakDb (inPeak);
    report.outputPeakDb = peakDb (outPeak);
    report.inputLufs = inLoudness.integrated();
    report.outputLufs = outLoudness.integrated();
    report.format = flac ? "flac" : "wav";
    report.clippedSamples = clipped;
    return true;
}
