#pragma once

#include "Params.h"

#include <iterator>
#include <utility>
#include <string_view>

namespace cs
{

enum class ParameterKind
{
    choice, // the desk, or the row's own names
    real,
    toggle
};

// Which text a parameter shows for its value, and reads back from typed text.
enum class ValueText
{
    none,
    db,           // "+3.0 dB"
    oneDecimalDb, // "-12.0 dB", no plus sign
    numberDb,     // "-45.5 dB"
    percent,      // "33.3%"
    highPass,     // the rest name what the desk in use does at that position
    lowPass,
    bandGain,
    bandFreq,
    bandWidth,
    ratio,
    release,
    bellSwitch, // "On", "Off"; "Not on this desk" either way where the band cannot be a bell
    milliseconds // "0 ms", "400 ms", "1.5 s"
};

// Knob positions (0..1) move in thousandths: finer than any hand turns them.
inline constexpr float positionStep = 0.001f;

// One host parameter, described once: the host's layout, the lists and the
// block's snapshot all follow from its row.
struct ParameterRow
{
    const char* id;   // stored in songs and presets, so it never changes
    const char* name; // what hosts show
    ParameterKind kind;
    float start, end, interval, defaultValue;
    const char* label;
    ValueText text;
    int band; // the EQ band (0 LF .. 3 HF) a band's text describes
    // Puts the plain value where the snapshot keeps it, in the form the engine reads.
    void (*intoSnapshot) (Params& p, float plainValue);
    // A choice's names by value; without them the choice is the desk.
    const char* const* choiceNames = nullptr;
    int numChoices = 0;
    // A setting of how the plug-in works rather than of the sound's shape:
    // stored with the song and set by hand, never written as automation.
    bool automatable = true;
    // The value at the knob's middle, for a range that gives its short end
    // more of the turn; 0 leaves the range even.
    float midpoint = 0.0f;
    // What a stored song that does not hold the row takes: what it played
    // before the row existed, which is the default unless the default moved since.
    float absentValue = defaultValue;
};

// The quality choices as hosts and the editor name them, and the offline
// render's, whose first choice follows the real-time one.
inline constexpr const char* qualityNames[] = { "Standard (2x)", "High (4x)", "Clean (8x)" };
inline constexpr const char* renderQualityNames[] = { "As in real time", "Standard (2x)", "High (4x)", "Clean (8x)" };

// In the order hosts see. Stored songs and presets address parameters by ID;
// the order is only what hosts show, but automation lanes follow it, so a new
// parameter goes at the end.
inline constexpr ParameterRow parameterTable[] = {
    { "desk", "Desk", ParameterKind::choice, 0, 5, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.desk = deskIndexFromValue (v); } },
    { "drive", "Drive", ParameterKind::real, -12, 24, 0.1f, 0, "dB", ValueText::db, 0,
      [] (Params& p, float v) { p.drive = v; } },
    { "noise", "Vuvezed Hiss", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.noise = v > 0.5f; } },
    { "hpf", "High-Pass", ParameterKind::real, 0, 1, positionStep, 0, "", ValueText::highPass, 0,
      [] (Params& p, float v) { p.hpf = v; } },
    { "lpf", "Low-Pass", ParameterKind::real, 0, 1, positionStep, 1, "", ValueText::lowPass, 0,
      [] (Params& p, float v) { p.lpf = v; } },
    { "lf_gain", "LF Gain", ParameterKind::real, -18, 18, 0.1f, 0, "dB", ValueText::bandGain, 0,
      [] (Params& p, float v) { p.gain[0] = v; } },
    { "lf_freq", "LF Freq", ParameterKind::real, 0, 1, positionStep, 0.3f, "", ValueText::bandFreq, 0,
      [] (Params& p, float v) { p.freq[0] = v; } },
    { "lmf_gain", "LMF Gain", ParameterKind::real, -18, 18, 0.1f, 0, "dB", ValueText::bandGain, 1,
      [] (Params& p, float v) { p.gain[1] = v; } },
    { "lmf_freq", "LMF Freq", ParameterKind::real, 0, 1, positionStep, 0.4f, "", ValueText::bandFreq, 1,
      [] (Params& p, float v) { p.freq[1] = v; } },
    { "hmf_gain", "HMF Gain", ParameterKind::real, -18, 18, 0.1f, 0, "dB", ValueText::bandGain, 2,
      [] (Params& p, float v) { p.gain[2] = v; } },
    { "hmf_freq", "HMF Freq", ParameterKind::real, 0, 1, positionStep, 0.5f, "", ValueText::bandFreq, 2,
      [] (Params& p, float v) { p.freq[2] = v; } },
    { "hf_gain", "HF Gain", ParameterKind::real, -18, 18, 0.1f, 0, "dB", ValueText::bandGain, 3,
      [] (Params& p, float v) { p.gain[3] = v; } },
    { "hf_freq", "HF Freq", ParameterKind::real, 0, 1, positionStep, 0.6f, "", ValueText::bandFreq, 3,
      [] (Params& p, float v) { p.freq[3] = v; } },
    { "lmf_q", "LMF Width", ParameterKind::real, 0, 1, positionStep, 0.5f, "", ValueText::bandWidth, 1,
      [] (Params& p, float v) { p.q[1] = v; } },
    { "hmf_q", "HMF Width", ParameterKind::real, 0, 1, positionStep, 0.5f, "", ValueText::bandWidth, 2,
      [] (Params& p, float v) { p.q[2] = v; } },
    { "lf_bell", "LF Bell", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::bellSwitch, 0,
      [] (Params& p, float v) { p.lfBell = v > 0.5f; } },
    { "hf_bell", "HF Bell", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::bellSwitch, 3,
      [] (Params& p, float v) { p.hfBell = v > 0.5f; } },
    { "eq_on", "EQ In", ParameterKind::toggle, 0, 1, 1, 1, "", ValueText::none, 0,
      [] (Params& p, float v) { p.eqOn = v > 0.5f; } },
    { "dyn_first", "Dynamics Before EQ", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.dynFirst = v > 0.5f; } },
    { "comp_on", "Compressor In", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.compOn = v > 0.5f; } },
    { "comp_thresh", "Comp Threshold", ParameterKind::real, -40, 0, 0.1f, -12, "dB", ValueText::oneDecimalDb, 0,
      [] (Params& p, float v) { p.compThresh = v; } },
    { "comp_ratio", "Comp Ratio", ParameterKind::real, 0, 1, positionStep, 0.35f, "", ValueText::ratio, 0,
      [] (Params& p, float v) { p.compRatio = v; } },
    { "comp_release", "Comp Release", ParameterKind::real, 0, 1, positionStep, 0.4f, "", ValueText::release, 0,
      [] (Params& p, float v) { p.compRelease = v; } },
    { "comp_fast", "Comp Fast Attack", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.compFast = v > 0.5f; } },
    { "comp_makeup", "Comp Makeup", ParameterKind::real, 0, 20, 0.1f, 0, "dB", ValueText::db, 0,
      [] (Params& p, float v) { p.compMakeup = v; } },
    { "gate_on", "Gate In", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.gateOn = v > 0.5f; } },
    { "gate_thresh", "Gate Threshold", ParameterKind::real, -80, -10, 0.1f, -50, "dB", ValueText::numberDb, 0,
      [] (Params& p, float v) { p.gateThresh = v; } },
    { "gate_range", "Gate Range", ParameterKind::real, 0, 60, 0.1f, 20, "dB", ValueText::numberDb, 0,
      [] (Params& p, float v) { p.gateRange = v; } },
    { "drift", "Drift", ParameterKind::real, 0, 100, 0.1f, 50, "%", ValueText::percent, 0,
      [] (Params& p, float v) { p.drift = v * 0.01f; } },
    { "crosstalk", "Crosstalk", ParameterKind::real, 0, 100, 0.1f, 30, "%", ValueText::percent, 0,
      [] (Params& p, float v) { p.crosstalk = v * 0.01f; } },
    { "mix", "Mix", ParameterKind::real, 0, 100, 0.1f, 100, "%", ValueText::percent, 0,
      [] (Params& p, float v) { p.mix = v * 0.01f; } },
    { "output", "Output", ParameterKind::real, -24, 24, 0.1f, 0, "dB", ValueText::oneDecimalDb, 0,
      [] (Params& p, float v) { p.output = v; } },
    { "gain_match", "Gain Match", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.gainMatch = v > 0.5f; } },
    { "compare", "Compare (Dry)", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.compare = v > 0.5f; } },
    // Added after the rest so that stored songs and automation keep their places.
    { "polarity", "Polarity Invert", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.polarity = v > 0.5f; } },
    { "quality", "Quality", ParameterKind::choice, 0, 2, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.quality = qualityFromValue (v); }, qualityNames, 3, false },
    // New instances render clean; a song from before the row renders as it plays.
    { "render_quality", "Offline Quality", ParameterKind::choice, 0, 3, 1, 3, "", ValueText::none, 0,
      [] (Params& p, float v) { p.renderQuality = (int32_t) (v + 0.5f); }, renderQualityNames, 4, false, 0, 0 },
    { "comp_key", "Comp Key Input", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.compKey = v > 0.5f; } },
    { "gate_key", "Gate Key Input", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.gateKey = v > 0.5f; } },
    { "key_listen", "Detector Listen", ParameterKind::toggle, 0, 1, 1, 0, "", ValueText::none, 0,
      [] (Params& p, float v) { p.keyListen = v > 0.5f; } },
    // In milliseconds; the defaults are the gate's timing from before these knobs.
    { "gate_release", "Gate Release", ParameterKind::real, 5, 4000, 0.1f, 120, "", ValueText::milliseconds, 0,
      [] (Params& p, float v) { p.gateRelease = v; }, nullptr, 0, true, 150 },
    { "gate_hold", "Gate Hold", ParameterKind::real, 0, 2000, 0.1f, 30, "", ValueText::milliseconds, 0,
      [] (Params& p, float v) { p.gateHold = v; }, nullptr, 0, true, 100 },
};

