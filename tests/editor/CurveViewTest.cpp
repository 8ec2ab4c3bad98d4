#include "../plugin/ProcessorFixture.h"
#include "CurveView.h"

#include <complex>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// The right side's response measured as a quiet impulse comes out of the
// processor, at `hz`, in dB.
struct ImpulseResponse
{
    explicit ImpulseResponse (ConsoleProcessor& processor)
    {
        processor.prepareToPlay (rate, 512);
        const int n = (int) (2.0 * rate);
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        buffer.setSample (0, 0, height);
        buffer.setSample (1, 0, height);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < n; pos += 512)
        {
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, pos, juce::jmin (512, n - pos));
            processor.processBlock (part, midi);
        }
        right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }

    double magDb (double hz) const
    {
        std::complex<double> sum = 0.0;
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
        std::complex<double> turn = 1.0;
        for (size_t i = 0; i < right.size(); ++i)
        {
            sum += (double) right[i] * turn;
            turn *= step;
            if ((i & 1023) == 0)
                turn /= std::abs (turn); // keeps the rotation on the unit circle over 96000 steps
        }
        return 20.0 * std::log10 (std::abs (sum) / height);
    }

    static constexpr float height = 0.01f; // -40 dBFS: the preamp is linear here
    std::vector<float> right;
};

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};
} // namespace

// The dashed curve is the channel as it measures: with its tolerances, the
// desk's fixed tone filters, the preamp's emphasis pair, its bandwidth limit
// and the oversampling filters, within 0.3 dB from 20 Hz to 20 kHz.
TEST (CurveView, TheDashedCurveIsWhatTheChannelMeasures)
{
    const Setting settings[] = {
        { "flat", {} },
        { "busy EQ",
          { { "hpf", 0.3f }, { "lpf", 0.75f }, { "lf_gain", 8.0f }, { "lf_freq", 0.4f }, { "lmf_gain", -6.0f },
            { "lmf_freq", 0.35f }, { "lmf_q", 0.8f }, { "hmf_gain", 5.0f }, { "hmf_freq", 0.6f }, { "hf_gain", -7.0f },
            { "hf_freq", 0.5f }, { "hf_bell", 1.0f } } },
    };
    for (int desk = 0; desk < 6; ++desk)
        for (const auto& setting : settings)
        {
            ConsoleProcessor processor;
            processor.setSeed (20261217);
            setParam (processor, "desk", (float) desk);
            for (const auto& [id, value] : setting.values)
                setParam (processor, id, value);
            const auto curve = CurveView::measuredResponse (processor.currentParams());
            const ImpulseResponse measured (processor);
            double worst = 0.0;
            for (int k = 0; k <= 40; ++k)
            {
                const double hz = 20.0 * std::pow (1000.0, k / 40.0);
                const double difference = curve.magDb (hz) - measured.magDb (hz);
                worst = std::max (worst, std::fabs (difference));
                EXPECT_NEAR (difference, 0.0, 0.3) << "desk " << desk << ", " << setting.name << ", " << hz << " Hz";
            }
            std::cout << "desk " << desk << ", " << setting.name << ": within " << worst << " dB" << std::endl;
        }
}

// The desk's colouring is not flat, so the dashed curve must not be either:
// "Melbourn 80" with everything flat lifts the low mids by a couple of dB.
TEST (CurveView, AFlatMelbournChannelShowsItsColouring)
{
    ConsoleProcessor processor;
    setParam (processor, "desk", 1.0f);
    setParam (processor, "drift", 0.0f);
    const auto curve = CurveView::measuredResponse (processor.currentParams());
    EXPECT_GT (curve.magDb (200.0), 1.5);
    EXPECT_LT (curve.magDb (20000.0), -0.5);
}

TEST (CurveView, FrequencyLabelsInOneStyle)
{
    const std::pair<int, const char*> cases[] = { { 50, "50" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" },
                                                  { 5000, "5k" }, { 10000, "10k" } };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (CurveView::frequencyLabel (hz), text);
}
