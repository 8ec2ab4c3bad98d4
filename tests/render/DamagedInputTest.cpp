// Input files that are not what they claim: each is read whole and right, or
// refused with one line that says what is wrong, before anything is written.

#include "RenderFixture.h"

#include <cstring>
#include <string>

namespace
{
void put16 (std::string& s, int v) { s += (char) (v & 0xff), s += (char) ((v >> 8) & 0xff); }
void put32 (std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += (char) ((v >> (8 * i)) & 0xff);
}

// A WAV written byte by byte, so that its header may say anything: `frames`
// frames of a slow wave are present, and the data chunk claims
// `claimedBytes` (its true size when negative). `validBits` makes it an
// extensible WAV with samples that narrow; `quantisedTo` rounds the samples
// to that many bits whatever the header says.
std::string wavBytes (int formatTag, int channels, int bits, int blockAlign, int frames, int64_t claimedBytes = -1,
                      int validBits = 0, int quantisedTo = 0)
{
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double x = (double) (float) (0.5 * std::sin (0.01 * i + c)); // exact in every float width
            if (formatTag == 3 && bits == 64)
            {
                char b[8];
                std::memcpy (b, &x, 8);
                data.append (b, 8);
            }
            else if (formatTag == 3)
            {
                const float f = (float) x;
                char b[4];
                std::memcpy (b, &f, 4);
                data.append (b, 4);
            }
            else
            {
                // Left-justified in its container, as the format stores narrow samples.
                const int container = blockAlign / channels;
                const int q = quantisedTo != 0 ? quantisedTo : validBits != 0 ? validBits : bits;
                const int64_t v = (int64_t) std::llround (x * (double) (1LL << (q - 1))) * (1LL << (container * 8 - q));
                for (int k = 0; k < container; ++k)
                    data += (char) ((v >> (8 * k)) & 0xff);
            }
        }

    std::string fmt;
    const bool extensible = validBits != 0;
    put16 (fmt, extensible ? 0xfffe : formatTag);
    put16 (fmt, channels);
    put32 (fmt, 48000);
    put32 (fmt, (uint32_t) (48000 * blockAlign));
    put16 (fmt, blockAlign);
    put16 (fmt, bits);
    if (extensible)
    {
        put16 (fmt, 22);
        put16 (fmt, validBits);
        put32 (fmt, channels == 1 ? 4 : 3);
        put16 (fmt, formatTag);
        fmt += std::string ("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    }

    std::string out = "RIFF";
    put32 (out, (uint32_t) (4 + 8 + fmt.size() + 8 + data.size()));
    out += "WAVEfmt ";
    put32 (out, (uint32_t) fmt.size());
    out += fmt;
    out += "data";
    put32 (out, (uint32_t) (claimedBytes >= 0 ? claimedBytes : (int64_t) data.size()));
    return out + data;
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The same bytes, cut to `keep` of their length.
void cutTo (const juce::File& from, const juce::File& to, double keep)
{
    const auto all = bytesOf (from);
    ASSERT_TRUE (to.replaceWithData (all.getData(), (size_t) ((double) all.getSize() * keep)));
}
} // namespace

TEST_F (Renderer, DamagedInputsAreRefusedWithWhereTheyEnd)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeTone (wav, file ("good.wav"), 2, 48000.0, 24, 48000);
    writeTone (aiff, file ("good.aiff"), 2, 48000.0, 24, 48000);
    writeTone (flac, file ("good.flac"), 2, 48000.0, 24, 48000);
    cutTo (file ("good.wav"), file ("cut.wav"), 0.5);
    cutTo (file ("good.aiff"), file ("cut.aiff"), 0.5);
    cutTo (file ("good.flac"), file ("cut.flac"), 0.6);
    {
        // A few bytes changed in the middle of the stream.
        auto bytes = bytesOf (file ("good.flac"));
        auto* p = static_cast<char*> (bytes.getData());
        for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 40; i += 7)
            p[i] = (char) (p[i] ^ 0x5a);
        ASSERT_TRUE (file ("corrupt.flac").replaceWithData (bytes.getData(), bytes.getSize()));
    }
    ASSERT_TRUE (writeBytes (file ("pcm12.wav"), wavBytes (1, 2, 12, 4, 1000)));
    ASSERT_TRUE (writeBytes (file ("pcm20.wav"), wavBytes (1, 2, 20, 6, 1000)));
    ASSERT_TRUE (writeBytes (file ("header-only.wav"), wavBytes (1, 2, 16, 4, 0, 48000 * 4)));
    // 4800 frames present; the size field claims nearly 4 GB.
    ASSERT_TRUE (writeBytes (file ("lying.wav"), wavBytes (1, 2, 16, 4, 4800, 0xfffffff0)));

