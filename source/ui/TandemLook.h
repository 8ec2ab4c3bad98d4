#pragma once

#include "RackSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

// Turns JUCE's widgets into faceplate hardware: knobs with a ring of scale
// dots, illuminated push-keys, and the kit's dark, warm colours.
//
// Reads from sliders: the rotarySliderFillColourId accent, the property
// "bipolar" (dots grow from the middle) and "cap" (ARGB of a coloured cap).
class TandemLook : public juce::LookAndFeel_V4
{
public:
    TandemLook();
    ~TandemLook() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    // The caption a push-key shows for its text: capitals, with "dB" kept.
    static juce::String keyCaption (const juce::String& text);

    // Which of n scale dots at travel t = i / (n - 1) are lit for a knob at pos.
    static bool dotLit (float t, float pos, bool bipolar) noexcept;
    static int dotCount (float radius) noexcept { return radius > 34.0f ? 21 : 11; }

    // A ring round a knob that has the keyboard focus, so arrow keys have a visible target.
    static void drawKnobFocus (juce::Graphics& g, juce::Rectangle<float> area, const juce::Slider& slider);

    // This window's faceplate: each editor's look carries its own.
    RackSkin skin;
};

// The skin of the look `component` paints with, or the plain one when its look
// is not the kit's.
const RackSkin& skinOf (const juce::Component& component);

} // namespace ui
