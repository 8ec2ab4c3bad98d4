// The preamp's quality choices: how far each takes the aliasing of a driven
// desk down, and that every desk sounds, lines up and mixes as at the
// standard quality.

#include "ChannelStrip.h"
#include "DeskTable.h"
#include "BinLines.h"
#include "VectorWidth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr cs::Quality qualities[] = { cs::Quality::twice, cs::Quality::four, cs::Quality::eight };
constexpr int stretch = 1 << 14;

const char* nameOf (cs::Quality q)
{
    return q == cs::Quality::twice ? "twice" : q == cs::Quality::four ? "four times" : "eight times";
}

// A steady sum of tones on bins of `stretch` (each at its own phase) played
// through a strip long enough to settle; the last stretch's bins.
std::vector<std::complex<double>> played (cs::Params p, double rate, const std::vector<int>& bins, double levelDb)
{
    p.drift = 0.0f;
    p.crosstalk = 0.0f;
    cs::ChannelStrip strip;
    strip.prepare (rate, 512, p);
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    // Whole stretches, so that the last one starts where the tones' phases do.
    const int total = stretch * (2 + (int) rate / 2 / stretch);
    std::vector<float> x ((size_t) total), y ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        double v = 0.0;
        for (size_t t = 0; t < bins.size(); ++t)
            v += amplitude * std::sin (2.0 * M_PI * bins[t] * (double) (i % stretch) / stretch + 0.7 * (double) t);
        x[(size_t) i] = (float) v;
    }
    for (int at = 0; at < total; at += 512)
    {
        const int n = std::min (512, total - at);
        strip.process (x.data() + at, x.data() + at, y.data() + at, nullptr, n, p);
    }
    return binLines (y.data() + total - stretch, stretch);
}

int binOf (double frequency, double rate)
{
    return (int) std::lround (frequency * stretch / rate);
}

// The strongest line between 30 Hz and 20 kHz that is not a harmonic of the
// tone, in dB under the tone.
double worstAliasDb (int desk, cs::Quality q, double rate, double frequency, double levelDb, float drive)
{
    cs::Params p;
    p.desk = desk;
    p.drive = drive;
    p.quality = q;
    const int tone = binOf (frequency, rate);
    const auto lines = played (p, rate, { tone }, levelDb);
    double worst = 0.0;
    for (int k = 1; k < stretch / 2; ++k)
    {
        const double f = k * rate / stretch;
        if (f >= 30.0 && f <= 20000.0 && k % tone != 0)
            worst = std::max (worst, std::abs (lines[(size_t) k]));
    }
    return 20.0 * std::log10 (worst / std::abs (lines[(size_t) tone]) + 1e-30);
}
} // namespace

TEST (Quality, TheTopChoiceKeepsEveryDesksAliasingNinetyDbDown)
{
    struct Tone
    {
        double frequency, levelDb;
        float drive;
    };
    const Tone tones[] = { { 9000.0, -6.0, 12.0f }, { 13000.0, -6.0, 12.0f }, { 5000.0, -12.0, 24.0f } };
    for (double rate : { 44100.0, 48000.0 })
        for (int d = 0; d < 6; ++d)
            for (const Tone& t : tones)
                EXPECT_LE (worstAliasDb (d, cs::Quality::eight, rate, t.frequency, t.levelDb, t.drive), -90.0)
                    << cs::desk (d).name << " at " << rate << " Hz, " << t.frequency << " Hz at " << t.levelDb
                    << " dBFS, drive +" << t.drive;
}

TEST (Quality, EachChoiceTakesTheAliasingFurtherDown)
{
    // What the measure above sees at the standard quality: "Triton A" is the
    // desk whose harmonics fold back the most.
    const double standard = worstAliasDb (3, cs::Quality::twice, 48000.0, 9000.0, -6.0, 12.0f);
    const double four = worstAliasDb (3, cs::Quality::four, 48000.0, 9000.0, -6.0, 12.0f);
    const double eight = worstAliasDb (3, cs::Quality::eight, 48000.0, 9000.0, -6.0, 12.0f);
    EXPECT_GT (standard, -40.0);
    EXPECT_LT (four, standard - 15.0);
    EXPECT_LT (eight, four - 30.0);
}

