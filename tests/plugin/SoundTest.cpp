/*
 * Plays sines, silence, noise and damaged samples through a ConsoleProcessor and judges the
 * channel by its output and its meters. Parameters, seed and bus layout are set first, then the
 * processor is prepared and fed blocks of at most 512 samples. The meters are read after the
 * blocks have run, so they describe where the sound ended up. Tests that measure a settled level
 * skip the start of the render, and tests that compare two processors give both the same seed and
 * input.
 */
#include "DeskTable.h"
#include "ProcessorFixture.h"
#include "FrequencyMeasures.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Renders `seconds` of a sine through a stereo processor in 512-sample blocks
// and returns the left output.
std::vector<float> renderSine (ConsoleProcessor& processor, double rate, double freq, float amp, double seconds)
{
    // Callers set their parameters before this call. The processor keeps its state after the
    // render, so its meters can be read once the function returns.
    processor.prepareToPlay (rate, 512);
    const int total = (int) (seconds * rate);
    std::vector<float> out ((size_t) total);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < total; pos += 512)
    {
        // The last block is usually short: half a second at 48 kHz is 24000 samples, which is 46
        // full blocks and one of 448.
        const int n = std::min (512, total - pos);
        // This buffer refers to the memory of `buffer` and owns none itself, so a short last block
        // needs no second allocation.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        for (int i = 0; i < n; ++i)
        {
            // The phase comes from the absolute position, so the sine runs on unbroken across
            // block edges. Restarting it in each block would add clicks that read as harmonics.
            const float v = amp * (float) std::sin (2.0 * M_PI * freq * (pos + i) / rate);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        processor.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + pos);
    }
    return out;
}

double rmsDb (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) (x.size() - from));
}

// Level of one frequency in x (a single-bin DFT over whole cycles), in dB.
double toneDb (const std::vector<float>& x, size_t from, double freq, double rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        re += x[i] * std::cos (2.0 * M_PI * freq * (double) i / rate);
        im += x[i] * std::sin (2.0 * M_PI * freq * (double) i / rate);
    }
    // The factor 2 / N turns the bin's magnitude into the sine's peak amplitude, so a sine reads 3
    // dB higher here than in rmsDb. With f = 500 Hz at 48 kHz, the 19200 samples after the first
    // 4800 hold exactly 200 cycles, so the fundamental does not leak into the harmonics' bins.
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / (double) (x.size() - from));
}
} // namespace

TEST (Sound, EveryDeskIsCleanAndLevelAtDriveZero)
{
    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (desk);
        ConsoleProcessor processor;
        plainChannel (processor, desk);
        const float amp = 0.01f * std::sqrt (2.0f); // -40 dBFS RMS
        // Measuring from sample 4800 leaves out the first 0.1 s, in which filters and smoothed
        // values may still be settling.
        const auto out = renderSine (processor, 48000.0, 1000.0, amp, 0.5);
        // The desks' fixed tone filters leave a fraction of a dB ("Triton A" lifts 1 kHz most).
        EXPECT_NEAR (rmsDb (out, 4800), -40.0, 0.75);
        EXPECT_LT (processor.meters().colourDb, -45.0f);
    }
}

TEST (Sound, SolSixtyNineDrivenHardGrowsHarmonicsAndKeepsItsLevel)
{
    ConsoleProcessor processor;
    plainChannel (processor, 5);
    setParam (processor, "drive", 24.0f);
    const double rate = 48000.0, f = 500.0;
    const float amp = 0.0316f; // -30 dBFS
    const auto out = renderSine (processor, rate, f, amp, 0.5);
    const size_t from = 4800;

    const double fundamental = toneDb (out, from, f, rate);
    // Both harmonic checks are lower bounds relative to the fundamental, so they fail when Drive
    // adds too little, whatever the absolute level.
    EXPECT_GT (toneDb (out, from, 2 * f, rate), fundamental - 40.0) << "even harmonics from the bias";
    EXPECT_GT (toneDb (out, from, 3 * f, rate), fundamental - 30.0) << "odd harmonics from the curve";
    EXPECT_GT (processor.meters().colourDb, -20.0f);

    // At 0 VU (-18 dBFS RMS), where Drive keeps the level.
    ConsoleProcessor atZeroVu;
    // A second processor, so that nothing the quiet render left in filters or meters touches this
    // one.
    plainChannel (atZeroVu, 5);
    setParam (atZeroVu, "drive", 24.0f);
    // A peak of 0.178 is -15 dBFS, or -18 dBFS RMS. toneDb reports peak level, so the result is
    // compared with -15.
    const float zeroVu = 0.178f;
    const auto loud = renderSine (atZeroVu, rate, f, zeroVu, 0.5);
    EXPECT_NEAR (toneDb (loud, from, f, rate), 20.0 * std::log10 (zeroVu), 3.0) << "the level stays in the region of the input";
}

