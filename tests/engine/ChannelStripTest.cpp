// The whole strip without a host: how it reads and writes the channels it is
// handed (in place or apart, mono in, mono out, a block marked silent).

#include "ChannelStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// Together 12 blocks of 256 make 3072 samples, 64 ms at 48 kHz. The strips are prepared for 256
// and each call passes exactly that many.
constexpr int block = 256, blocks = 12;

// A driven desk with the compressor, Mix and Output in play, so that every
// stage leaves its mark on the output.
cs::Params busy()
{
    // Each call returns equal values, seed included, so strips run side by side differ only in how
    // their channels are handed over.
    cs::Params p;
    p.desk = 3;
    p.drive = 12.0f;
    p.compOn = true;
    p.compThresh = -30.0f;
    p.mix = 0.7f;
    p.output = -3.0f;
    p.seed = 99;
    p.drift = 0.5f;
    return p;
}

struct Signal
{
    std::vector<float> left, right;
};

Signal sines()
{
    Signal s { std::vector<float> (block * blocks), std::vector<float> (block * blocks) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        // The sides differ in level and pitch (about 237 Hz and 130 Hz at 48 kHz), so swapped or
        // doubled channels would show in a comparison.
        s.left[i] = 0.5f * (float) std::sin (0.031 * (double) i);
        s.right[i] = 0.3f * (float) std::sin (0.017 * (double) i);
    }
    return s;
}

std::unique_ptr<cs::ChannelStrip> prepared()
{
    // A strip carries its filter tails from block to block, so each way of calling needs a fresh
    // one of its own.
    auto strip = std::make_unique<cs::ChannelStrip>();
    strip->prepare (rate, block, busy());
    return strip;
}
} // namespace

TEST (ChannelStrip, InPlaceApartAndMonoOutputAgree)
{
    const Signal in = sines();
    Signal apart { std::vector<float> (in.left.size()), std::vector<float> (in.left.size()) };
    // Starts as a copy because process overwrites it; block k touches only samples k * 256 to k *
    // 256 + 255, so later blocks still hold unprocessed input.
    Signal inPlace = in;
    std::vector<float> mono (in.left.size());

    auto a = prepared(), b = prepared(), m = prepared();
    for (int k = 0; k < blocks; ++k)
    {
        const size_t at = (size_t) (k * block);
        a->process (in.left.data() + at, in.right.data() + at, apart.left.data() + at, apart.right.data() + at, block,
                    busy());
        b->process (inPlace.left.data() + at, inPlace.right.data() + at, inPlace.left.data() + at,
                    inPlace.right.data() + at, block, busy());
        // With a null right output the strip writes the mean of both sides to the left one: 0.4
        // and 0.2 would give 0.3.
        m->process (in.left.data() + at, in.right.data() + at, mono.data() + at, nullptr, block, busy());
    }
    // Compared exactly, with no tolerance: sharing buffers must not change a single bit.
    EXPECT_EQ (apart.left, inPlace.left);
    EXPECT_EQ (apart.right, inPlace.right);
    for (size_t i = 0; i < mono.size(); ++i)
        ASSERT_EQ (mono[i], (apart.left[i] + apart.right[i]) * 0.5f) << "sample " << i;
    // Outputs that were all silent would agree too, so this proves there was something to compare.
    EXPECT_GT (a->meters().outputDb, -20.0f);
    EXPECT_EQ (a->meters().outputDb, b->meters().outputDb);
}

TEST (ChannelStrip, MonoSourceFeedsBothSides)
{
    const Signal in = sines();
    Signal fromOne { std::vector<float> (in.left.size()), std::vector<float> (in.left.size()) };
    Signal fromTwo = fromOne;
    auto one = prepared(), two = prepared();
    for (int k = 0; k < blocks; ++k)
    {
        const size_t at = (size_t) (k * block);
        one->process (in.left.data() + at, in.left.data() + at, fromOne.left.data() + at, fromOne.right.data() + at,
                      block, busy());
        // A null right input must equal the left pointer passed twice, as above.
        two->process (in.left.data() + at, nullptr, fromTwo.left.data() + at, fromTwo.right.data() + at, block,
                      busy());
    }
    EXPECT_EQ (fromOne.left, fromTwo.left);
    EXPECT_EQ (fromOne.right, fromTwo.right);
}

