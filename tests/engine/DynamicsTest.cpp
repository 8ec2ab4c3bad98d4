#include "DeskTable.h"
#include "Dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double fs = 48000.0;

cs::Params compressorOn (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.compOn = true;
    p.compRatio = 0.35f; // the knobs' defaults
    p.compRelease = 0.4f;
    return p;
}

// Runs `seconds` of signal(t) through in blocks of `block` and returns the
// block maxima of gain reduction, one per block.
std::vector<float> runGr (cs::Dynamics& dyn, const cs::Params& p, double seconds,
                          const std::function<float (double)>& signal, int block = 48, double start = 0.0)
{
    const cs::Tolerances neutral;
    std::vector<float> gr;
    std::vector<float> l ((size_t) block), r ((size_t) block);
    const int total = (int) (seconds * fs);
    for (int pos = 0; pos < total; pos += block)
    {
        for (int i = 0; i < block; ++i)
            l[(size_t) i] = r[(size_t) i] = signal (start + (pos + i) / fs);
        dyn.process (l.data(), r.data(), block, p, neutral);
        gr.push_back (dyn.grMaxDb);
    }
    return gr;
}

float sine (double t, double freq, float amp)
{
    return amp * (float) std::sin (2.0 * M_PI * freq * t);
}
} // namespace

TEST (Dynamics, BothOffPassesTheSignalBitExactly)
{
    cs::Dynamics dyn;
    dyn.reset (fs);
    cs::Params p;
    std::vector<float> l (512), r (512);
    for (int i = 0; i < 512; ++i)
    {
        l[(size_t) i] = sine (i / fs, 440.0, 0.9f) + 1e-7f * (float) i;
        r[(size_t) i] = -0.3f * l[(size_t) i];
    }
    auto l0 = l, r0 = r;
    dyn.process (l.data(), r.data(), 512, p, cs::Tolerances());
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
    EXPECT_EQ (dyn.grMaxDb, 0.0f);
    EXPECT_EQ (dyn.gateMaxDb, 0.0f);
}

TEST (Dynamics, HardKneeLimiterHoldsAFullScaleSineNineteenDecibelsDown)
{
    // "Solid 4E" at 20:1 (ratio knob at 1), threshold -20 dB: 20 dB over gives 19 dB.
    cs::Dynamics dyn;
    dyn.reset (fs);
    auto p = compressorOn (0);
    p.compRatio = 1.0f;
    p.compThresh = -20.0f;
    const auto gr = runGr (dyn, p, 1.0, [] (double t) { return sine (t, 1000.0, 1.0f); });
    // Between the sine's peaks the 440 ms release lets a little go.
    EXPECT_NEAR (gr.back(), 19.0f, 1.0f);
    EXPECT_LE (gr.back(), 19.05f);
}

TEST (Dynamics, FastAttackGrabsInATenthOfAMillisecond)
{
    for (bool fast : { false, true })
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto p = compressorOn (0);
        p.compRatio = 1.0f;
        p.compThresh = -20.0f;
        p.compFast = fast;
        // A step to a constant level 20 dB over the threshold, in 1-sample blocks.
        const auto gr = runGr (dyn, p, 0.002, [] (double) { return 1.0f; }, 1);
        // After 0.5 ms: 5 attack times when fast (0.1 ms), a sixth of one when normal (3 ms).
        const float at = gr[24];
        if (fast)
            EXPECT_GT (at, 18.5f);
        else
            EXPECT_LT (at, 6.0f);
    }
}