TEST (Sound, PublishesGainReductionAndGate)
{
    ConsoleProcessor processor;
    plainChannel (processor, 0);
    setParam (processor, "comp_on", 1.0f);
    setParam (processor, "comp_ratio", 1.0f);
    setParam (processor, "comp_thresh", -40.0f);
    renderSine (processor, 48000.0, 1000.0, 0.1f, 0.5); // 20 dB over at 20:1
    // The peak of 0.1 is -20 dBFS, 20 dB over the threshold of -40. At 20:1 only 1 dB of that
    // remains, so the reduction is 19 dB.
    EXPECT_NEAR (processor.meters().grDb, 19.0f, 1.0f);

    ConsoleProcessor gated;
    plainChannel (gated, 0);
    setParam (gated, "gate_on", 1.0f);
    setParam (gated, "gate_range", 30.0f);
    renderSine (gated, 48000.0, 1000.0, 0.0001f, 2.0); // -80 dBFS, under the -50 dB threshold
    EXPECT_NEAR (gated.meters().gateDb, 30.0f, 0.1f);
}

TEST (Sound, GainMatchTakesBackTheMakeup)
{
    ConsoleProcessor processor;
    plainChannel (processor, 0);
    setParam (processor, "comp_on", 1.0f);
    setParam (processor, "comp_thresh", 0.0f); // above the signal: only the makeup acts
    setParam (processor, "comp_makeup", 12.0f);
    setParam (processor, "gain_match", 1.0f);
    // The long render gives the match time to settle. Without it the output would sit 12 dB above
    // the input.
    const auto out = renderSine (processor, 48000.0, 1000.0, 0.1f, 12.0);
    EXPECT_NEAR (processor.meters().matchDb, -12.0f, 0.3f);
    // Only the last 0.1 s is measured; the input's RMS of 0.0707 is about -23 dBFS.
    EXPECT_NEAR (rmsDb (out, out.size() - 4800), 20.0 * std::log10 (0.1 / std::sqrt (2.0)), 0.5);

    // Off: the report is exactly 0 at once, and the gain ramps back to unity.
    setParam (processor, "gain_match", 0.0f);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    // An exact comparison after a single block: a report that merely glides towards 0 would fail.
    EXPECT_EQ (processor.meters().matchDb, 0.0f);
}

TEST (Sound, MonoOutputIsTheAverageOfTheTwoProcessedSides)
{
    using Set = juce::AudioChannelSet;
    ConsoleProcessor stereoOut, monoOut;
    ASSERT_TRUE (stereoOut.setBusesLayout (makeLayout (Set::mono(), Set::stereo())));
    ASSERT_TRUE (monoOut.setBusesLayout (makeLayout (Set::mono(), Set::mono())));
    for (auto* p : { &stereoOut, &monoOut })
    {
        // A fresh instance has a seed of its own, so without a common one the two processors would
        // be different channels and could not be compared.
        p->setSeed (4242); // the same channel, with left and right differing through Drift
        setParam (*p, "drift", 100.0f);
        setParam (*p, "drive", 12.0f);
        p->prepareToPlay (48000.0, 512);
    }

    juce::AudioBuffer<float> two (2, 512), one (1, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float v = 0.5f * (float) std::sin (0.05 * (block * 512 + i));
            two.setSample (0, i, v);
            // The right channel still holds the previous block's output, and the layout has only
            // one input, so it is cleared before each block.
            two.setSample (1, i, 0.0f);
            one.setSample (0, i, v);
        }
        stereoOut.processBlock (two, midi);
        monoOut.processBlock (one, midi);
    }
    // The buffers now hold the eighth block only. Both processors ran the same input from the
    // start, so their outputs can be compared sample by sample.
    double sideDifference = 0.0;
    for (int i = 0; i < 512; ++i)
    {
        // If left and right were equal, a mono output that simply copied one side would pass the
        // average check too.
        sideDifference = std::max (sideDifference, (double) std::fabs (two.getSample (0, i) - two.getSample (1, i)));
        ASSERT_NEAR (one.getSample (0, i), 0.5f * (two.getSample (0, i) + two.getSample (1, i)), 1e-6f) << i;
    }
    EXPECT_GT (sideDifference, 1e-4) << "the sides must differ for this to mean anything";
}

