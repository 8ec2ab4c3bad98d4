#pragma once

#include "Quality.h"

#include <cstdint>

namespace cs
{

// What shapes the channel's filters and EQ: a change here redesigns them.
struct FilterSettings
{
    int32_t desk = 0;
    float hpf = 0.0f;
    float lpf = 1.0f;
    float gain[4] = { 0, 0, 0, 0 };          // LF, LMF, HMF, HF in dB
    float freq[4] = { 0, 0, 0, 0 };          // positions
    float q[4] = { 0.5f, 0.5f, 0.5f, 0.5f }; // LF and HF have no width knob and stay at 0.5
    bool lfBell = false;
    bool hfBell = false;
    bool eqOn = true;
    int32_t voicing = 0; // not a parameter: the version of the sound the song was made with (Voicing.h)

    bool operator== (const FilterSettings&) const = default;
};

// One consistent snapshot of every parameter that shapes the channel strip,
// taken once per audio block (and once per repaint of the response curve),
// filled from the parameter table's rows. Desk-dependent knobs stay 0..1
// positions here; what they mean on a desk is worked out later through
// KnobRange::at.
struct Params : FilterSettings
{
    float drive = 0.0f;
    bool noise = false;
    bool dynFirst = false;
    bool compOn = false;
    float compThresh = -12.0f;
    float compRatio = 0.0f;
    float compRelease = 0.0f;
    float compMakeup = 0.0f;
    bool compFast = false;
    bool gateOn = false;
    float gateThresh = -50.0f;
    float gateRange = 20.0f;
    float gateRelease = 120.0f; // ms: the close's time constant (the envelope's fall follows it)
    float gateHold = 30.0f;     // ms the gate stays open after the level falls below the threshold
    float drift = 0.0f;     // 0..1
    float crosstalk = 0.0f; // 0..1
    uint32_t seed = 0;      // the instance's, not a parameter
    float mix = 1.0f;       // 0..1, the processed signal's share
    bool compare = false;   // the dry signal instead of the processed one
    bool gainMatch = false;
    float output = 0.0f;    // dB; -100 is silence
    bool polarity = false;  // the whole strip's output turned over
    Quality quality = Quality::twice; // how finely the preamp works
    int32_t renderQuality = 0;        // offline: 0 as in real time, else a quality + 1
    // Not a parameter: the quality the host's other mode plays (offline's while
    // in real time, and back) + 1, or 0 for none. The strip pads the lighter of
    // the two to the other's latency, so the host hears one latency in both.
    int32_t otherModeQuality = 0;
    bool compKey = false;   // the compressor's detector hears the key input
    bool gateKey = false;   // the gate's detector hears the key input
    bool keyListen = false; // the output plays what the detector hears
    bool hushed = false;    // not a parameter: the output fades to silence (a jump between whole settings)

    // Whether anything in the block reads the key input.
    bool keyHeard() const noexcept { return compKey || gateKey || keyListen; }
    // Whether LISTEN plays the gate's detector rather than the compressor's.
    bool listensToGate() const noexcept { return ! compOn && (gateOn || gateKey); }

    bool operator== (const Params&) const = default;
};

// The quality a block runs at: the offline choice while the host renders
// offline, unless that follows the real-time one.
inline Quality qualityInUse (const Params& p, bool offline) noexcept
{
    if (offline && p.renderQuality >= 1 && p.renderQuality <= qualityCount)
        return (Quality) (p.renderQuality - 1);
    return p.quality;
}

// The snapshot as a block plays it: the quality in use, and the other mode's
// quality, whose latency the strip keeps too.
inline Params asPlayed (Params p, bool offline) noexcept
{
    p.otherModeQuality = (int32_t) qualityInUse (p, ! offline) + 1;
    p.quality = qualityInUse (p, offline);
    return p;
}

// Converts the raw "desk" parameter value: truncated toward zero, clamped to 0..5.
int32_t deskIndexFromValue (float value) noexcept;

} // namespace cs
