#pragma once

#include <cstdint>

// The record types that describe one emulated desk. Everything that makes one
// desk sound and look different from another is data of these types; the
// engine code is the same for all six.
namespace cs
{

// A stepped switch's values; count 0 means the knob is continuous.
struct StepTable
{
    const float* values = nullptr;
    int32_t count = 0;
};

// What a 0..1 knob position means on one desk.
struct KnobRange
{
    StepTable steps;
    float min = 0.0f; // value at position 0 of a continuous knob
    float max = 0.0f; // value at position 1 of a continuous knob

    // Stepped: the nearest step (round half away from zero), clamped to the table.
    // Continuous: a logarithmic sweep from min to max over the clamped position.
    float at (float position) const noexcept;
};

// A high-pass or low-pass filter.
struct CutSpec
{
    bool present = false;
    KnobRange freq;
    int32_t order = 0; // 1, 2 or 3 (6, 12, 18 dB per octave); anything else counts as 3
};

// One EQ band: 0 LF, 1 LMF, 2 HMF, 3 HF.
struct BandSpec
{
    bool present = false;
    bool shelf = false;      // low shelf for band 0, high shelf for band 3, else a bell
    bool bellSwitch = false; // the shelf can be switched to a bell
    KnobRange freq;
    bool qKnob = false; // the band has a width knob
    float minQ = 0.0f;
    float maxQ = 0.0f;
    float fixedQ = 0.0f;
    bool proportionalQ = false; // the bell narrows as its gain grows
    float maxGainDb = 0.0f;
    StepTable gainSteps; // stepped gain magnitudes in dB, ascending
    float shelfSlope = 0.0f;
    float shelfDip = 0.0f; // opposite-sign bell beside the shelf, as a fraction of its gain
};

struct CompSpec
{
    bool rmsDetector = false;
    float kneeDb = 0.0f;
    float attackFastMs = 0.0f;
    float attackMs = 0.0f;
    KnobRange ratio;
    KnobRange releaseS;
    bool autoRelease = false; // the top of the release knob (above 0.92) is AUTO
    bool feedback = false;
    float sidechainHpfHz = 0.0f;
    float saturation = 0.0f;
};

struct PreampSpec
{
    float driveScale = 0.0f;
    float curveKnee = 0.0f; // at or below 1.01 the curve is tanh
    float bias = 0.0f;
    float lowEmphasis = 0.0f;
    float highEmphasis = 0.0f;
    float bandwidthHz = 0.0f; // 0: no bandwidth limit
};

// A fixed, always-on tone filter of the console.
struct ToneFilter
{
    float freqHz = 0.0f;
    float gainDb = 0.0f; // at or below 0.01 dB in magnitude the filter is skipped
    float q = 0.0f;
    int32_t type = 0; // 0 bell, 1 low shelf, 2 high shelf
};

struct DeskDef
{
    const char* name = "";
    const char* subtitle = "";
    const char* blurb = "";
    uint32_t colour = 0; // ARGB identity colour
    CutSpec hpf;
    CutSpec lpf;
    BandSpec bands[4];
    CompSpec comp;
    PreampSpec pre;
    float noiseFloorDb = 0.0f;
    ToneFilter toneFilters[3];
};

} // namespace cs
