// Every stored song plays bit for bit as it did in the build that first
// stored its sound: the state blocks in states/ (saved by earlier builds,
// before voicings existed) each beside a .sound file of output checksums.
// With VUVEZED_RECORD_SOUND set the .sound files are written afresh instead,
// which only a deliberate change of an old song's sound may do.

#include "ProcessorFixture.h"
#include "TestMaterial.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct Playing
{
    double rate;
    int blockSize;
};

constexpr Playing playings[] = { { 48000.0, 512 }, { 44100.0, 37 } };

// FNV-1a over the bits of every output sample, left then right, block by block.
uint64_t playedChecksum (const juce::MemoryBlock& state, Playing how, bool offline = false)
{
    ConsoleProcessor processor;
    processor.setStateInformation (state.getData(), (int)state.getSize());
    processor.setNonRealtime (offline);
    processor.prepareToPlay (how.rate, how.blockSize);
    const auto drums = material::make (material::Kind::drumLoop, how.rate, 1.5);
    const auto vocal = material::make (material::Kind::vocalTone, how.rate, 1.5);
    juce::AudioBuffer<float> in (2, drums.getNumSamples() + vocal.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        in.copyFrom (c, 0, drums, c, 0, drums.getNumSamples());
        in.copyFrom (c, drums.getNumSamples(), vocal, c, 0, vocal.getNumSamples());
    }

    uint64_t hash = 14695981039346656037ull;
    juce::AudioBuffer<float> block (std::max (2, processor.getTotalNumInputChannels()), how.blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < in.getNumSamples(); start += how.blockSize)
    {
        const int n = std::min (how.blockSize, in.getNumSamples() - start);
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, in, c, start, n);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                uint32_t bits;
                const float x = block.getSample (c, i);
                std::memcpy (&bits, &x, sizeof bits);
                for (int k = 0; k < 4; ++k)
                {
                    hash ^= (bits >> (8 * k)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
    }
    return hash;
}

juce::String checksumLine (Playing how, uint64_t hash)
{
    return juce::String ((int)how.rate) + " " + juce::String (how.blockSize) + " " +
           juce::String::toHexString ((juce::int64)hash).paddedLeft ('0', 16);
}
} // namespace

TEST (OldSongs, EveryStoredSongPlaysBitForBitAsItDid)
{
    const auto folder = juce::File (VUVEZED_STATE_FIXTURES);
    const auto blocks = folder.findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_GE (blocks.size(), 12) << folder.getFullPathName();
    const bool record = std::getenv ("VUVEZED_RECORD_SOUND") != nullptr;

    for (const auto& file : blocks)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock state;
        ASSERT_TRUE (file.loadFileAsData (state));
        juce::StringArray lines;
        for (const Playing& how : playings)
            lines.add (checksumLine (how, playedChecksum (state, how)));

        const auto soundFile = file.withFileExtension ("sound");
        if (record)
        {
            ASSERT_TRUE (soundFile.replaceWithText (lines.joinIntoString ("\n") + "\n"));
        }
        const auto stored = juce::StringArray::fromLines (soundFile.loadFileAsString().trim());
        EXPECT_EQ (stored.joinIntoString ("\n"), lines.joinIntoString ("\n"));
    }
}

// None of the stored songs holds an Offline Quality (they were made before
// it existed), so each renders offline exactly as it played in real time,
// whatever new instances render at.
TEST (OldSongs, EveryStoredSongRendersOfflineAsItPlayed)
{
    const auto folder = juce::File (VUVEZED_STATE_FIXTURES);
    const auto blocks = folder.findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_GE (blocks.size(), 12) << folder.getFullPathName();
    for (const auto& file : blocks)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock state;
        ASSERT_TRUE (file.loadFileAsData (state));
        juce::StringArray lines;
        for (const Playing& how : playings)
            lines.add (checksumLine (how, playedChecksum (state, how, true)));
        const auto stored = juce::StringArray::fromLines (file.withFileExtension ("sound").loadFileAsString().trim());
        EXPECT_EQ (stored.joinIntoString ("\n"), lines.joinIntoString ("\n"));
    }
}
