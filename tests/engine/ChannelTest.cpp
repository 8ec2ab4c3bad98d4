#include "Channel.h"
#include "DeskTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr double fs = 48000.0;

// Both cut filters sit at their off ends (0 for the high-pass, 1 for the low-pass) and the gains
// keep the defaults of Params. A test that wants an EQ section must ask for it, which keeps the
// section counts below predictable.
cs::Params quiet (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.hpf = 0.0f;
    p.lpf = 1.0f;
    p.freq[0] = 0.3f;
    p.freq[1] = 0.4f;
    p.freq[2] = 0.5f;
    p.freq[3] = 0.6f;
    return p;
}

// Looks at the left side only, but at the whole state array and not just the sections in use, so
// memory left in an abandoned slot counts too. The comparison is exact: memory that has merely
// decayed to a tiny value is not zero.
bool stateIsZero (const cs::Channel& channel)
{
    for (const auto& s : channel.eqState (0))
        if (s[0] != 0.0 || s[1] != 0.0)
            return false;
    return true;
}

// The signal is a fixed sine and cosine, so each run leaves the same filter memory; the output is
// thrown away. The 256 samples last 5.3 ms at 48 kHz, just longer than the 5 ms crossfade, and one
// test needs that to have a fade finished.
void feedNoise (cs::Channel& channel, const cs::Params& p, const cs::Tolerances& tol)
{
    std::vector<float> l (256), r (256);
    for (int i = 0; i < 256; ++i)
    {
        l[(size_t) i] = std::sin (0.37f * (float) i);
        r[(size_t) i] = std::cos (0.11f * (float) i);
    }
    channel.process (l.data(), r.data(), 256, p, tol);
}

// Starts at from to keep settling filters and envelopes out of the figure. It must be below
// x.size(): at equality the division is 0 / 0, and beyond it the unsigned difference wraps.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (x.size() - from));
}
} // namespace

