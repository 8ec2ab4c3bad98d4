// The fast paths of the audio callback against what they stand in for: the
// kept saturation curves against the library functions, the paired oversampler
// against JUCE's, and the whole sound with the exact functions against the fast.

#include "ChannelStrip.h"
#include "DeskTable.h"
#include "OversamplerDesign.h"
#include "ProcessorFixture.h"
#include "SaturationCurve.h"
#include "VectorWidth.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <vector>

namespace
{
// A strip on `desk` with factory preset `preset` (its seed fixed), taking
// the processor's parameter snapshot as a host's block would.
struct PresetStrip
{
    PresetStrip (int preset, int desk, const cs::PathChoice& paths, int maxBlock)
    {
        processor.setSeed (1234567);
        if (preset >= 0)
            processor.setCurrentProgram (preset);
        setParam (processor, "desk", (float) desk);
        strip.choosePaths (paths);
        strip.prepare (48000.0, maxBlock, processor.currentParams());
    }

    void process (std::vector<float>& left, std::vector<float>& right, int n)
    {
        strip.process (left.data(), right.data(), left.data(), right.data(), n, processor.currentParams());
    }

    ConsoleProcessor processor;
    cs::ChannelStrip strip;
};

// A quarter second of a program-like signal (a low sine with noise, peaks
// near -3 dBFS) through a fresh strip on `desk` with factory preset `preset`.
std::vector<float> render (int preset, int desk, const cs::PathChoice& paths)
{
    PresetStrip s (preset, desk, paths, 512);
    std::vector<float> out, left (512), right (512);
    juce::Random random (5);
    for (int block = 0; block < 24; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float t = (float) (block * 512 + i) / 48000.0f;
            const float x = 0.5f * std::sin (6.2831853f * 110.0f * t) + 0.2f * (random.nextFloat() - 0.5f);
            left[(size_t) i] = x;
            right[(size_t) i] = 0.8f * x;
        }
        s.process (left, right, 512);
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
    }
    return out;
}

cs::PathChoice exactFunctions()
{
    cs::PathChoice c;
    c.exactFunctions = true;
    return c;
}

// Every desk driven hard with the drive gliding up and down, in blocks of
// odd and even sizes (so glides end mid-block and frames are left over from
// the two-at-a-time loops), the output and the colour meter after each block.
std::vector<float> renderWithMovingDrive (int desk, const cs::PathChoice& paths)
{
    PresetStrip s (-1, desk, paths, 700);
    s.processor.setSeed (424242);
    setParam (s.processor, "drift", 1.0f);

    std::vector<float> out, left (700), right (700);
    juce::Random random (11);
    int t = 0;
    for (int block = 0; block < 60; ++block)
    {
        if (block % 3 == 0)
            setParam (s.processor, "drive", (float) random.nextInt (25) - 6.0f);
        const int n = 1 + random.nextInt (700);
        for (int i = 0; i < n; ++i, ++t)
        {
            const float x = 0.7f * std::sin (0.031f * (float) t) + 0.3f * (random.nextFloat() - 0.5f);
            left[(size_t) i] = x;
            right[(size_t) i] = -0.6f * x;
        }
        s.process (left, right, n);
        out.insert (out.end(), left.begin(), left.begin() + n);
        out.insert (out.end(), right.begin(), right.begin() + n);
        out.push_back (s.strip.meters().colourDb);
    }
    return out;
}

// Largest relative difference of the kept curve from the exact one over a
// dense grid of both signs, with a few hundred points in every piece.
double worstRelativeError (const cs::SaturationCurve& curve, double from, double to)
{
    double worst = 0.0;
    for (double u = from; u < to; u *= 1.0001)
        for (double s : { u, -u })
            worst = std::max (worst, std::abs (curve (s) - curve.exact (s)) / std::abs (curve.exact (s)));
    return worst;
}
} // namespace

// The fast functions change no preset on any desk by more than the float
// output can show: the largest difference stays below -120 dBFS.
TEST (FastFunctions, EveryPresetOnEveryDeskSoundsAsWithTheExactFunctions)
{
    double worst = 0.0;
    for (int preset = 0; preset < 24; ++preset)
        for (int desk = 0; desk < 6; ++desk)
        {
            const auto exact = render (preset, desk, exactFunctions());
            const auto fast = render (preset, desk, {});
            ASSERT_EQ (exact.size(), fast.size());
            for (size_t i = 0; i < exact.size(); ++i)
                worst = std::max (worst, (double) std::abs (exact[i] - fast[i]));
        }
    EXPECT_LT (worst, 1e-6) << 20.0 * std::log10 (worst) << " dBFS";
}