    // Frames whole in what is left of the cut WAV, after its header.
    const auto framesLeft = [] (const juce::File& f)
    {
        const auto bytes = bytesOf (f);
        const auto text = std::string (static_cast<const char*> (bytes.getData()), juce::jmin<size_t> (bytes.getSize(), 200));
        return ((juce::int64) bytes.getSize() - (juce::int64) text.find ("data") - 8) / 6;
    };
    const struct
    {
        const char* input;
        juce::String says;
    } cases[] = {
        { "cut.wav", "ends at frame " + juce::String (framesLeft (file ("cut.wav"))) + " of 48000" },
        { "cut.aiff", "ends at frame " },
        { "cut.flac", "ends at frame " },
        { "corrupt.flac", "ends at frame " },
        { "pcm12.wav", "is 12-bit PCM, which cannot be read; save it as 16 or 24 bit" },
        { "pcm20.wav", "is 20-bit PCM, which cannot be read" },
        { "header-only.wav", "ends at frame 0 of 48000" },
        { "lying.wav", "ends at frame 4800 of 1073741820" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        file ("keep.wav").replaceWithText ("an earlier render");
        const auto run = runRenderer ({ path (c.input), "-o", path ("keep.wav") });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("input '" + path (c.input) + "' " + c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_EQ (file ("keep.wav").loadFileAsString(), "an earlier render");
    }
    // Nothing but the inputs and the kept file.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 12);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "a hidden partial file is left";

    // The cut AIFF and FLAC say exactly how far they got: the frames a render of what is there holds.
    for (const char* name : { "cut.aiff", "cut.flac" })
    {
        const auto run = runRenderer ({ path (name), "-o", path ("x.wav") });
        const auto frame = run.output.fromFirstOccurrenceOf ("ends at frame ", false, false).getLargeIntValue();
        EXPECT_GT (frame, 1000) << name << ": " << run.output;
        EXPECT_LT (frame, 48000) << name << ": " << run.output;
    }
}

// The reader follows what the file holds, not its name; formats the old
// reader got wrong read right, and renders of them equal renders of the same
// samples in a plain file.
TEST_F (Renderer, InputsReadByContentWhateverTheirNameSays)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeTone (wav, file ("tone.wav"), 2, 48000.0, 24, 4800);
    writeTone (aiff, file ("tone.aiff"), 2, 48000.0, 24, 4800);
    writeTone (flac, file ("tone.flac"), 2, 48000.0, 24, 4800);
    ASSERT_TRUE (file ("tone.wav").copyFileTo (file ("wav-named.aiff")));
    ASSERT_TRUE (file ("tone.flac").copyFileTo (file ("flac-named.wav")));
    ASSERT_TRUE (file ("tone.aiff").copyFileTo (file ("aiff-named.aifc")));
    ASSERT_TRUE (writeBytes (file ("float64.wav"), wavBytes (3, 2, 64, 16, 4800)));
    ASSERT_TRUE (writeBytes (file ("float32.wav"), wavBytes (3, 2, 32, 8, 4800)));
    ASSERT_TRUE (writeBytes (file ("pcm20in24.wav"), wavBytes (1, 2, 24, 6, 4800, -1, 20)));
    ASSERT_TRUE (writeBytes (file ("pcm20as24.wav"), wavBytes (1, 2, 24, 6, 4800, -1, 0, 20)));
    // A FLAC behind an ID3 tag reads; an MP3 behind one is no FLAC.
    const std::string id3 ("ID3\x04\x00\x00\x00\x00\x00\x0aTIT2\x00\x00\x00\x00\x00\x00", 20);
    {
        const auto flacBytes = bytesOf (file ("tone.flac"));
        ASSERT_TRUE (writeBytes (file ("tagged.flac"), id3 + std::string (static_cast<const char*> (flacBytes.getData()), flacBytes.getSize())));
        ASSERT_TRUE (writeBytes (file ("tagged.mp3"), id3 + std::string ("\xff\xfb\x90\x64", 4) + std::string (4000, '\x55')));
        const auto run = runRenderer ({ path ("tagged.mp3"), "-o", path ("x.wav") });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot read input '" + path ("tagged.mp3") + "': not a WAV, AIFF or FLAC audio file")) << run.output;
    }

    const auto render = [this] (const char* in, const char* out)
    {
        const auto run = runRenderer ({ path (in), "-o", path (out), "drive=6", "--seed", "9", "--bits", "32f" });
        EXPECT_EQ (run.exitCode, 0) << in << ": " << run.output;
        return bytesOf (file (out));
    };
    const struct
    {
        const char* input;
        const char* sameAs;
    } cases[] = {
        { "wav-named.aiff", "tone.wav" },
        { "flac-named.wav", "tone.flac" },
        { "aiff-named.aifc", "tone.aiff" },
        { "tagged.flac", "tone.flac" },
        // The wave's samples are floats, so 64-bit float holds exactly what 32-bit float does.
        { "float64.wav", "float32.wav" },
        { "pcm20in24.wav", "pcm20as24.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto a = render (c.input, "a.wav");
        const auto b = render (c.sameAs, "b.wav");
        EXPECT_GT (a.getSize(), 4800u * 8u);
        EXPECT_TRUE (a == b);
    }
}
