/*
 * Synthesises test signals, so no audio files are needed and the same kind, rate and length give
 * the same samples on each call. make runs one of three generators into a two-channel buffer and
 * scales the result once at the end, so levels inside a generator matter only relative to each
 * other. The noise source is created inside make, so calls share no state.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

// Deterministic programme material of the kinds a channel strip meets:
// pink noise, a drum loop and a sung vowel, stereo, peaking near -6 dBFS.
namespace material
{

enum class Kind
{
    pinkNoise,
    drumLoop,
    vocalTone
};

inline const char* nameOf (Kind k)
{
    return k == Kind::pinkNoise ? "pink noise" : k == Kind::drumLoop ? "drum loop" : "vocal tone";
}

// A 32-bit linear congruential generator that relies on unsigned wrap-around. Its low bits repeat
// quickly, so 8 are dropped; the other 24 give 0 to 16777215, scaled to -1 up to just below 1. The
// first call gives 342300, or about -0.959.
struct Noise
{
    uint32_t state = 12345;
    double next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};

inline juce::AudioBuffer<float> make (Kind kind, double rate, double seconds)
{
    constexpr double twoPi = 6.283185307179586;
    const int n = (int) (rate * seconds);
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    Noise noise;

    if (kind == Kind::pinkNoise)
    {
        // White noise through a bank of one-poles whose sum falls 3 dB an octave.
        double p[2][7] = {};
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                // Drawn once per channel, so left and right carry different noise.
                const double w = noise.next();
                auto& s = p[c];
                s[0] = 0.99886 * s[0] + w * 0.0555179;
                s[1] = 0.99332 * s[1] + w * 0.0750759;
                s[2] = 0.96900 * s[2] + w * 0.1538520;
                s[3] = 0.86650 * s[3] + w * 0.3104856;
                s[4] = 0.55000 * s[4] + w * 0.5329522;
                s[5] = -0.7616 * s[5] - w * 0.0168980;
                // s[6] is read before it is renewed below, so it adds the previous sample's share.
                const double pink = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + w * 0.5362;
                s[6] = w * 0.115926;
                b.setSample (c, i, (float) (0.05 * pink));
            }
    }
    else if (kind == Kind::drumLoop)
    {
        // Kick on 1 and 3, snare on 2 and 4, hats on the eighths, at 120 bpm.
        const double beat = 0.5;
        for (int step = 0; step * beat / 2.0 < seconds; ++step)
        {
            const int start = (int) (step * beat / 2.0 * rate);
            const bool kick = step % 4 == 0, snare = step % 4 == 2;
            // A hit lasts up to 0.4 s but the next starts after 0.25 s, so tails overlap and are
            // added instead of set.
            for (int i = 0; i < (int) (0.4 * rate) && start + i < n; ++i)
            {
                const double t = i / rate;
                double v = 0.0;
                // The slope of this phase is 45 + 60 exp(-30t) Hz, a fall from 105 Hz towards 45
                // Hz.
                if (kick)
                    v += 0.9 * std::sin (twoPi * (45.0 * t + 2.0 * (1.0 - std::exp (-t * 30.0)))) * std::exp (-t * 9.0);
                if (snare)
                    v += (0.35 * noise.next() + 0.3 * std::sin (twoPi * 185.0 * t)) * std::exp (-t * 18.0);
                const double hat = i < (int) (0.05 * rate) ? 0.12 * noise.next() * std::exp (-t * 90.0) : 0.0;
                b.addSample (0, start + i, (float) (0.5 * (v + 0.7 * hat)));
                b.addSample (1, start + i, (float) (0.5 * (v + hat)));
            }
        }
    }
    else
    {
        // A pulse train with vibrato through three "ah" formants, changing note every second.
        const double centres[] = { 800.0, 1150.0, 2900.0 }, gains[] = { 1.0, 0.6, 0.25 };
        double bp[3][4] = {}; // b0, a1, a2 and two memories follow
        double s1[3] = {}, s2[3] = {};
        for (int k = 0; k < 3; ++k)
        {
            // The 16 is twice a Q of 8, which makes the 800 Hz band about 100 Hz wide.
            const double w = twoPi * centres[k] / rate, alpha = std::sin (w) / 16.0, a0 = 1.0 + alpha;
            bp[k][0] = alpha / a0;
            bp[k][1] = -2.0 * std::cos (w) / a0;
            bp[k][2] = (1.0 - alpha) / a0;
        }
        const double notes[] = { 220.0, 261.6, 293.7, 246.9 };
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            phase += notes[(int) t % 4] * (1.0 + 0.006 * std::sin (twoPi * 5.5 * t)) / rate;
            double pulse = 0.0;
            if (phase >= 1.0)
            {
                // Keeping the fraction holds the average pitch: at 48 kHz a steady 220 Hz gives
                // pulses 218 or 219 samples apart.
                phase -= 1.0;
                pulse = 1.0;
            }
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                const double y = bp[k][0] * pulse + s1[k];
                s1[k] = -bp[k][1] * y + s2[k];
                // The band-pass has b1 = 0 and b2 = -b0, so only b0 is stored.
                s2[k] = -bp[k][0] * pulse - bp[k][2] * y;
                v += gains[k] * y;
            }
            b.setSample (0, i, (float) (0.9 * v));
            b.setSample (1, i, (float) (1.0 * v));
        }
    }
    // One gain for both channels keeps their balance. The floor avoids a division by zero when the
    // buffer is silent or empty.
    b.applyGain (0.5f / juce::jmax (1.0e-6f, b.getMagnitude (0, n)));
    return b;
}

} // namespace material
