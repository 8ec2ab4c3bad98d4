#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How much colour the preamp adds: twenty segments from green to red over
// "CLEAN", "WARM", "DRIVEN", "HOT". The editor's timer writes `value`.
class ColourMeter : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    float value = -100.0f; // dB

    // Segment i's full colour, and whether it is lit at `valueDb`.
    static juce::Colour segmentColour (int index) noexcept;
    static bool segmentLit (int index, float valueDb) noexcept;
};