TEST (Dynamics, GateClosesToItsRangeOpensFastAndHolds)
{
    cs::Dynamics dyn;
    dyn.reset (fs);
    cs::Params p;
    p.gateOn = true;
    p.gateThresh = -50.0f;
    p.gateRange = 20.0f;
    const cs::Tolerances neutral;

    std::vector<float> block (48);
    auto run = [&] (float level, int blocks)
    {
        float last = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (block.begin(), block.end(), level);
            dyn.process (block.data(), nullptr, 48, p, neutral);
            last = block.back() / (level != 0.0f ? level : 1.0f);
        }
        return last;
    };

    // Silence: the gain falls to the 20 dB floor with a 120 ms time constant.
    run (0.0f, 120); // 120 ms: one time constant
    EXPECT_NEAR (dyn.gateMaxDb, -20.0f * std::log10 (0.1 + 0.9 * std::exp (-1.0)), 0.3f);
    run (0.0f, 1000);
    EXPECT_NEAR (dyn.gateMaxDb, 20.0f, 0.01f);

    // A level 10 dB over the threshold opens it within about a millisecond.
    const float level = 0.01f; // -40 dBFS
    const float gainAfter2ms = run (level, 2);
    EXPECT_GT (gainAfter2ms, 0.9f);

    run (level, 200);
    // The envelope falls below -50 dB about 58 ms after the signal stops, then
    // the gate holds for 30 ms: still fully open at 85 ms, closing by 150 ms.
    const float tiny = 1e-6f;
    const float at85 = run (tiny, 85);
    EXPECT_GT (at85, 0.999f);
    const float at150 = run (tiny, 65);
    EXPECT_LT (at150, 0.8f);
}

TEST (Dynamics, AutoReleaseFollowsHowHardItHasBeenWorking)
{
    // "Nashville 32" (RMS, feed-forward): release knob at the top is AUTO.
    auto releaseTime = [] (double holdSeconds, float overDb)
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto p = compressorOn (4);
        p.compRelease = 1.0f;
        p.compRatio = 1.0f; // 10:1
        p.compThresh = -30.0f;
        const float amp = std::pow (10.0f, (-30.0f + overDb) / 20.0f);
        auto gr = runGr (dyn, p, holdSeconds, [amp] (double t) { return sine (t, 1000.0, amp); });
        const float start = gr.back();
        // Then silence, 1 ms blocks: time for the reduction to fall to 1/e of where it was.
        gr = runGr (dyn, p, 4.0, [] (double) { return 0.0f; });
        for (size_t i = 0; i < gr.size(); ++i)
            if (gr[i] < start * std::exp (-1.0f))
                return (double) i / 1000.0;
        return 99.0;
    };

    EXPECT_NEAR (releaseTime (0.05, 3.0f), 0.08 + 1.4 * 0.01, 0.03) << "light and brief: about 80 ms";
    EXPECT_NEAR (releaseTime (12.0, 20.0f), 1.48, 0.15) << "long and heavy: about 1.48 s";
}

TEST (Dynamics, DetectorHighPassIgnoresTheBass)
{
    // "AutoPro 550" listens through a 120 Hz high-pass; "Solid 4E" hears everything.
    auto steadyGr = [] (int desk, double freq)
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto p = compressorOn (desk);
        p.compThresh = -20.0f;
        return runGr (dyn, p, 0.5, [freq] (double t) { return sine (t, freq, 0.5f); }).back();
    };
    const float bass = steadyGr (2, 40.0);
    const float bright = steadyGr (2, 2000.0);
    EXPECT_GT (bright, 5.0f);
    EXPECT_LT (bass, bright - 5.0f);
    EXPECT_NEAR (steadyGr (0, 40.0), steadyGr (0, 2000.0), 1.5f);
}

TEST (Dynamics, MonoCallActsAsIfBothSidesCarriedTheLeft)
{
    auto p = compressorOn (3);
    p.compThresh = -25.0f;
    p.gateOn = true;
    p.gateThresh = -40.0f;
    const cs::Tolerances neutral;

    cs::Dynamics mono, stereo;
    mono.reset (fs);
    stereo.reset (fs);
    std::vector<float> m (4800), l (4800), r (4800), untouched (4800, 0.25f);
    for (int i = 0; i < 4800; ++i)
        m[(size_t) i] = l[(size_t) i] = r[(size_t) i] = sine (i / fs, 300.0, i < 2400 ? 0.8f : 0.001f);

    mono.process (m.data(), nullptr, 4800, p, neutral);
    stereo.process (l.data(), r.data(), 4800, p, neutral);
    EXPECT_EQ (m, l);
    EXPECT_EQ (mono.grMaxDb, stereo.grMaxDb);
    EXPECT_EQ (mono.gateMaxDb, stereo.gateMaxDb);
    EXPECT_GT (mono.grMaxDb, 1.0f);
}