TEST (Channel, RedesignsOnlyWhenADesignInputChanges)
{
    const struct
    {
        const char* change;
        std::function<void (cs::Params&)> apply;
        bool rebuilds;
        // Whether the left EQ memory is all zero afterwards, which happens only when no section
        // survives the change.
        bool clearsState;
    } cases[] = {
        { "LF gain +3 to +4 dB", [] (cs::Params& p) { p.gain[0] = 4.0f; }, true, false },
        { "LMF frequency", [] (cs::Params& p) { p.freq[1] = 0.41f; }, true, false },
        // Sections that stay keep their memory: the high-pass when the bands go,
        // the LF band on another desk.
        { "EQ out", [] (cs::Params& p) { p.eqOn = false; }, true, false },
        { "desk", [] (cs::Params& p) { p.desk = 2; }, true, false },
        { "EQ out and the high-pass off", [] (cs::Params& p) { p.eqOn = false; p.hpf = 0.0f; }, true, true },
        { "seed", [] (cs::Params& p) { p.seed = 8; }, true, false },
        { "drift", [] (cs::Params& p) { p.drift = 0.6f; }, true, false },
        { "drive", [] (cs::Params& p) { p.drive = 12.0f; }, false, false },
        { "threshold", [] (cs::Params& p) { p.compThresh = -30.0f; }, false, false },
        { "dynamics first", [] (cs::Params& p) { p.dynFirst = true; }, false, false },
        { "hiss", [] (cs::Params& p) { p.noise = true; }, false, false },
        { "crosstalk", [] (cs::Params& p) { p.crosstalk = 0.9f; }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        auto p = quiet (0);
        // The LF band and the high-pass give each row a cascade with something to lose. Drift is
        // above zero because at zero the seed has no effect on the design, and the seed row could
        // not ask for a rebuild.
        p.gain[0] = 3.0f;
        p.hpf = 0.3f;
        p.seed = 7;
        p.drift = 0.5f;
        cs::Channel channel;
        channel.reset (fs);
        feedNoise (channel, p, cs::Tolerances::make (p.seed, p.drift));
        // Without this, a cascade that never ran would look the same as one that was cleared.
        ASSERT_FALSE (stateIsZero (channel));
        const auto before = channel.rebuildCount();

        c.apply (p);
        // A block of no samples still updates the design but moves no filter memory, so what is
        // read next is the effect of the change alone. The tolerances are made again from p, or
        // the seed and drift rows would change nothing but two numbers.
        channel.process (nullptr, nullptr, 0, p, cs::Tolerances::make (p.seed, p.drift));
        EXPECT_EQ (channel.rebuildCount() - before, c.rebuilds ? 1u : 0u);
        EXPECT_EQ (stateIsZero (channel), c.clearsState);
    }
}

TEST (Channel, SectionsThatStayKeepTheirMemoryWhenOthersComeOrGo)
{
    // "Solid 4E": a third-order high-pass (two sections), an LF shelf with its
    // opposite bump, an HMF bell.
    auto p = quiet (0);
    p.hpf = 0.3f;
    p.gain[0] = 6.0f;
    p.gain[2] = 4.0f;
    cs::Channel channel;
    channel.reset (fs);
    feedNoise (channel, p, cs::Tolerances());
    const cs::EqDesign before = channel.eqDesign (0);
    double memory[cs::EqDesign::capacity][2];
    std::memcpy (memory, channel.eqState (0), sizeof memory);
    ASSERT_EQ (before.count, 5);

    p.lfBell = true; // the shelf becomes a bell and its bump goes
    channel.process (nullptr, nullptr, 0, p, cs::Tolerances());
    const cs::EqDesign& after = channel.eqDesign (0);
    ASSERT_EQ (after.count, 4);
    int bells = 0;
    for (int k = 0; k < after.count; ++k)
    {
        int was = -1;
        for (int j = 0; j < before.count; ++j)
            if (before.owners[j] == after.owners[k])
                was = j;
        // The bell is another filter than the shelf was: it enters afresh.
        const bool bell = after.owners[k] == cs::owner::bandAsBell (0);
        bells += bell ? 1 : 0;
        ASSERT_EQ (was < 0, bell) << "section " << k;
        EXPECT_EQ (channel.eqState (0)[k][0], bell ? 0.0 : memory[was][0]) << "section " << k;
        EXPECT_EQ (channel.eqState (0)[k][1], bell ? 0.0 : memory[was][1]) << "section " << k;
    }
    EXPECT_EQ (bells, 1);

    for (int block = 0; block < 3; ++block) // longer than the 10 ms crossfade
        feedNoise (channel, p, cs::Tolerances());
    p.gain[1] = 3.0f; // an LMF bell enters, from silence
    channel.process (nullptr, nullptr, 0, p, cs::Tolerances());
    ASSERT_EQ (channel.eqDesign (0).count, 5);
    int entered = 0;
    for (int k = 0; k < 5; ++k)
        if (channel.eqDesign (0).owners[k] == cs::owner::band (1))
        {
            ++entered;
            EXPECT_EQ (channel.eqState (0)[k][0], 0.0);
            EXPECT_EQ (channel.eqState (0)[k][1], 0.0);
        }
    EXPECT_EQ (entered, 1);
}

// Automation that adds or removes sections, on a steady 1 kHz sine: the
// output's second difference (which a jump of any size shows wherever it
// lands on the sine) stays within the sine's own. The sine's is 1.7 % of its
// amplitude, so a jump of a few per cent fails.
TEST (Channel, AutomationThatAddsOrRemovesSectionsDoesNotClick)
{
    const struct
    {
        const char* name;
        int desk;
        std::function<void (cs::Params&)> setUp;
        // Called before each of the 16 automated blocks with its number, 0 to 15. It edits the
        // same Params throughout, so the last values hold for the rest of the run.
        std::function<void (cs::Params&, int)> automate; // per block
    } cases[] = {
        { "LF gain swept through 0 dB", 0,
          [] (cs::Params& p)
          {
              p.hpf = 0.3f;
              p.gain[1] = 6.0f;
              p.gain[2] = 4.0f;
              // Falls by 0.25 dB a block: 0 dB at block 8, where the section drops out, then back
              // in as a cut down to -1.75 dB.
              p.gain[0] = 2.0f;
          },
          [] (cs::Params& p, int block) { p.gain[0] = 2.0f - 0.25f * (float) block; } },
        // The band away from the tone, so that what is heard is the section
        // coming and going, not its gain stepping once a block.
        { "LMF gain swept through 0 dB", 1,
          [] (cs::Params& p)
          {
              p.hpf = 0.3f;
              p.gain[0] = 6.0f;
              // Reaches 0 dB at block 6 and ends at -4.5 dB.
              p.gain[1] = 3.0f;
              p.freq[1] = 0.0f;
          },
          [] (cs::Params& p, int block) { p.gain[1] = 3.0f - 0.5f * (float) block; } },
        { "bell switch with a bump", 0,
          [] (cs::Params& p)
          {
              p.hpf = 0.3f;
              p.gain[0] = 6.0f;
              p.gain[2] = 4.0f;
          },
          [] (cs::Params& p, int block) { p.lfBell = block >= 4; } },
        { "bell switch on a stepped desk", 2,
          [] (cs::Params& p)
          {
              p.gain[0] = 6.0f;
              p.gain[1] = 4.0f;
          },
          [] (cs::Params& p, int block) { p.lfBell = block >= 4; } },
        { "bands and filter changing on consecutive blocks", 0,
          [] (cs::Params& p)
          {
              p.gain[0] = 4.0f;
              p.gain[2] = 5.0f;
          },
          [] (cs::Params& p, int block)
          {
              // The high-pass enters at block 3, the LMF band at 4 and the bell at 5. A block is
              // 1.3 ms, so each change arrives while the 5 ms fade of the one before is still
              // running.
              p.hpf = block >= 3 ? 0.3f : 0.0f;
              p.gain[1] = block >= 4 ? -3.0f : 0.0f;
              p.lfBell = block >= 5;
          } },
        { "high-pass switched in", 0,
          [] (cs::Params& p)
          {
              p.gain[0] = 4.0f;
              p.gain[1] = -3.0f;
              p.gain[2] = 5.0f;
          },
          [] (cs::Params& p, int block) { p.hpf = block >= 4 ? 0.3f : 0.0f; } },
        { "high-pass switched out", 0,
          [] (cs::Params& p)
          {
              p.hpf = 0.3f;
              p.gain[0] = 4.0f;
              p.gain[1] = -3.0f;
              p.gain[2] = 5.0f;
          },
          [] (cs::Params& p, int block) { p.hpf = block >= 4 ? 0.0f : 0.3f; } },
    };

    // The steady stretch is 150 whole blocks, so automation starts exactly on a block edge and the
    // total divides evenly; otherwise the last process call would run past the buffers.
    constexpr int block = 64, steady = 9600, automated = 16 * block;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = quiet (c.desk);
        c.setUp (p);
        cs::Channel channel;
        channel.reset (fs);

        const int total = steady + automated + steady;
        std::vector<float> l ((size_t) total), r ((size_t) total);
        for (int i = 0; i < total; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / fs);
        for (int pos = 0; pos < total; pos += block)
        {
            const int b = (pos - steady) / block;
            if (pos >= steady && b < 16)
                c.automate (p, b);
            channel.process (l.data() + pos, r.data() + pos, block, p, cs::Tolerances());
        }

        // Reads two samples back, so from must be at least 2. A jump of size d between two samples
        // shows up here as about d, wherever on the sine it falls.
        auto largestBend = [&l] (int from, int to)
        {
            float most = 0.0f;
            for (int i = from; i < to; ++i)
                most = std::max (most, std::fabs (l[(size_t) i] - 2.0f * l[(size_t) i - 1] + l[(size_t) i - 2]));
            return most;
        };
        // The reference comes from the second half of the lead-in and the end of the tail, where
        // filters and fades have settled. The larger one is taken because the automation may leave
        // the tone louder or softer than it was.
        const float own = std::max (largestBend (steady / 2, steady), largestBend (total - steady / 2, total));
        EXPECT_LE (largestBend (steady, total), own * 1.02f);
    }
}