TEST (ChannelStrip, ABlockMarkedSilentPlaysAsZeros)
{
    // After music, so that the tails of every filter come out of both.
    const Signal in = sines();
    const std::vector<float> zeros (block);
    std::vector<float> outA[2] = { std::vector<float> (block), std::vector<float> (block) };
    std::vector<float> outB[2] = { outA[0], outA[1] };
    auto a = prepared(), b = prepared();
    // Both strips hear the same music, so they enter the silent blocks in the same state.
    for (int k = 0; k < blocks; ++k)
    {
        const size_t at = (size_t) (k * block);
        a->process (in.left.data() + at, in.right.data() + at, outA[0].data(), outA[1].data(), block, busy());
        b->process (in.left.data() + at, in.right.data() + at, outB[0].data(), outB[1].data(), block, busy());
    }
    for (int k = 0; k < 4; ++k)
    {
        a->process (nullptr, nullptr, outA[0].data(), outA[1].data(), block, busy());
        b->process (zeros.data(), zeros.data(), outB[0].data(), outB[1].data(), block, busy());
        ASSERT_EQ (outA[0], outB[0]) << "block " << k;
        ASSERT_EQ (outA[1], outB[1]) << "block " << k;
        // Exactly -100 is what the input meter reads for null inputs, while the output meter still
        // follows the tails.
        EXPECT_EQ (a->meters().inputDb, -100.0f);
        EXPECT_EQ (a->meters().outputDb, b->meters().outputDb);
        // Only the first silent block is held to this, since the tails die away over the later
        // ones.
        if (k == 0)
            EXPECT_GT (a->meters().outputDb, -60.0f) << "the tails should still be sounding";
    }
}

// A voicing whose fixed filters pad the desks otherwise (at 192 kHz on the
// standard quality, the slowest desk's tone delay rounds up on voicing 1)
// moves the output in time: the change waits for the output to fade to
// silence, as a quality's does. Where both voicings pad alike it goes at once.
TEST (ChannelStrip, AVoicingThatMovesTheLatencyFadesThroughSilenceFirst)
{
    for (const double at : { 192000.0, 48000.0 })
    {
        cs::Params p;
        p.desk = 1;
        p.voicing = 0;
        cs::ChannelStrip strip;
        strip.prepare (at, block, p);
        const int before = strip.latencyAt (p.quality, 0), after = strip.latencyAt (p.quality, 1);
        ASSERT_EQ (strip.latency(), before);
        if (at == 192000.0)
            ASSERT_NE (before, after) << "the case this test is about";
        else
            ASSERT_EQ (before, after);

        std::vector<float> in (block), left (block), right (block);
        int64_t t = 0;
        auto play = [&]
        {
            for (int i = 0; i < block; ++i)
                in[(size_t) i] = 0.25f * (float) std::sin (0.05 * (double) t++);
            strip.process (in.data(), in.data(), left.data(), right.data(), block, p);
        };
        for (int b = 0; b < 8; ++b)
            play();

        // The first few samples of the block that plays the new voicing.
        p.voicing = 1;
        int blocksToChange = -1;
        float startPeak = 0.0f;
        for (int b = 0; b < 64 && blocksToChange < 0; ++b)
        {
            play();
            if (strip.latency() == after)
            {
                blocksToChange = b;
                for (int i = 0; i < 32; ++i)
                    startPeak = std::max (startPeak, std::fabs (left[(size_t) i]));
            }
        }
        ASSERT_GE (blocksToChange, 0) << at;
        if (at == 192000.0)
        {
            EXPECT_GT (blocksToChange, 0) << "not before the output has faded";
            EXPECT_LT (startPeak, 0.01f) << "it comes back from silence";
        }
        else
        {
            EXPECT_EQ (blocksToChange, 0);
            EXPECT_GT (startPeak, 0.05f) << "no fade where nothing moves in time";
        }
    }
}