TEST (Sound, EveryDeskAtEveryRateStaysFiniteAtTheExtremes)
{
    const char* extremes[][2] = {
        { "drive", "24" },      { "hpf", "1" },          { "lpf", "0" },          { "lf_gain", "18" },
        { "lmf_gain", "-18" },  { "hmf_gain", "18" },    { "hf_gain", "18" },     { "lmf_q", "1" },
        { "hmf_q", "0" },       { "lf_bell", "1" },      { "comp_on", "1" },      { "comp_thresh", "-40" },
        { "comp_ratio", "1" },  { "comp_makeup", "20" }, { "comp_fast", "1" },    { "gate_on", "1" },
        { "noise", "1" },       { "drift", "100" },      { "crosstalk", "100" },  { "output", "24" },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int desk = 0; desk < 6; ++desk)
        {
            ConsoleProcessor processor;
            setParam (processor, "desk", (float) desk);
            for (const auto& e : extremes)
                setParam (processor, e[0], juce::String (e[1]).getFloatValue());
            processor.prepareToPlay (rate, 512);

            // Seeding with the desk number makes a failure repeatable and gives a desk the same
            // noise at every rate.
            juce::Random random (desk);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            float peak = 0.0f;
            bool finite = true, subnormal = false;
            // About half a second at any rate: 44100 / 512 gives 86, halved to 43 blocks.
            for (int block = 0; block < (int) (rate / 512) / 2; ++block)
            {
                // processBlock overwrites its input, so fresh full-scale noise is written for each
                // block.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                    {
                        const float v = buffer.getSample (c, i);
                        // The flags gather over the whole render, so a failure reports once per
                        // rate and desk rather than once per sample.
                        finite = finite && std::isfinite (v);
                        subnormal = subnormal || std::fpclassify (v) == FP_SUBNORMAL;
                        // std::max keeps the old peak when v is NaN, so the peak alone would not
                        // reveal one; `finite` does.
                        peak = std::max (peak, std::fabs (v));
                    }
            }
            EXPECT_TRUE (finite) << rate << " desk " << desk;
            EXPECT_FALSE (subnormal) << rate << " desk " << desk;
            EXPECT_LT (peak, 1000.0f) << rate << " desk " << desk; // below +60 dBFS
        }
}

// Silence in gives no DC out, on every desk at full Drift and every drive.
TEST (Sound, SilenceLeavesNoOffsetOnAnyDesk)
{
    for (int desk = 0; desk < 6; ++desk)
        for (float drive : { -12.0f, 0.0f, 12.0f, 24.0f })
        {
            ConsoleProcessor processor;
            processor.setSeed (31337);
            setParam (processor, "desk", (float) desk);
            setParam (processor, "drift", 100.0f);
            setParam (processor, "drive", drive);
            // An amplitude of 0 makes the input silent, and the mean below covers the render from
            // its very first sample, start-up included.
            const auto out = renderSine (processor, 48000.0, 1000.0, 0.0f, 0.5);
            double sum = 0.0;
            for (float v : out)
                sum += v;
            const double dc = std::fabs (sum / (double) out.size());
            EXPECT_LT (dc, 1e-7) << cs::desk (desk).name << " drive " << drive; // -140 dBFS
        }
}