TEST (FastFunctions, TheSameSeedRendersTheSameBits)
{
    for (int desk : { 0, 2, 3 })
        EXPECT_EQ (render (5, desk, {}), render (5, desk, {})) << desk;
}

// The four-lane loops a processor with AVX2 runs and the two-lane ones of
// the x86-64 baseline give the same bits, so a song sounds the same on every
// machine.
TEST (FastFunctions, WideAndBaselineVectorsGiveTheSameBits)
{
    if (cs::vectorWidthInUse() != cs::VectorWidth::avx2)
        GTEST_SKIP() << "this processor has no AVX2, so only the baseline loops run here";
    cs::PathChoice baselineVectors;
    baselineVectors.baselineVectors = true;
    for (int desk = 0; desk < 6; ++desk)
    {
        const auto wide = renderWithMovingDrive (desk, {});
        const auto baseline = renderWithMovingDrive (desk, baselineVectors);
        ASSERT_EQ (wide.size(), baseline.size());
        size_t differing = 0;
        for (size_t i = 0; i < wide.size(); ++i)
            if (std::memcmp (&wide[i], &baseline[i], sizeof (float)) != 0)
                ++differing;
        EXPECT_EQ (differing, 0u) << "desk " << desk;
    }
}

// From far below the smallest signal to far beyond anything the preamp or the
// compressor's saturation is fed, through every kept octave and both ends.
TEST (FastFunctions, SaturationCurvesAgreeWithTheLibraryEverywhere)
{
    const auto& tanhCurve = cs::SaturationCurve::tanh();
    // A tenth of the float output's resolution.
    EXPECT_LT (worstRelativeError (tanhCurve, 1e-12, 1e4), 6e-9);
    for (int desk = 0; desk < 6; ++desk)
    {
        if (const float knee = cs::desk (desk).pre.curveKnee; knee > 1.01f)
        {
            EXPECT_LT (worstRelativeError (cs::SaturationCurve::forKnee (knee), 1e-12, 1e5), 6e-9) << knee;
        }
    }

    for (const auto* curve : { &tanhCurve, &cs::SaturationCurve::forKnee (3.0f) })
    {
        EXPECT_EQ ((*curve) (0.0), 0.0);
        EXPECT_EQ ((*curve) (-0.0), 0.0);
        EXPECT_EQ ((*curve) (1e-300), 1e-300);
    }
    EXPECT_EQ (tanhCurve (1e300), 1.0);
    EXPECT_EQ (tanhCurve (-40.0), -1.0);
}

// The paired oversampler gives JUCE's 2x polyphase IIR oversampler's samples
// bit for bit, up and down, across blocks of changing size and a silence the
// memories must snap out of.
TEST (FastFunctions, OversamplerMatchesJucesBitForBit)
{
    constexpr int maxBlock = 600;
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              false);
    reference.initProcessing (maxBlock);
    cs::HalfBandOversampler paired;
    cs::designOversampler (paired);

    juce::Random random (9);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    std::vector<float> twice (4 * maxBlock), left (maxBlock), right (maxBlock);
    for (int block = 0; block < 60; ++block)
    {
        const int n = 1 + random.nextInt (maxBlock);
        const bool silent = block >= 20 && block < 40;
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, silent ? 0.0f : random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (1, i, silent ? 0.0f : 0.3f * std::sin (0.05f * (float) i));
        }
        paired.up (buffer.getReadPointer (0), buffer.getReadPointer (1), n, twice.data());

        float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        juce::dsp::AudioBlock<float> io (channels, 2, (size_t) n);
        auto up = reference.processSamplesUp (io);
        for (int k = 0; k < 2 * n; ++k)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (twice[(size_t) (2 * k + c)], up.getSample (c, k)) << block << " up " << k;

        // Something the preamp might have done, the same to both.
        for (int k = 0; k < 2 * n; ++k)
            for (int c = 0; c < 2; ++c)
                up.setSample (c, k, twice[(size_t) (2 * k + c)] *= 0.7f);

        paired.down (twice.data(), n, left.data(), right.data());
        reference.processSamplesDown (io);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (left[(size_t) i], buffer.getSample (0, i)) << block << " down " << i;
            ASSERT_EQ (right[(size_t) i], buffer.getSample (1, i)) << block << " down " << i;
        }
    }
}