TEST (Dynamics, SaturationColoursAHardWorkingCompressor)
{
    // "Sol 69" (saturation 0.5) at 20:1 with its makeup pushing the output hot:
    // the reduced signal is soft-clipped towards a square.
    cs::Dynamics dyn;
    dyn.reset (fs);
    auto p = compressorOn (5);
    p.compRatio = 1.0f;
    p.compThresh = -10.0f;
    p.compMakeup = 20.0f;
    const cs::Tolerances neutral;
    std::vector<float> l (48000), r (48000);
    for (int i = 0; i < 48000; ++i)
        l[(size_t) i] = r[(size_t) i] = sine (i / fs, 100.0, 1.0f);
    dyn.process (l.data(), r.data(), 48000, p, neutral);

    // Compare the last cycle's peak with its RMS: a pure sine has a crest of sqrt(2).
    double peak = 0, sum = 0;
    for (int i = 48000 - 480; i < 48000; ++i)
    {
        peak = std::max (peak, (double) std::fabs (l[(size_t) i]));
        sum += (double) l[(size_t) i] * l[(size_t) i];
    }
    const double crest = peak / std::sqrt (sum / 480.0);
    EXPECT_LT (crest, 1.2);
    EXPECT_TRUE (std::isfinite (peak));
}

// Automated make-up glides over 30 ms like the output level, in a straight
// line, whatever the block size.
TEST (Dynamics, MakeupGlidesOverThirtyMillisecondsWhateverTheBlockSize)
{
    auto render = [] (int block)
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto p = compressorOn (0);
        p.compThresh = 0.0f; // far above the signal: no reduction
        std::vector<float> l (9600, 0.1f), r (9600, 0.1f);
        for (int pos = 0; pos < 9600; pos += block)
        {
            p.compMakeup = pos >= 4800 ? 12.0f : 0.0f;
            const int n = std::min (block, 9600 - pos);
            dyn.process (l.data() + pos, r.data() + pos, n, p, cs::Tolerances());
        }
        return l;
    };

    const auto out = render (480);
    const double target = std::pow (10.0, 12.0 / 20.0);
    // floor (0.03 * 48000) = 1440 equal steps from unity to the target.
    for (int i : { 4799, 4800, 5159, 5519, 6238, 6239, 9599 })
    {
        const double along = std::min (1.0, std::max (0, i - 4799) / 1440.0);
        EXPECT_NEAR (out[(size_t) i], 0.1 * (1.0 + (target - 1.0) * along), 1e-6) << "sample " << i;
    }
    const auto small = render (32);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (small[i], out[i], 1e-7) << "sample " << i;
}

// Switched in, the compressor's make-up glides up from unity too: along half
// a cosine over 30 ms, under the switch's 10 ms crossfade from the signal
// as it was (both without corners, so neither clicks).
TEST (Dynamics, SwitchedInTheMakeupGlidesUpFromUnity)
{
    cs::Dynamics dyn;
    dyn.reset (fs);
    auto p = compressorOn (0);
    p.compOn = false;
    p.compThresh = 0.0f;
    p.compMakeup = 12.0f;
    std::vector<float> l (2400, 0.1f), r (2400, 0.1f);
    dyn.process (l.data(), r.data(), 480, p, cs::Tolerances());
    EXPECT_EQ (l[479], 0.1f);
    p.compOn = true;
    dyn.process (l.data() + 480, r.data() + 480, 1920, p, cs::Tolerances());
    const double target = std::pow (10.0, 12.0 / 20.0);
    auto halfCosine = [] (double along) { return 0.5 - 0.5 * std::cos (M_PI * std::min (1.0, along)); };
    for (int k : { 1, 100, 360, 480, 720, 1000, 1440, 1920 })
    {
        // Nothing reduced: the crossfade's share of the make-up's gain above unity.
        const double expected = 0.1 * (1.0 + halfCosine (k / 480.0) * (target - 1.0) * halfCosine (k / 1440.0));
        EXPECT_NEAR (l[(size_t) (479 + k)], expected, 1e-6) << "sample " << k << " after the switch";
    }
    EXPECT_NEAR (l[480 + 719], 0.1 * (1.0 + (target - 1.0) * 0.5), 1e-6);
    EXPECT_NEAR (l[2399], 0.1 * target, 1e-6);
}