// A NaN or an infinity from upstream is silence to the channel: every output
// sample stays finite and a second later the sound is the clean render's.
TEST (Sound, BadSamplesDoNotPoisonTheChannel)
{
    const double rate = 48000.0;
    const int total = 2 * (int) rate;
    auto render = [&] (int desk, bool bad)
    {
        // Both renders use a new processor, the same seed and the same random sequence, so the
        // damaged samples are the only difference between them.
        ConsoleProcessor processor;
        processor.setSeed (4711);
        setParam (processor, "desk", (float) desk);
        for (const char* id : { "comp_on", "gate_on" })
            setParam (processor, id, 1.0f);
        setParam (processor, "comp_thresh", -30.0f);
        setParam (processor, "hpf", 0.3f);
        setParam (processor, "lmf_gain", 6.0f);
        setParam (processor, "hmf_gain", -4.0f);
        setParam (processor, "drive", 12.0f);
        setParam (processor, "mix", 70.0f);
        processor.prepareToPlay (rate, 512);

        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int pos = 0; pos < total; pos += 512)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float v = 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * (pos + i) / rate)
                                + 0.05f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, -v);
            }
            // The position must be a multiple of 512 to be met at all; 4096 is the start of the
            // ninth block.
            if (bad && pos == 4096)
            {
                buffer.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
                buffer.setSample (1, 100, std::numeric_limits<float>::infinity());
                buffer.setSample (0, 300, -std::numeric_limits<float>::infinity());
            }
            processor.processBlock (buffer, midi);
            // Each block is stored as 512 left samples followed by 512 right ones, and the index
            // arithmetic below relies on that order.
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
            EXPECT_TRUE (std::isfinite (processor.meters().inputDb));
            EXPECT_TRUE (std::isfinite (processor.meters().outputDb));
        }
        return out;
    };

    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (cs::desk (desk).name);
        const auto clean = render (desk, false);
        const auto hit = render (desk, true);
        float laterDifference = 0.0f;
        for (size_t k = 0; k < hit.size(); ++k)
        {
            ASSERT_TRUE (std::isfinite (hit[k])) << "value " << k;
            // Turns an index into a time shared by both channels: k = 1600 is in the second block,
            // 512 + 64 = sample 576, on the right.
            const size_t sample = (k / 1024) * 512 + k % 512;
            // From sample 52096 on, one second after the damaged block began, the two renders must
            // agree; before that only finiteness is required.
            if (sample >= 4096 + (size_t) rate)
                laterDifference = std::max (laterDifference, std::fabs (hit[k] - clean[k]));
        }
        EXPECT_LT (laterDifference, 1e-5f); // -100 dBFS
    }
}

// The hiss keeps the level it has at 48 kHz between 20 Hz and 20 kHz, at any
// host rate.
TEST (Sound, HissKeepsItsAudibleLevelAtEveryRate)
{
    auto bandPowerDb = [] (double rate)
    {
        ConsoleProcessor processor;
        plainChannel (processor, 4); // "Nashville 32"
        setParam (processor, "noise", 1.0f);
        const auto hiss = renderSine (processor, rate, 1000.0, 0.0f, 3.0);
        // The first 0.1 s is dropped, and the frame count below subtracts the same amount.
        const auto spectrum = Spectra::power (std::vector<float> (hiss.begin() + (long) rate / 10, hiss.end()));
        // Per frame, Parseval with the Hann window's energy: only the ratio between rates matters.
        double sum = 0.0;
        for (size_t k = 0; k < spectrum.size(); ++k)
        {
            // Bins lie further apart at higher rates, so the band is chosen in Hz and not by bin
            // number.
            const double hz = (double) k * rate / Spectra::size;
            if (hz >= 20.0 && hz <= 20000.0)
                sum += spectrum[k];
        }
        // Counts frames that advance by half their length, in whole numbers before the cast.
        // Higher rates yield more frames from the same three seconds, so the sum has to be divided
        // by them.
        const double frames = (double) ((hiss.size() - (size_t) rate / 10 - Spectra::size) / (Spectra::size / 2) + 1);
        return 10.0 * std::log10 (sum / frames / Spectra::size);
    };

    // Hiss with a fixed variance per sample would spread up to 96 kHz at a rate of 192 kHz and
    // read 6 dB lower in this band than at 48 kHz, far outside the 0.5 dB allowed.
    const double at48 = bandPowerDb (48000.0);
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        EXPECT_NEAR (bandPowerDb (rate), at48, 0.5) << rate;
}