// A restart leaves the strip as a fresh one prepared with the same settings:
// whatever played before (another desk, quality, voicing, hiss, the key, a
// quality change half faded), what plays next is the fresh strip's, bit for
// bit, from its first sample, and the latency is the one asked for at once.
TEST (ChannelStrip, ARestartPlaysAsAFreshStripWhateverPlayedBefore)
{
    auto with = [] (auto change)
    {
        cs::Params p = busy();
        change (p);
        return p;
    };
    const cs::Params heavy = with ([] (cs::Params& p)
                                   {
                                       p.noise = true;
                                       p.gateOn = true;
                                       p.gateKey = true;
                                       p.gainMatch = true;
                                       p.gain[1] = 9.0f;
                                       p.quality = cs::Quality::eight;
                                       p.voicing = 1;
                                   });
    const cs::Params listening = with ([] (cs::Params& p)
                                       {
                                           p.keyListen = true;
                                           p.compKey = true;
                                           p.compare = true;
                                           p.desk = 5;
                                       });
    const cs::Params lightPadded = with ([] (cs::Params& p)
                                         {
                                             p.noise = true;
                                             p.gainMatch = true;
                                             p.otherModeQuality = (int32_t) cs::Quality::eight + 1;
                                         });
    const struct
    {
        const char* name;
        cs::Params before, after;
    } cases[] = {
        { "busy to busy", busy(), busy() },
        { "heavy to light and padded", heavy, lightPadded },
        { "light and padded to heavy", lightPadded, heavy },
        { "listening to heavy", listening, heavy },
        { "heavy to listening", heavy, listening },
    };
    const Signal in = sines();
    Signal key = sines();
    std::reverse (key.left.begin(), key.left.end());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cs::ChannelStrip fresh;
        fresh.prepare (rate, block, c.after);
        cs::ChannelStrip played;
        played.prepare (rate, block, c.before);
        std::vector<float> scratch[2] = { std::vector<float> (block), std::vector<float> (block) };
        for (int k = 0; k < blocks; ++k)
        {
            // Halfway, another quality and voicing are asked for: the fade towards them is under way at the restart.
            cs::Params p = c.before;
            if (k >= blocks / 2)
            {
                p.quality = cs::Quality::four;
                p.voicing = 1 - p.voicing;
            }
            const size_t at = (size_t) (k * block);
            played.process (in.right.data() + at, in.left.data() + at, scratch[0].data(), scratch[1].data(), block, p,
                            key.left.data() + at, key.right.data() + at);
        }
        played.restart (c.after);
        EXPECT_EQ (played.latency(), fresh.latency());

        Signal outFresh = in, outPlayed = in;
        for (int k = 0; k < blocks; ++k)
        {
            const size_t at = (size_t) (k * block);
            fresh.process (outFresh.left.data() + at, outFresh.right.data() + at, outFresh.left.data() + at,
                           outFresh.right.data() + at, block, c.after, key.left.data() + at, key.right.data() + at);
            played.process (outPlayed.left.data() + at, outPlayed.right.data() + at, outPlayed.left.data() + at,
                            outPlayed.right.data() + at, block, c.after, key.left.data() + at, key.right.data() + at);
        }
        EXPECT_TRUE (outPlayed.left == outFresh.left);
        EXPECT_TRUE (outPlayed.right == outFresh.right);
        EXPECT_NE (outFresh.left[10], 0.0f) << "no fade in at the start";
        EXPECT_EQ (played.meters().outputDb, fresh.meters().outputDb);
        EXPECT_EQ (played.meters().colourDb, fresh.meters().colourDb);
    }
}