// Bands at 0 dB and cut filters at their off ends add no section at all, instead of sections that
// pass the signal unchanged.
TEST (Channel, FlatEqIsAnEmptyCascade)
{
    cs::Channel channel;
    channel.reset (fs);
    feedNoise (channel, quiet (0), cs::Tolerances());
    EXPECT_EQ (channel.eqDesign (0).count, 0);
    EXPECT_EQ (channel.eqDesign (1).count, 0);
    // "Solid 4E" keeps two tone filters: its 0 dB one is skipped.
    EXPECT_EQ (channel.toneDesign (0).count, 2);
}

TEST (Channel, WithoutDriftTheAudioDesignIsTheIdealDesk)
{
    auto p = quiet (4); // "Nashville 32"
    p.gain[0] = 6.0f;
    p.gain[2] = -4.0f;
    p.hpf = 0.4f;
    p.lpf = 0.6f;
    p.seed = 1234;
    cs::Channel channel;
    // Another rate than elsewhere; the reference design below has to use the same one.
    channel.reset (44100.0);
    feedNoise (channel, p, cs::Tolerances::make (p.seed, 0.0f));

    cs::EqDesign ideal;
    ideal.build (p, 44100.0, nullptr, 0);
    // Comes first because the byte comparison takes its length from ideal.count. That comparison
    // is bit for bit: a non-zero seed without drift may not alter even the last digit.
    ASSERT_EQ (channel.eqDesign (1).count, ideal.count);
    EXPECT_EQ (std::memcmp (channel.eqDesign (1).sections, ideal.sections, sizeof (cs::Biquad) * (size_t) ideal.count), 0);
}

