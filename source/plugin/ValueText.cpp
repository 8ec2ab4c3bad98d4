#include "ValueText.h"

#include "ControlMapping.h"

#include <cmath>

namespace valuetext
{

juce::String db (float value)
{
    return (value > 0.04f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::String hz (float value)
{
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " Hz";

    const float k = value / 1000.0f;
    if (value >= 10000.0f || std::fabs (k - std::round (k)) < 0.05f)
        return juce::String (juce::roundToInt (k)) + " kHz";

    return juce::String (k, 1) + " kHz";
}

juce::String highPass (const cs::DeskDef& desk, float position)
{
    if (! desk.hpf.present)
        return "-";
    const float f = cs::highPassHz (desk.hpf, position);
    return f > 0.0f ? hz (f) : juce::String ("Off");
}

juce::String lowPass (const cs::DeskDef& desk, float position)
{
    if (! desk.lpf.present)
        return "-";
    const float f = cs::lowPassHz (desk.lpf, position);
    return f > 0.0f ? hz (f) : juce::String ("Off");
}

juce::String bandGain (const cs::DeskDef& desk, int band, float gainDb)
{
    const auto& b = desk.bands[band];
    if (! b.present)
        return "-";
    return db (cs::bandGainDb (b, gainDb));
}

juce::String bandFreq (const cs::DeskDef& desk, int band, float position)
{
    const auto& b = desk.bands[band];
    if (! b.present)
        return "-";
    return hz (b.freq.at (position));
}

juce::String bandWidth (const cs::DeskDef& desk, int band, float position)
{
    const auto& b = desk.bands[band];
    if (! b.present)
        return "-";
    if (b.proportionalQ)
        return "Auto";
    if (b.qKnob)
        return "Q " + juce::String (cs::widthQ (b, position), 1);
    return "Fixed";
}

juce::String ratio (const cs::DeskDef& desk, float position)
{
    const float r = desk.comp.ratio.at (position);
    if (r >= 19.5f)
        return "Limit";
    // From 3:1 up the steps that matter are whole: "6:1", never "6.03418:1";
    // the choice is made on the rounded value, so 2.97 reads "3:1" like 3.0.
    const float tenths = std::round (r * 10.0f) / 10.0f;
    return (tenths < 3.0f ? juce::String (r, 1) : juce::String (juce::roundToInt (r))) + ":1";
}

juce::String release (const cs::DeskDef& desk, float position)
{
    const float t = cs::releaseSeconds (desk.comp, position);
    if (t < 0.0f)
        return "Auto";
    // Decided on the rounded milliseconds, so 0.9996 s reads "1.0 s", not "1000 ms".
    if (const int ms = juce::roundToInt (t * 1000.0f); ms < 1000)
        return juce::String (ms) + " ms";
    return juce::String (t, 1) + " s";
}

bool hasBellSwitch (const cs::DeskDef& desk, int band)
{
    if (band < 0 || band > 3)
        return false;
    const auto& b = desk.bands[band];
    return b.present && b.shelf && b.bellSwitch;
}

juce::String bellSwitch (const cs::DeskDef& desk, int band, bool on)
{
    if (band < 0 || band > 3 || ! desk.bands[band].present)
        return "-";
    if (! hasBellSwitch (desk, band))
        return notOnThisDesk; // the switch would light and change nothing, so neither value is worth showing
    return on ? "On" : "Off";
}

juce::String milliseconds (float ms)
{
    // The short end of the gate's knobs moves in tenths, which drums need.
    if (const float tenths = std::round (ms * 10.0f) / 10.0f; tenths < 10.0f)
        return (tenths == std::round (tenths) ? juce::String (juce::roundToInt (tenths)) : juce::String (tenths, 1))
               + " ms";
    // As the release's: decided on the rounded milliseconds.
    if (const int whole = juce::roundToInt (ms); whole < 1000)
        return juce::String (whole) + " ms";
    return juce::String (ms / 1000.0f, 1) + " s";
}

} // namespace valuetext
