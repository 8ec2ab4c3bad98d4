#include "RealtimeGuard.h"
#include "ProcessorFixture.h"

#include <vector>

namespace
{
// Runs blocks of the given sizes, with parameter moves between blocks, and
// counts heap allocations and locks inside processBlock only.
realtime::Counts whileProcessing (ConsoleProcessor& processor, const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (7);
    realtime::Counts total;

    for (size_t b = 0; b < blockSizes.size(); ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // Moves on the message side, outside the counted region.
        setParam (processor, "desk", (float) (b % 6));
        setParam (processor, "lf_gain", random.nextFloat() * 36.0f - 18.0f);
        setParam (processor, "mix", random.nextFloat() * 100.0f);
        setParam (processor, "output", random.nextFloat() * 48.0f - 24.0f);
        setParam (processor, "gain_match", (float) (b % 2));
        setParam (processor, "compare", (float) ((b / 3) % 2));
        setParam (processor, "comp_on", (float) ((b / 2) % 2));
        setParam (processor, "gate_on", (float) ((b / 4) % 2));
        setParam (processor, "noise", (float) (b % 3 == 0));
        setParam (processor, "dyn_first", (float) (b % 5 == 0));
        setParam (processor, "drive", random.nextFloat() * 36.0f - 12.0f);
        setParam (processor, "hpf", random.nextFloat());
        setParam (processor, "lpf", random.nextFloat());
        setParam (processor, "comp_release", random.nextFloat());
        setParam (processor, "drift", random.nextFloat() * 100.0f);
        setParam (processor, "quality", (float) ((b / 5) % 3));
        setParam (processor, "render_quality", (float) ((b / 3) % 4));
        // In and out of offline renders, as hosts tell it, each a fresh start of the strip.
        processor.setNonRealtime ((b / 4) % 2 == 1);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, blockSizes[b]);
        realtime::start();
        processor.processBlock (block, midi);
        const auto counts = realtime::stop();
        total.allocations += counts.allocations;
        total.locks += counts.locks;
    }
    return total;
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksUpToTheAnnouncedSize)
{
    for (const int32_t voicing : { 0, cs::latestVoicing })
    {
        ConsoleProcessor processor;
        processor.setVoicing (voicing);
        processor.prepareToPlay (48000.0, 512);
        std::vector<int> sizes;
        for (int i = 0; i < 60; ++i) // every desk many times over, with every stage switched in and out
            sizes.push_back (i % 7 == 0 ? 512 : 1 + (i * 97) % 512);
        const auto counts = whileProcessing (processor, sizes);
        EXPECT_EQ (counts.allocations, 0) << "voicing " << voicing;
        EXPECT_EQ (counts.locks, 0) << "voicing " << voicing;
    }
}

TEST (RealtimeSafety, EveryFactoryPresetRunsWithoutAllocatingOrLocking)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int preset = 0; preset < processor.getNumPrograms(); ++preset)
    {
        processor.setCurrentProgram (preset); // outside the callback, as a host would
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            realtime::start();
            processor.processBlock (buffer, midi);
            const auto counts = realtime::stop();
            EXPECT_EQ (counts.allocations, 0) << "preset " << preset;
            EXPECT_EQ (counts.locks, 0) << "preset " << preset;
        }
    }
}

// Each change fades out, switches between two blocks and fades back in, all
// inside the counted callbacks.
TEST (RealtimeSafety, ChangingTheQualityWhilePlayingNeitherAllocatesNorLocks)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);
    setParam (processor, "drive", 12.0f);
    setParam (processor, "mix", 50.0f); // the dry path changes its quality too
    for (float quality : { 2.0f, 1.0f, 0.0f, 2.0f, 0.0f })
    {
        setParam (processor, "quality", quality);
        for (int block = 0; block < 20; ++block) // 210 ms: the fades take 60
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            realtime::start();
            processor.processBlock (buffer, midi);
            const auto counts = realtime::stop();
            EXPECT_EQ (counts.allocations, 0) << "quality " << quality;
            EXPECT_EQ (counts.locks, 0) << "quality " << quality;
        }
    }
}

TEST (RealtimeSafety, TheGuardSeesLocks)
{
    juce::CriticalSection section;
    realtime::start();
    {
        const juce::ScopedLock lock (section);
    }
    EXPECT_EQ (realtime::stop().locks, 1);
}

TEST (RealtimeSafety, OnlyABlockLongerThanAnnouncedAllocates)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // The counter does see the buffers grow; after that the larger size is free.
    EXPECT_GT (whileProcessing (processor, { 2048 }).allocations, 0);
    EXPECT_EQ (whileProcessing (processor, { 2048, 512, 1000 }).allocations, 0);
}

TEST (RealtimeSafety, RepreparingAtASmallerSizeKeepsTheLargerBuffers)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (44100.0, 1024);
    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (whileProcessing (processor, { 256, 128, 1024 }).allocations, 0);
    EXPECT_GT (whileProcessing (processor, { 4096 }).allocations, 0) << "past every earlier size it grows";
}

// The key input on and off, listened to and not, with a key bus the host
// has enabled: every block inside the counted callbacks.
TEST (RealtimeSafety, TheKeyInputNeitherAllocatesNorLocks)
{
    using Set = juce::AudioChannelSet;
    ConsoleProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (Set::stereo(), Set::stereo(), Set::stereo())));
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);
    setParam (processor, "comp_on", 1.0f);
    setParam (processor, "gate_on", 1.0f);
    for (int block = 0; block < 48; ++block)
    {
        setParam (processor, "comp_key", (float) (block % 2));
        setParam (processor, "gate_key", (float) ((block / 2) % 2));
        setParam (processor, "key_listen", (float) ((block / 4) % 2));
        setParam (processor, "desk", (float) ((block / 8) % 6));
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        realtime::start();
        processor.processBlock (buffer, midi);
        const auto counts = realtime::stop();
        EXPECT_EQ (counts.allocations, 0) << "block " << block;
        EXPECT_EQ (counts.locks, 0) << "block " << block;
    }
}