// A feedback detector hears the output the previous desk left at the level
// that output had, whichever desk wrote it. A change of desk while a loud
// signal plays then acts as one after a moment's silence, but for that one
// sample's share of the detector (a thousandth of a dB here); heard in the
// old desk's scale, it was ten times that.
TEST (Dynamics, ADeskChangeHandsTheFeedbackLevelOnUnscaled)
{
    auto grAfterChange = [] (int from, int to, bool silenceBeforeTheChange)
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto loud = [] (double t) { return sine (t, 220.0, 0.5f); };
        auto p = compressorOn (from);
        p.compThresh = 0.0f; // loud out, nothing reduced
        runGr (dyn, p, 0.2, loud);
        if (silenceBeforeTheChange)
            runGr (dyn, p, 0.001, [] (double) { return 0.0f; });
        p.desk = to;
        p.compThresh = -30.0f;
        return runGr (dyn, p, 0.01, loud, 24, 0.201);
    };
    // Melbourn hears its level as a mean square; Triton takes it as it comes.
    for (auto [from, to] : { std::pair { 3, 1 }, std::pair { 1, 3 } })
    {
        const auto straight = grAfterChange (from, to, false);
        const auto afterSilence = grAfterChange (from, to, true);
        for (size_t i = 0; i < straight.size(); ++i)
            EXPECT_NEAR (straight[i], afterSilence[i], 0.002f) << "from desk " << from << " to " << to << ", block " << i;
    }
}

// Switched out a third of the way through a make-up glide, then in again
// with the make-up back at 0 dB: the switch fades the make-up out over its
// 10 ms crossfade, and from there on unity, no remains of the old glide.
TEST (Dynamics, AGlideCutShortBySwitchingOutDoesNotResume)
{
    for (bool gateToo : { false, true })
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        auto p = compressorOn (0);
        p.compThresh = 0.0f; // nothing reduced: only the make-up acts
        p.gateOn = gateToo;
        p.gateThresh = -80.0f; // and the gate stays open
        std::vector<float> l (4800, 0.1f), r (4800, 0.1f);
        dyn.process (l.data(), r.data(), 480, p, cs::Tolerances());
        p.compMakeup = 12.0f;
        dyn.process (l.data() + 480, r.data() + 480, 480, p, cs::Tolerances()); // a third of the glide
        p.compOn = false;
        dyn.process (l.data() + 960, r.data() + 960, 480, p, cs::Tolerances());
        p.compMakeup = 0.0f;
        p.compOn = true;
        dyn.process (l.data() + 1440, r.data() + 1440, 3360, p, cs::Tolerances());
        // The fade out lies between unity and where the glide, had it gone
        // on, would be (1440 equal steps to +12 dB from sample 480), and
        // comes down to unity.
        const double target = std::pow (10.0, 12.0 / 20.0);
        for (size_t i = 960; i < 1440; ++i)
        {
            const double glide = 0.1 * (1.0 + (target - 1.0) * (double) (i - 479) / 1440.0);
            ASSERT_LE (l[i], glide + 1e-6) << "sample " << i;
            ASSERT_GE (l[i], 0.1f - 1e-6f) << "sample " << i;
        }
        EXPECT_NEAR (l[1439], 0.1f, 1e-6f);
        for (size_t i = 1440; i < l.size(); ++i)
            ASSERT_NEAR (l[i], 0.1f, 1e-6f) << "sample " << i << (gateToo ? ", gate in" : "");
    }
}