// Quiet tones over the audible band, and the 2nd and 3rd harmonics of a
// driven 1 kHz tone, at every choice against the standard one.
TEST (Quality, EveryChoiceKeepsEachDesksResponseAndHarmonics)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<int> bins;
        for (double f = 20.0; f <= 16000.0; f *= 1.25)
            if (const int k = binOf (f, rate); bins.empty() || k > bins.back())
                bins.push_back (k);
        const int kilohertz = binOf (1000.0, rate);
        for (int d = 0; d < 6; ++d)
        {
            cs::Params quiet;
            quiet.desk = d;
            const auto standard = played (quiet, rate, bins, -60.0);
            std::vector<std::complex<double>> harmonics[3];
            for (int drive = 0; drive < 3; ++drive)
            {
                cs::Params driven = quiet;
                driven.drive = 6.0f * (float) drive;
                harmonics[drive] = played (driven, rate, { kilohertz }, -20.0);
            }
            for (cs::Quality q : { cs::Quality::four, cs::Quality::eight })
            {
                quiet.quality = q;
                const auto finer = played (quiet, rate, bins, -60.0);
                for (int k : bins)
                    EXPECT_NEAR (20.0 * std::log10 (std::abs (finer[(size_t) k]) / std::abs (standard[(size_t) k])), 0.0,
                                 0.1)
                        << cs::desk (d).name << " " << nameOf (q) << " at " << k * rate / stretch << " Hz, rate " << rate;
                for (int drive = 0; drive < 3; ++drive)
                {
                    cs::Params driven = quiet;
                    driven.drive = 6.0f * (float) drive;
                    const auto h = played (driven, rate, { kilohertz }, -20.0);
                    for (int n : { 2, 3 })
                    {
                        const double was = std::abs (harmonics[drive][(size_t) (n * kilohertz)]);
                        const double now = std::abs (h[(size_t) (n * kilohertz)]);
                        // Harmonics below -120 dBFS are rounding, not colour.
                        if (was / (stretch / 2) > 1e-6)
                            EXPECT_NEAR (20.0 * std::log10 (now / was), 0.0, 0.3)
                                << cs::desk (d).name << " " << nameOf (q) << " H" << n << " drive +" << 6 * drive
                                << ", rate " << rate;
                    }
                }
            }
        }
    }
}

// The latency told to the host is the delay of the slowest desk at the
// choice in use, and no desk's delay is longer or more than the padding
// shorter: a 1 kHz tone comes out within half a sample of it on every desk.
TEST (Quality, TheLatencyIsTheDelayAtEveryChoice)
{
    constexpr double rate = 48000.0;
    for (cs::Quality q : qualities)
        for (int d = 0; d < 6; ++d)
        {
            cs::Params p;
            p.desk = d;
            p.quality = q;
            cs::ChannelStrip strip;
            strip.prepare (rate, 512, p);
            EXPECT_EQ (strip.latency(), strip.latencyAt (q, p.voicing));
            const int kilohertz = binOf (1000.0, rate);
            const auto out = played (p, rate, { kilohertz }, -40.0);
            // The input's phase at the bin: sin (2 pi k i / N) has arg -pi / 2.
            double phase = std::arg (out[(size_t) kilohertz]) + M_PI / 2.0;
            phase = std::remainder (phase, 2.0 * M_PI);
            const double delay = -phase / (2.0 * M_PI * kilohertz / stretch);
            EXPECT_NEAR (delay, strip.latency(), 0.5) << cs::desk (d).name << " " << nameOf (q);
        }
}

// Mix sums the processed and the dry signal; at every choice the dry path
// takes the processed path's filters (and its smoothing's half frame), so a
// parallel mix sounds as at the standard quality: the mix over the processed
// signal is the same at every frequency.
TEST (Quality, MixSumsInPhaseAtEveryChoice)
{
    constexpr double rate = 48000.0;
    std::vector<int> bins;
    for (double f = 100.0; f <= 20000.0; f *= 1.3)
        bins.push_back (binOf (f, rate));
    for (int d = 0; d < 6; ++d)
    {
        auto mixOverProcessed = [&] (cs::Quality q)
        {
            cs::Params p;
            p.desk = d;
            p.quality = q;
            const auto processed = played (p, rate, bins, -50.0);
            p.mix = 0.5f;
            const auto mixed = played (p, rate, bins, -50.0);
            std::vector<std::complex<double>> ratio;
            for (int k : bins)
                ratio.push_back (mixed[(size_t) k] / processed[(size_t) k]);
            return ratio;
        };
        const auto standard = mixOverProcessed (cs::Quality::twice);
        for (cs::Quality q : { cs::Quality::four, cs::Quality::eight })
        {
            const auto finer = mixOverProcessed (q);
            for (size_t i = 0; i < bins.size(); ++i)
                EXPECT_LT (std::abs (finer[i] - standard[i]), 0.01)
                    << cs::desk (d).name << " " << nameOf (q) << " at " << bins[i] * rate / stretch << " Hz";
        }
    }
}

