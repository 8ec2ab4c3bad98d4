// The key input: what the gate and the compressor hear when they listen to
// another track, and what listening plays.

#include "ChannelStrip.h"
#include "DeskTable.h"
#include "GainComputer.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (size_t n = 0) : left (n), right (n) {}
    size_t size() const { return left.size(); }
};

Stereo sine (size_t n, double freq, float amplitude)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amplitude * (float) std::sin (2.0 * M_PI * freq * (double) i / rate);
    return s;
}

// Bursts of a 2 kHz tone, `length` samples long, starting at each of `onsets`.
Stereo bursts (size_t n, const std::vector<size_t>& onsets, size_t length, float amplitude)
{
    Stereo s (n);
    for (size_t onset : onsets)
        for (size_t i = onset; i < std::min (n, onset + length); ++i)
            s.left[i] = s.right[i] = amplitude * (float) std::sin (2.0 * M_PI * 2000.0 * (double) (i - onset) / rate);
    return s;
}

cs::Params plain (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.seed = 4242;
    p.drift = 0.0f;
    p.crosstalk = 0.0f;
    return p;
}

cs::Params keyedGate()
{
    cs::Params p = plain (4);
    p.gateOn = true;
    p.gateKey = true;
    p.gateThresh = -30.0f;
    p.gateRange = 60.0f;
    return p;
}

// Renders `main` with `key` (none for nullptr) in blocks of `size`.
Stereo render (const cs::Params& p, const Stereo& main, const Stereo* key, int size = block)
{
    auto strip = std::make_unique<cs::ChannelStrip>();
    strip->prepare (rate, size, p);
    Stereo out (main.size());
    for (size_t pos = 0; pos < main.size(); pos += (size_t) size)
    {
        const int n = (int) std::min<size_t> ((size_t) size, main.size() - pos);
        const float* kl = key != nullptr ? key->left.data() + pos : nullptr;
        const float* kr = key != nullptr ? key->right.data() + pos : nullptr;
        strip->process (main.left.data() + pos, main.right.data() + pos, out.left.data() + pos,
                        out.right.data() + pos, n, p, kl, kr);
    }
    return out;
}

