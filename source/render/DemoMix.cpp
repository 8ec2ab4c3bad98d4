// vuvezed-demo-mix OUT.wav: writes a short, deterministic demo mix (a drum
// loop, a bass line and a voice-like formant synth) for `make demo`, so the
// demo needs no download and sounds the same everywhere.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 120.0;
constexpr double beat = 60.0 / bpm;
constexpr int bars = 4;
constexpr double twoPi = 6.283185307179586;

// A repeatable noise source.
struct Noise
{
    uint32_t state = 12345;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};

// A resonant band-pass (constant peak gain), for the formants.
struct BandPass
{
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
    void set (double f, double q)
    {
        const double w = twoPi * f / rate, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double tick (double x)
    {
        const double y = b0 * x + s1;
        s1 = -a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

double midiToHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vuvezed-demo-mix OUT.wav" << std::endl;
        return 2;
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int total = (int) (bars * 4 * beat * rate);
    juce::AudioBuffer<float> mix (2, total);
    mix.clear();
    Noise noise;

    // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
    for (int step = 0; step < bars * 8; ++step)
    {
        const int start = (int) (step * beat / 2.0 * rate);
        const bool kick = step % 4 == 0, snare = step % 4 == 2;
        for (int i = 0; i < (int) (0.4 * rate) && start + i < total; ++i)
        {
            const double t = i / rate;
            double v = 0.0;
            if (kick)
                v += 0.9 * std::sin (twoPi * (45.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0)) * std::exp (-t * 9.0);
            if (snare)
                v += (0.35 * noise.next() + 0.3 * std::sin (twoPi * 185.0 * t)) * std::exp (-t * 18.0);
            const double hat = (i < (int) (0.05 * rate)) ? 0.12 * noise.next() * std::exp (-t * 90.0) : 0.0;
            mix.addSample (0, start + i, (float) (v + hat * 0.7));
            mix.addSample (1, start + i, (float) (v + hat * 1.0));
        }
    }

    // Bass: a warm saw on the roots, one note per beat.
    const int roots[] = { 33, 33, 36, 31 }; // A1 A1 C2 G1 per bar
    double phase = 0.0, lp = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double t = i / rate;
        const int bar = (int) (t / (4 * beat)) % 4;
        const double inBeat = std::fmod (t, beat);
        phase += midiToHz (roots[bar] + ((int) (t / beat) % 4 == 3 ? 12 : 0)) / rate;
        phase -= std::floor (phase);
        const double saw = 2.0 * phase - 1.0;
        lp += (saw - lp) * 0.06;
        const double v = 0.35 * lp * std::exp (-inBeat * 3.0);
        mix.addSample (0, i, (float) v);
        mix.addSample (1, i, (float) v);
    }

    // Voice: a pulse train through three "ah" formants, with vibrato, a little to the right.
    const int melody[] = { 69, 72, 74, 72, 69, 67, 69, 64 };
    BandPass formants[3];
    const double centres[] = { 800.0, 1150.0, 2900.0 }, gains[] = { 1.0, 0.6, 0.25 };
    for (int k = 0; k < 3; ++k)
        formants[k].set (centres[k], 8.0);
    double voicePhase = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double t = i / rate;
        const int note = melody[(int) (t / (2 * beat)) % 8];
        const double f = midiToHz (note - 12) * (1.0 + 0.006 * std::sin (twoPi * 5.5 * t));
        voicePhase += f / rate;
        double pulse = 0.0;
        if (voicePhase >= 1.0)
        {
            voicePhase -= 1.0;
            pulse = 1.0;
        }
        double v = 0.0;
        for (int k = 0; k < 3; ++k)
            v += gains[k] * formants[k].tick (pulse);
        const double envelope = std::min (1.0, std::fmod (t, 2 * beat) * 20.0) * 0.9;
        mix.addSample (0, i, (float) (0.8 * v * envelope));
        mix.addSample (1, i, (float) (1.1 * v * envelope));
    }

    mix.applyGain (0.5f / juce::jmax (0.01f, mix.getMagnitude (0, total))); // peaks at -6 dBFS

    out.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (out.createOutputStream().release(), rate, 2, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (mix, 0, total))
    {
        std::cerr << "vuvezed-demo-mix: cannot write " << out.getFullPathName() << std::endl;
        return 1;
    }
    return 0;
}
