#pragma once

#include "Palette.h"
#include "TandemLook.h"

// The editor's look: the kit's look with one knob design per desk. Desk 0
// keeps the photographic rack knob with coloured caps; the other desks get
// knobs drawn from gradients. The theme step writes plateIndex and ink.
class ConsoleLook : public ui::TandemLook
{
public:
    ~ConsoleLook() override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    // A button with nothing to do (UNDO with no step) reads dimmer, yet still legibly.
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    // ... on its own face: the plate does not show through it.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Font getPopupMenuFont() override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    int plateIndex = 0;
    juce::Colour ink = ui::colours::text;

    // The pointer colour of a desk-4 knob with this accent: dark on light caps.
    static juce::Colour nashvillePointer (juce::Colour accent) noexcept;

private:
    void drawDeskKnob (juce::Graphics& g, juce::Rectangle<float> area, float pos, float startAngle, float endAngle,
                       juce::Slider& slider);
};