int latencyOf (const cs::Params& p)
{
    cs::ChannelStrip strip;
    strip.prepare (rate, block, p);
    return strip.latency();
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

double db (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace

// The gate opens on the key's first sample against the main signal's: the
// gain leaves its floor on the very sample the burst's start comes out.
TEST (KeyInput, AKeyedGateOpensOnTheKeysOnsetAndOnlyAroundTheBursts)
{
    // A gate 60 dB deep takes most of a second to close from open, as it starts.
    const size_t n = (size_t) (2.6 * rate);
    const std::vector<size_t> onsets { 57600, 115200 };
    const Stereo main = sine (n, 440.0, 0.1f); // -20 dBFS
    const Stereo key = bursts (n, onsets, 480, 0.5f);

    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (cs::desk (desk).name);
        cs::Params gated = keyedGate();
        gated.desk = desk;
        cs::Params open = gated;
        open.gateOn = false;
        const Stereo out = render (gated, main, &key);
        const Stereo reference = render (open, main, &key);
        const int latency = latencyOf (gated);

        // The gate's gain, sample by sample, where the open signal is large enough to read it.
        auto gainAt = [&] (size_t i) -> double
        {
            for (size_t j = i; j < i + 40; ++j) // the nearest readable sample at or after i
                if (std::fabs (reference.left[j]) > 0.03f)
                    return std::fabs (out.left[j] / reference.left[j]);
            return -1.0;
        };

        for (size_t onset : onsets)
        {
            const size_t heard = onset + (size_t) latency; // where the burst's start comes out
            // Shut (60 dB down) until then; the first sample that rises is that one, give or take one.
            size_t rise = heard - 200;
            while (rise < heard + 200 && std::fabs (out.left[rise]) <= 0.002f * std::fabs (reference.left[rise]) + 1e-7f)
                ++rise;
            EXPECT_NEAR ((double) rise, (double) heard, 1.0) << "onset " << onset;
            // Open within a millisecond of the key's onset.
            EXPECT_GT (gainAt (heard + 48), 0.5) << "onset " << onset;
            // Open while the burst lasts and the hold runs.
            EXPECT_GT (gainAt (heard + 1400), 0.99) << "onset " << onset;
        }
        // Shut between and before the bursts, as the range says.
        EXPECT_LT (gainAt (55000), 0.002);
        EXPECT_LT (gainAt (112000), 0.002);
    }
}

// The key is not in a feedback desk's loop, so every desk ducks by its own
// static curve for the key's level, whatever the main signal does.
TEST (KeyInput, AKeyedCompressorDucksByTheDesksStaticCurveOnEveryDesk)
{
    const size_t n = (size_t) (1.5 * rate);
    const Stereo main = sine (n, 1000.0, 0.01f); // -40 dBFS: far below the threshold on its own
    const float keyPeakDb = -20.0f;
    const Stereo key = sine (n, 1000.0, std::pow (10.0f, keyPeakDb / 20.0f));

    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (cs::desk (desk).name);
        cs::Params p = plain (desk);
        p.compOn = true;
        p.compKey = true;
        p.compThresh = keyPeakDb - 10.0f; // the key 10 dB over the threshold
        p.compRatio = 0.35f;
        p.compRelease = 0.4f;
        cs::Params off = p;
        off.compOn = false;

        const Stereo ducked = render (p, main, &key);
        const Stereo straight = render (off, main, &key);
        const size_t from = n - (size_t) (0.5 * rate);
        const double reduction = db (rms (straight.left, from, n) / rms (ducked.left, from, n));

        const cs::CompSpec& comp = cs::desk (desk).comp;
        const double expected = cs::GainComputer::of (comp, comp.ratio.at (p.compRatio), false).reductionDb (10.0);
        EXPECT_GT (expected, 2.0); // the test means something on this desk
        EXPECT_NEAR (reduction, expected, 1.0);

        // Its own signal alone is far below the threshold: no key, no reduction.
        const Stereo unkeyed = render (p, main, nullptr);
        EXPECT_NEAR (db (rms (straight.left, from, n) / rms (unkeyed.left, from, n)), 0.0, 0.01);
    }
}

// Key switches off: a key on the bus changes nothing, to the bit, in any block size.
TEST (KeyInput, WithTheKeySwitchesOffTheKeyIsNotHeard)
{
    const size_t n = 20000;
    Stereo main = sine (n, 220.0, 0.4f);
    const Stereo key = bursts (n, { 1000, 9000 }, 3000, 0.9f);
    cs::Params p = plain (1);
    p.compOn = true;
    p.compThresh = -30.0f;
    p.gateOn = true;
    p.gateThresh = -20.0f;
    p.drive = 9.0f;
    p.crosstalk = 0.3f;
    p.drift = 0.5f;
    for (int size : { 512, 37 })
    {
        const Stereo with = render (p, main, &key, size);
        const Stereo without = render (p, main, nullptr, size);
        EXPECT_EQ (with.left, without.left) << size;
        EXPECT_EQ (with.right, without.right) << size;
    }

    // A key switch whose section is out takes the key's path through the
    // channel, which sounds as the path without one, on every desk.
    for (int desk = 0; desk < 6; ++desk)
    {
        cs::Params keyedButOut = p;
        keyedButOut.desk = desk;
        keyedButOut.gateOn = false;
        keyedButOut.gateKey = true;
        cs::Params unkeyed = keyedButOut;
        unkeyed.gateKey = false;
        EXPECT_EQ (render (keyedButOut, main, &key).left, render (unkeyed, main, &key).left) << desk;
    }
}