TEST (Channel, DynamicsFirstChangesTheOrderWithoutARedesign)
{
    auto p = quiet (0);
    p.gain[1] = 15.0f;
    p.compOn = true;
    p.compThresh = -30.0f;
    p.compRatio = 1.0f;

    std::vector<float> outputs[2];
    for (int order = 0; order < 2; ++order)
    {
        // Index 0 holds EQ first, index 1 dynamics first. Both start from a fresh channel, so the
        // one rebuild counted is the initial design. The final factor of 0.7 asks for at least 3.1
        // dB between them, measured after the first 50 ms.
        p.dynFirst = order == 1;
        cs::Channel channel;
        channel.reset (fs);
        std::vector<float> l (4800), r (4800);
        for (int i = 0; i < 4800; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.3f * std::sin (2.0f * (float) M_PI * 700.0f * (float) i / 48000.0f);
        channel.process (l.data(), r.data(), 4800, p, cs::Tolerances());
        outputs[order] = l;
        EXPECT_EQ (channel.rebuildCount(), 1u);
    }
    // Compressing after a 15 dB boost brings the level down further than before it.
    EXPECT_LT (rms (outputs[0], 2400), rms (outputs[1], 2400) * 0.7);
}

TEST (Channel, CrosstalkBleedsTheHighsAtMinusFortyDecibels)
{
    // The right input is silent, so whatever comes out there has leaked from the left. Taking the
    // ratio of the two outputs cancels the tone's own level.
    auto bleed = [] (double freq)
    {
        auto p = quiet (4);
        p.crosstalk = 1.0f;
        cs::Channel channel;
        channel.reset (fs);
        std::vector<float> l (9600), r (9600, 0.0f);
        for (int i = 0; i < 9600; ++i)
            l[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * freq * i / fs);
        channel.process (l.data(), r.data(), 9600, p, cs::Tolerances());
        return 20.0 * std::log10 (rms (r, 4800) / rms (l, 4800));
    };
    // -40 dB times the one-pole high-pass at 1.8 kHz, |c (1 - z^-1) / (1 - c z^-1)|.
    const double c = std::exp (-2.0 * M_PI * 1800.0 / fs), w = 2.0 * M_PI * 8000.0 / fs;
    // At 8 kHz w is pi / 3 and c is about 0.79, which gives 0.865 or -1.3 dB: the bleed should
    // read about -41.3 dB.
    const double highPass = c * 2.0 * std::sin (w / 2.0) / std::sqrt (1.0 - 2.0 * c * std::cos (w) + c * c);
    EXPECT_NEAR (bleed (8000.0), -40.0 + 20.0 * std::log10 (highPass), 0.5);
    // The same formula gives about -22.7 dB at 150 Hz, so some -62.7 dB in all.
    EXPECT_LT (bleed (150.0), -60.0);
}

TEST (Channel, HissSitsAtTheDesksFloorAndRepeatsFromConstruction)
{
    auto p = quiet (4); // "Nashville 32": -92 dB floor
    p.noise = true;
    // Holds p by reference, so both renders must run before hiss is switched off further down.
    auto render = [&p]
    {
        cs::Channel channel;
        channel.reset (fs);
        std::vector<float> l (48000, 0.0f), r (48000, 0.0f);
        for (int pos = 0; pos < 48000; pos += 480)
            channel.process (l.data() + pos, r.data() + pos, 480, p, cs::Tolerances());
        return std::make_pair (l, r);
    };

    const auto first = render();
    const auto second = render();
    EXPECT_EQ (first.first, second.first) << "the same sequence after construction";
    EXPECT_NE (first.first, first.second) << "the right side continues the sequence";

    float peak = 0.0f;
    for (float v : first.first)
        peak = std::max (peak, std::fabs (v));
    // The highest peak in one second lies about 12 dB above the -92 dB floor.
    EXPECT_NEAR (20.0 * std::log10 (peak), -80.0, 3.0);

    // Off stops it at once.
    p.noise = false;
    cs::Channel channel;
    channel.reset (fs);
    std::vector<float> l (480, 0.0f), r (480, 0.0f);
    channel.process (l.data(), r.data(), 480, p, cs::Tolerances());
    for (float v : l)
        ASSERT_EQ (v, 0.0f);
}

// A stereo block runs every stage in one pass; one side alone (and a side
// whose sections fade) runs them one after another. With the same signal on
// both sides and no crosstalk, Drift or hiss, the left side must come out
// bit for bit the same either way, whatever the stages and their order.
TEST (Channel, EveryStageInOnePassSoundsAsStageByStage)
{
    for (int desk = 0; desk < 6; ++desk)
        for (bool dynamicsFirst : { false, true })
        {
            cs::Params p = quiet (desk);
            p.hpf = 0.4f;
            p.lpf = 0.6f;
            for (int band = 0; band < 4; ++band)
                p.gain[band] = band % 2 == 0 ? 7.0f : -5.0f;
            p.compOn = true;
            p.compThresh = -24.0f;
            p.compRatio = 0.7f;
            p.compMakeup = 4.0f;
            p.gateOn = true;
            p.gateThresh = -30.0f;
            p.dynFirst = dynamicsFirst;
            // With any bleed the stereo left side would contain some of the right, which the mono
            // run does not have.
            p.crosstalk = 0.0f;

            cs::Channel stereo, mono;
            stereo.reset (fs);
            mono.reset (fs);
            std::vector<float> l, r, m;
            float mostReduction = 0.0f, mostGating = 0.0f;
            int t = 0;
            for (int block = 0; block < 40; ++block)
            {
                // Lengths cycle through 37, 298, 559 and so on up to 1603, so block edges keep
                // falling at different points of the signal and the envelopes.
                const int n = 37 + 261 * (block % 7);
                l.resize ((size_t) n);
                // t runs on across blocks, which keeps the tone continuous. Its level changes
                // every 12000 samples: loud enough to compress at first, then about -54 dB, far
                // below the gate's -30 dB threshold, then loud again.
                for (int i = 0; i < n; ++i, ++t)
                    l[(size_t) i] = (float) (((t / 12000) % 2 == 0 ? 0.8 : 0.002) * (std::sin (0.07 * t)
                                                                                     + 0.1 * std::sin (0.9 * t)));
                r = l;
                m = l;
                stereo.process (l.data(), r.data(), n, p, cs::Tolerances());
                // A null right pointer selects the one-sided path.
                mono.process (m.data(), nullptr, n, p, cs::Tolerances());
                ASSERT_EQ (0, std::memcmp (l.data(), m.data(), sizeof (float) * (size_t) n))
                    << "desk " << desk << (dynamicsFirst ? ", dynamics first" : ", EQ first") << ", block " << block;
                ASSERT_EQ (0, std::memcmp (l.data(), r.data(), sizeof (float) * (size_t) n));
                mostReduction = std::max (mostReduction, stereo.dynamics.grMaxDb);
                mostGating = std::max (mostGating, stereo.dynamics.gateMaxDb);
            }
            // The compressor and the gate both worked.
            EXPECT_GT (mostReduction, 3.0f) << desk;
            EXPECT_GT (mostGating, 3.0f) << desk;
        }
}

// Sweeping a high shelf's frequency through a place where its matched
// design takes another route ("Nashville 32" at +15 dB crosses one near
// 10.1 kHz at 44.1 kHz) fades between the two sections: a tone near the top
// of the band moves by small steps, block by block, never by the step
// between the routes.
TEST (Channel, AShelfSweptAcrossItsDesignsRoutesMovesSmoothly)
{
    constexpr double rate = 44100.0;
    const cs::BandSpec& hf = cs::desk (4).bands[3];
    ASSERT_TRUE (hf.shelf);
    ASSERT_EQ (hf.freq.steps.count, 0) << "a swept knob";
    cs::Params p = quiet (4);
    p.voicing = 1;
    p.gain[3] = 15.0f;
    const auto tol = cs::Tolerances::make (1, 0.0f);
    auto positionOf = [&hf] (double hz)
    { return (float) (std::log (hz / hf.freq.min) / std::log (hf.freq.max / hf.freq.min)); };

    cs::Channel channel;
    channel.reset (rate);
    // 28 whole cycles of the tone in each block, so a block's level is the tone's.
    constexpr int block = 64;
    const double tone = 28.0 * rate / block;
    std::vector<float> l (block), r (block);
    int64_t t = 0;
    double previousDb = 0.0, worstStep = 0.0;
    const int blocks = 400;
    for (int b = 0; b < blocks; ++b)
    {
        p.freq[3] = positionOf (9900.0 + 500.0 * b / blocks);
        double power = 0.0;
        for (int i = 0; i < block; ++i, ++t)
            l[(size_t) i] = r[(size_t) i] = 0.3f * (float) std::sin (2.0 * M_PI * tone * (double) t / rate);
        channel.process (l.data(), r.data(), block, p, tol);
        for (float x : l)
            power += (double) x * x;
        const double db = 10.0 * std::log10 (power / block + 1e-30);
        if (b > 100)
            worstStep = std::max (worstStep, std::fabs (db - previousDb));
        previousDb = db;
    }
    EXPECT_LT (worstStep, 0.15) << "dB between two blocks of 64 samples";
}