inline constexpr int numParameters = (int) std::size (parameterTable);

// The snapshot of every row's value, valueAt (row) giving each plain value.
// One direct call a row (an index sequence, not a loop through the
// function pointers), so the compiler inlines each store: the processor
// takes a snapshot every block.
template <typename ValueAt>
Params snapshotFrom (ValueAt&& valueAt) noexcept
{
    Params p;
    [&]<size_t... row> (std::index_sequence<row...>)
    { (parameterTable[row].intoSnapshot (p, valueAt (row)), ...); }(std::make_index_sequence<numParameters> {});
    return p;
}

// The place of a parameter in the table by its ID; -1 for an ID no
// parameter has. (Indices rather than pointers, so that it stays a constant
// expression in the sanitizer builds too.)
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterTable[i].id)
            return i;
    return -1;
}

// The row of a parameter by its ID; nullptr for an ID no parameter has.
inline const ParameterRow* findParameter (std::string_view id) noexcept
{
    const int i = parameterIndex (id);
    return i < 0 ? nullptr : &parameterTable[i];
}

// The ID of a parameter the code names, checked against the table while
// compiling: a misspelt ID stops the build instead of finding nothing.
consteval const char* parameterId (std::string_view id)
{
    const int i = parameterIndex (id);
    if (i < 0)
        throw "no parameter has this ID";
    return parameterTable[i].id;
}

} // namespace cs