// A damaged key is silence, and a key the host takes away mid-song leaves
// the gate to close at its own pace: no click.
TEST (KeyInput, BadOrMissingKeySamplesAreSilence)
{
    const size_t n = 24000;
    const Stereo main = sine (n, 440.0, 0.1f);
    Stereo key = bursts (n, { 2000 }, 1000, 0.5f);
    Stereo damaged = key;
    for (size_t i : { 5000u, 5001u, 9000u })
        damaged.left[i] = std::numeric_limits<float>::quiet_NaN();
    damaged.right[7000] = std::numeric_limits<float>::infinity();
    damaged.right[7001] = -std::numeric_limits<float>::infinity();

    const cs::Params p = keyedGate();
    const Stereo clean = render (p, main, &key);
    const Stereo fromDamaged = render (p, main, &damaged);
    EXPECT_EQ (clean.left, fromDamaged.left);
    EXPECT_EQ (clean.right, fromDamaged.right);

    // No key at all: the keyed gate stays shut, as with a silent key.
    const Stereo silentKey (n);
    EXPECT_EQ (render (p, main, nullptr).left, render (p, main, &silentKey).left);

    // The key goes away while the gate is open: it falls no faster than its release.
    cs::Params held = p;
    held.gateRange = 40.0f;
    const size_t m = 2 * (size_t) rate;
    const Stereo steadyKey = sine (m, 2000.0, 0.5f), longer = sine (m, 440.0, 0.1f);
    auto strip = std::make_unique<cs::ChannelStrip>();
    strip->prepare (rate, block, held);
    Stereo out (m);
    for (size_t pos = 0; pos < m; pos += block)
    {
        const int k = (int) std::min<size_t> (block, m - pos);
        const bool keyThere = pos < m / 2;
        strip->process (longer.left.data() + pos, longer.right.data() + pos, out.left.data() + pos,
                        out.right.data() + pos, k, held, keyThere ? steadyKey.left.data() + pos : nullptr,
                        keyThere ? steadyKey.right.data() + pos : nullptr);
    }
    const double before = rms (out.left, m / 2 - 4800, m / 2);
    const double justAfter = rms (out.left, m / 2 + 1440, m / 2 + 1920); // past the 30 ms hold
    EXPECT_NEAR (before, 0.1 / std::sqrt (2.0), 0.007);
    EXPECT_GT (justAfter, 0.5 * before);
    EXPECT_LT (rms (out.left, m - 4800, m), 0.02 * before);
    for (float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
}

// An absurd key sample (a damaged file, a plug-in gone wrong upstream) is
// heard through LISTEN no louder than +24 dBFS; a hot real key as it is.
TEST (KeyInput, ListeningToADamagedKeyIsBounded)
{
    const size_t n = 12000;
    const Stereo main = sine (n, 440.0, 0.1f);
    Stereo spiked = sine (n, 1000.0, 0.1f);
    spiked.left[3000] = spiked.right[3000] = 3.0e38f;
    const Stereo hot = sine (n, 1000.0, 8.0f); // +18 dBFS

    for (const bool gate : { false, true })
    {
        SCOPED_TRACE (gate ? "the gate's key" : "the compressor's key");
        cs::Params p = plain (0);
        (gate ? p.gateOn : p.compOn) = true;
        (gate ? p.gateKey : p.compKey) = true;
        p.keyListen = true;
        for (const Stereo& out : { render (p, main, &spiked) })
            for (const auto* side : { &out.left, &out.right })
                for (float x : *side)
                    ASSERT_LE (std::abs (x), 16.0f);
        const Stereo loud = render (p, main, &hot);
        EXPECT_NEAR (rms (loud.left, n / 2, n), 8.0 / std::sqrt (2.0), 0.05 * 8.0);
    }
}

// Listening plays the detector's input: the key, through the desk's
// detector high-pass where it has one; the channel itself when unkeyed.
TEST (KeyInput, ListenPlaysWhatTheDetectorHears)
{
    const size_t n = 24000;
    const Stereo main = sine (n, 440.0, 0.2f);
    Stereo key = sine (n, 50.0, 0.3f);
    const Stereo high = sine (n, 3000.0, 0.3f);
    for (size_t i = 0; i < n; ++i)
        key.left[i] = key.right[i] = key.left[i] + high.left[i];

    const size_t from = n / 2, to = n;
    auto levelAt = [&] (const std::vector<float>& x, double freq)
    {
        double c = 0.0, s = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            c += x[i] * std::cos (2.0 * M_PI * freq * (double) i / rate);
            s += x[i] * std::sin (2.0 * M_PI * freq * (double) i / rate);
        }
        return 2.0 * std::hypot (c, s) / (double) (to - from);
    };

    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (cs::desk (desk).name);
        cs::Params p = plain (desk);
        p.compOn = true;
        p.compKey = true;
        p.keyListen = true;
        const Stereo out = render (p, main, &key);
        const double hpf = cs::desk (desk).comp.sidechainHpfHz;
        // A first-order high-pass's gain at 50 Hz, or none.
        const double low = hpf > 0.0 ? 50.0 / std::hypot (50.0, hpf) : 1.0;
        EXPECT_NEAR (levelAt (out.left, 50.0), 0.3 * low, 0.3 * 0.05);
        EXPECT_NEAR (levelAt (out.left, 3000.0), 0.3, 0.3 * 0.05);
        EXPECT_LT (levelAt (out.left, 440.0), 0.001); // none of the channel

        // Unkeyed, the channel's own signal as it reaches the dynamics.
        p.compKey = false;
        const Stereo own = render (p, main, &key);
        cs::Params plainOut = p;
        plainOut.compOn = plainOut.keyListen = false;
        const double channel = levelAt (render (plainOut, main, nullptr).left, 440.0);
        const double channelHeard = channel * (hpf > 0.0 ? 440.0 / std::hypot (440.0, hpf) : 1.0);
        EXPECT_NEAR (levelAt (own.left, 440.0), channelHeard, channelHeard * 0.02);
        EXPECT_LT (levelAt (own.left, 3000.0), 0.001);
    }
}

