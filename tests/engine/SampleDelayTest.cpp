/*
 * Plays known ramps through a two-channel delay and demands exactly the value from the set number
 * of samples earlier, or zero before the start. The delay overwrites the blocks it is given, so
 * expectations come from a formula or a kept copy of the input. Its memory must carry over between
 * process calls and survive setDelay, whose new value holds from the next block's first sample.
 */
#include "SampleDelay.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Whole-sample delays across blocks of any size, and a change of delay that
// reads what was really played.
TEST (SampleDelay, DelaysByWholeSamplesWhateverTheBlocks)
{
    const int total = 3000;
    // Starting at 1 tells the first sample from the silence before it; the negated right side
    // shows up any mixing of the channels.
    auto ramp = [] (int i) { return (float) (i + 1); };
    // Blocks run from shorter to longer than the delay: at delay 64 in blocks of 5, the first
    // sample comes out in the thirteenth call.
    for (int d : { 0, 1, 3, 7, 64 })
        for (int block : { 1, 5, 63, 64, 65, 512 })
        {
            cs::SampleDelay delay;
            delay.setDelay (d);
            std::vector<float> l (total), r (total);
            for (int i = 0; i < total; ++i)
            {
                l[(size_t) i] = ramp (i);
                r[(size_t) i] = -ramp (i);
            }
            for (int pos = 0; pos < total; pos += block)
                delay.process (l.data() + pos, r.data() + pos, std::min (block, total - pos));
            for (int i = 0; i < total; ++i)
            {
                const float expected = i >= d ? ramp (i - d) : 0.0f;
                ASSERT_EQ (l[(size_t) i], expected) << "delay " << d << " block " << block << " sample " << i;
                ASSERT_EQ (r[(size_t) i], -expected) << "delay " << d << " block " << block << " sample " << i;
            }
        }

    cs::SampleDelay delay;
    delay.setDelay (2);
    std::vector<float> l (200), r (200);
    for (int i = 0; i < 200; ++i)
        l[(size_t) i] = r[(size_t) i] = ramp (i);
    delay.process (l.data(), r.data(), 100);
    delay.setDelay (5);
    delay.process (l.data() + 100, r.data() + 100, 100);
    EXPECT_EQ (l[99], ramp (97));
    EXPECT_EQ (l[100], ramp (95)); // five back from the first sample of the block
    EXPECT_EQ (l[199], ramp (194));
    // A request of 1000 must come back as the capacity.
    delay.setDelay (1000);
    EXPECT_EQ (delay.getDelay(), cs::SampleDelay::capacity);
}

// Blocks of uneven sizes with the delay changed before many of them: every
// output is the input played `delay` samples earlier, whatever block it fell in.
TEST (SampleDelay, ChangingDelayReadsWhatWasPlayedAcrossUnevenBlocks)
{
    std::mt19937 random (7);
    // Both bounds are inclusive, so a delay of zero and the full capacity can each be drawn.
    std::uniform_int_distribution<int> blockSize (1, 200), newDelay (0, cs::SampleDelay::capacity);
    const int total = 20000;
    std::vector<float> in ((size_t) total), l ((size_t) total), r ((size_t) total);
    for (int i = 0; i < total; ++i)
        in[(size_t) i] = (float) (i + 1);
    l = in;
    for (int i = 0; i < total; ++i)
        r[(size_t) i] = -in[(size_t) i];

    cs::SampleDelay delay;
    for (int pos = 0; pos < total;)
    {
        const int n = std::min (blockSize (random), total - pos);
        const int d = newDelay (random);
        delay.setDelay (d);
        delay.process (l.data() + pos, r.data() + pos, n);
        for (int i = pos; i < pos + n; ++i)
        {
            const float expected = i >= d ? in[(size_t) (i - d)] : 0.0f;
            ASSERT_EQ (l[(size_t) i], expected) << "delay " << d << " block at " << pos << " sample " << i;
            ASSERT_EQ (r[(size_t) i], -expected) << "delay " << d << " block at " << pos << " sample " << i;
        }
        pos += n;
    }

    delay.reset();
    EXPECT_TRUE (delay.atRest());
    std::vector<float> one { 5.0f }, other { 0.0f };
    delay.setDelay (3);
    delay.process (one.data(), other.data(), 1);
    EXPECT_FALSE (delay.atRest());
    // The 5 went in one call before this loop, so a delay of 3 brings it out at i == 2. Running on
    // for the whole capacity pushes it out of reach of any delay.
    for (int i = 0; i < cs::SampleDelay::capacity; ++i)
    {
        float a = 0.0f, b = 0.0f;
        delay.process (&a, &b, 1);
        EXPECT_EQ (a, i == 2 ? 5.0f : 0.0f) << i;
    }
    EXPECT_TRUE (delay.atRest()); // the one sample has left the memory
}