// After sound, silence comes out as exact silence at every choice, and the
// strip settles, so that silent blocks are answered without running it.
TEST (Quality, SilenceAfterSoundSettlesAtEveryChoice)
{
    for (cs::Quality q : qualities)
        for (int d = 0; d < 6; ++d)
        {
            cs::Params p;
            p.desk = d;
            p.drive = 18.0f;
            p.quality = q;
            cs::ChannelStrip strip;
            strip.prepare (48000.0, 512, p);
            std::vector<float> x (512), y (512);
            for (int block = 0; block < 200; ++block)
            {
                for (int i = 0; i < 512; ++i)
                    x[(size_t) i] = block < 40 ? 0.7f * (float) std::sin (0.05 * (block * 512 + i)) : 0.0f;
                strip.process (x.data(), x.data(), y.data(), nullptr, 512, p);
            }
            for (float v : y)
                ASSERT_EQ (v, 0.0f) << cs::desk (d).name << " " << nameOf (q);
            EXPECT_GT (strip.silentBlocksSkipped(), 0) << cs::desk (d).name << " " << nameOf (q);
        }
}

// The finer curve runs two frames at a time in four lanes where the processor
// has them; the baseline's two-lane form gives the same bits, the colour
// meter included, through a drive change and blocks of uneven lengths.
TEST (Quality, TheFinerCurveGivesTheSameBitsInEitherVectorWidth)
{
    if (cs::vectorWidthInUse() != cs::VectorWidth::avx2)
        GTEST_SKIP() << "this processor runs the two-lane form only";
    for (cs::Quality q : { cs::Quality::four, cs::Quality::eight })
        for (int d = 0; d < 6; ++d)
        {
            auto run = [&] (bool baseline)
            {
                cs::Params p;
                p.desk = d;
                p.drive = 15.0f;
                p.quality = q;
                p.seed = 17;
                cs::ChannelStrip strip;
                strip.prepare (48000.0, 700, p);
                cs::PathChoice paths;
                paths.baselineVectors = baseline;
                strip.choosePaths (paths);
                std::vector<float> left (30000), right (30000);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = 0.8f * (float) std::sin (0.21 * (double) i) + 0.1f * (float) std::sin (0.0071 * (double) i);
                    right[i] = 0.6f * (float) std::sin (0.017 * (double) i);
                }
                std::vector<float> colour;
                int at = 0;
                for (int n = 1; at < (int) left.size(); at += n, n = n * 5 % 699 + 1)
                {
                    n = std::min (n, (int) left.size() - at);
                    if (at > 15000)
                        p.drive = 3.0f;
                    strip.process (left.data() + at, right.data() + at, left.data() + at, right.data() + at, n, p);
                    colour.push_back (strip.meters().colourDb);
                }
                return std::make_pair (std::make_pair (left, right), colour);
            };
            const auto wide = run (false), baseline = run (true);
            EXPECT_TRUE (wide.first == baseline.first) << cs::desk (d).name << " " << nameOf (q);
            EXPECT_TRUE (wide.second == baseline.second) << cs::desk (d).name << " " << nameOf (q);
        }
}

// A change of desk changes the curve under the smoothing and the emphasis
// around frames still in the finer stages: wherever in the waveform the
// change falls, the output steps as far as a desk change does at the
// standard quality, from each desk to another.
TEST (Quality, ADeskChangeStepsNoFurtherThanAtTheStandardQuality)
{
    auto largestStep = [] (cs::Quality q, int from, int to)
    {
        float worst = 0.0f;
        for (int change = 0; change < 40; ++change)
        {
            cs::Params p;
            p.desk = from;
            p.quality = q;
            p.drift = 0.0f;
            p.crosstalk = 0.0f;
            cs::ChannelStrip strip;
            strip.prepare (48000.0, 64, p);
            const int total = 16000, at = 9600 + change * 64;
            std::vector<float> x ((size_t) total), y ((size_t) total);
            for (int i = 0; i < total; ++i)
                x[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 80.0 * i / 48000.0);
            for (int block = 0; block < total; block += 64)
            {
                p.desk = block >= at ? to : from;
                strip.process (x.data() + block, x.data() + block, y.data() + block, nullptr,
                               std::min (64, total - block), p);
            }
            for (int i = at; i < at + 200; ++i)
                worst = std::max (worst, std::fabs (y[(size_t) i] - y[(size_t) i - 1]));
        }
        return worst;
    };
    for (int from = 0; from < 6; ++from)
    {
        const int to = (from + 3) % 6 == from ? (from + 1) % 6 : (from + 3) % 6;
        const float standard = largestStep (cs::Quality::twice, from, to);
        for (cs::Quality q : { cs::Quality::four, cs::Quality::eight })
            EXPECT_LT (largestStep (q, from, to), 1.2f * standard + 0.002f)
                << cs::desk (from).name << " to " << cs::desk (to).name << ", " << nameOf (q);
    }
}