// Turning listening on and off, and changing what it hears while it plays (a
// key switch, a section in or out), fades instead of jumping.
TEST (KeyInput, ListeningAndWhatItHearsSwitchWithoutAClick)
{
    const size_t n = 24000;
    const Stereo main = sine (n, 100.0, 0.5f);
    const Stereo key = sine (n, 100.0, -0.5f); // opposite polarity: the largest possible jump
    const struct
    {
        const char* name;
        int desk;
        bool compOn, gateOn, compKey, gateKey, listen;
        bool cs::Params::*toggled;
    } cases[] = {
        { "LISTEN", 0, false, false, false, true, false, &cs::Params::keyListen },
        { "COMP KEY", 0, true, false, false, false, true, &cs::Params::compKey },
        { "COMP KEY through the detector high-pass", 2, true, false, false, false, true, &cs::Params::compKey },
        { "GATE KEY", 0, false, true, false, false, true, &cs::Params::gateKey },
        { "COMP IN, from the keyed gate's detector to the compressor's", 0, false, true, false, true, true,
          &cs::Params::compOn },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cs::Params p = plain (c.desk);
        p.compOn = c.compOn;
        p.gateOn = c.gateOn;
        p.gateThresh = -80.0f; // open throughout
        p.compThresh = 0.0f;
        p.compKey = c.compKey;
        p.gateKey = c.gateKey;
        p.keyListen = c.listen;
        const bool start = p.*c.toggled;
        auto strip = std::make_unique<cs::ChannelStrip>();
        strip->prepare (rate, block, p);
        Stereo out (n);
        for (size_t pos = 0; pos < n; pos += block)
        {
            const int k = (int) std::min<size_t> (block, n - pos);
            p.*c.toggled = (pos >= 6000 && pos < 15000) ? ! start : start;
            strip->process (main.left.data() + pos, main.right.data() + pos, out.left.data() + pos,
                            out.right.data() + pos, k, p, key.left.data() + pos, key.right.data() + pos);
        }
        // A 100 Hz sine at 0.5 moves at most 0.0066 a sample; a fade over 10 or 20 ms adds little more.
        float largestStep = 0.0f;
        for (size_t i = 1; i < n; ++i)
            largestStep = std::max (largestStep, std::fabs (out.left[i] - out.left[i - 1]));
        EXPECT_LT (largestStep, 0.012f);
        // Each half hears a whole signal, not a fade stuck half way (the
        // compressor's detector through its high-pass where the desk has one).
        const double hpf = cs::desk (c.desk).comp.sidechainHpfHz;
        const double whole = 0.5 / std::sqrt (2.0) * (hpf > 0.0 && c.compOn ? 100.0 / std::hypot (100.0, hpf) : 1.0);
        EXPECT_NEAR (rms (out.left, 10000, 14000), whole, 0.03);
        EXPECT_NEAR (rms (out.left, 20000, 24000), whole, 0.03);
    }
}