// Release and Hold set the gate's close: after the level stops, the peak
// envelope falls with 5/12 of the release's time constant to the threshold,
// the gate holds fully open for the hold, then closes to its floor with the
// release's time constant. Measured on the gain a steady level takes.
TEST (Dynamics, GateReleaseAndHoldShapeTheClose)
{
    const struct
    {
        float releaseMs, holdMs;
    } cases[] = { { 5.0f, 0.0f }, { 20.0f, 10.0f }, { 120.0f, 30.0f }, { 700.0f, 250.0f }, { 4000.0f, 2000.0f } };
    const double level = 0.1, openAt = std::pow (10.0, -50.0 / 20.0), floor = std::pow (10.0, -40.0 / 20.0);
    for (const auto& c : cases)
    {
        cs::Dynamics dyn;
        dyn.reset (fs);
        cs::Params p;
        p.gateOn = true;
        p.gateThresh = -50.0f;
        p.gateRange = 40.0f;
        p.gateRelease = c.releaseMs;
        p.gateHold = c.holdMs;

        const double tau = c.releaseMs / 1000.0, envelopeTau = tau * 5.0 / 12.0;
        // When the envelope meets the threshold, and when the hold has run out.
        const double below = envelopeTau * std::log (level / openAt), closing = below + c.holdMs / 1000.0;
        const int loud = (int) (0.05 * fs), total = loud + (int) ((closing + 4.0 * tau) * fs) + 2;
        std::vector<float> x ((size_t) total);
        for (int i = 0; i < total; ++i)
            x[(size_t) i] = i < loud ? (float) level : 1e-7f;
        const auto in = x;
        dyn.process (x.data(), nullptr, total, p, cs::Tolerances());
        auto gainAt = [&] (double seconds)
        {
            const auto i = (size_t) (loud + (int) std::lround (seconds * fs));
            return (double) x[i] / (double) in[i];
        };

        SCOPED_TRACE (std::to_string (c.releaseMs) + " ms release, " + std::to_string (c.holdMs) + " ms hold");
        if (closing > 0.002)
            EXPECT_NEAR (gainAt (closing - 0.001), 1.0, 1e-3) << "still open just before the hold ends";
        for (double taus : { 0.5, 1.0, 2.0, 4.0 })
        {
            const double expected = floor + (1.0 - floor) * std::exp (-taus);
            EXPECT_NEAR (20.0 * std::log10 (gainAt (closing + taus * tau)), 20.0 * std::log10 (expected), 0.25)
                << taus << " time constants into the close";
        }
    }
}

// From voicing 2 a fresh gate waits closed for the signal to open it; before,
// it started open and closed from there.
TEST (Dynamics, AFreshGateStartsClosedFromVoicingTwo)
{
    for (int voicing : { 0, 1, 2 })
    {
        SCOPED_TRACE ("voicing " + std::to_string (voicing));
        cs::Params p;
        p.gateOn = true;
        p.gateThresh = -50.0f;
        p.gateRange = 20.0f;
        p.voicing = voicing;

        cs::Dynamics dyn;
        dyn.reset (fs);
        std::vector<float> quiet (480, 0.001f); // -60 dBFS, under the threshold
        dyn.process (quiet.data(), nullptr, 480, p, cs::Tolerances());
        const double first = quiet[0] / 0.001, last = quiet[479] / 0.001;
        if (voicing >= 2)
        {
            EXPECT_NEAR (first, 0.1, 1e-6) << "at the floor from the first sample";
            EXPECT_NEAR (last, 0.1, 1e-6);
        }
        else
        {
            EXPECT_GT (first, 0.999);
            // 10 ms into a 120 ms close from unity.
            EXPECT_NEAR (last, 0.1 + 0.9 * std::exp (-0.01 / 0.12), 2e-3);
        }

        // The signal opens it within a couple of milliseconds, as it opens a gate that has closed.
        dyn.reset (fs);
        std::vector<float> loud (480, 0.01f); // -40 dBFS, over the threshold
        dyn.process (loud.data(), nullptr, 480, p, cs::Tolerances());
        EXPECT_GT (loud[96] / 0.01f, 0.9f);
        EXPECT_GT (loud[479] / 0.01f, 0.999f);
    }
}