// A snare's trigger track opens the gate on its microphone at every hit, 120
// beats a minute; between hits the hi-hat's bleed (steady noise) must go.
// With Release and Hold at their shortest the gate takes nearly its whole
// range out from 200 ms after each hit to the next; at the defaults it has
// barely begun to close by then. Measured against the same render with the
// gate out.
TEST (KeyInput, AKeyedSnareGateShutsBetweenHitsAtItsShortestTimes)
{
    const size_t n = (size_t) (2.3 * rate), beat = (size_t) (0.5 * rate), pulse = (size_t) (0.004 * rate);
    Stereo bleed (n);
    uint32_t state = 12345;
    const float amplitude = std::pow (10.0f, -30.0f / 20.0f) * std::sqrt (3.0f); // -30 dBFS RMS
    for (size_t i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bleed.left[i] = bleed.right[i] = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    std::vector<size_t> hits;
    for (size_t at = (size_t) (0.1 * rate); at < n; at += beat)
        hits.push_back (at);
    Stereo key (n); // a 4 ms pulse at -6 dBFS at every hit
    for (size_t at : hits)
        for (size_t i = at; i < std::min (n, at + pulse); ++i)
            key.left[i] = key.right[i] = 0.5f;

    cs::Params p = keyedGate();
    p.gateThresh = -20.0f;
    p.gateRange = 60.0f;
    cs::Params out = p;
    out.gateOn = false;
    const Stereo open = render (out, bleed, &key);

    // The attenuation of each 10 ms from 200 ms after a hit until the next.
    auto leastBetweenHits = [&] (const Stereo& gated)
    {
        double least = 1e9;
        for (size_t h = 0; h + 1 < hits.size(); ++h)
            for (size_t from = hits[h] + (size_t) (0.2 * rate); from + 480 <= hits[h + 1]; from += 480)
            {
                double in = 0.0, kept = 0.0;
                for (size_t i = from; i < from + 480; ++i)
                {
                    in += (double) open.left[i] * open.left[i];
                    kept += (double) gated.left[i] * gated.left[i];
                }
                least = std::min (least, 10.0 * std::log10 (in / (kept + 1e-30)));
            }
        return least;
    };

    p.gateRelease = cs::findParameter ("gate_release")->start;
    p.gateHold = cs::findParameter ("gate_hold")->start;
    const double shortest = leastBetweenHits (render (p, bleed, &key));
    EXPECT_GE (shortest, 54.0);

    const cs::Params defaults;
    p.gateRelease = defaults.gateRelease;
    p.gateHold = defaults.gateHold;
    const double atDefaults = leastBetweenHits (render (p, bleed, &key));
    EXPECT_LT (atDefaults, 20.0);
    std::printf ("least attenuation from 200 ms after a hit to the next: %.1f dB at the shortest times, "
                 "%.1f dB at the defaults\n",
                 shortest, atDefaults);
}
