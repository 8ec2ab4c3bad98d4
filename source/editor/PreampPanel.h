#pragma once

#include "Panel.h"

// Drive, hiss, polarity and the high- and low-pass filters.
class PreampPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit PreampPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override
    {
        return { &driveKnob, &hissButton, &polarityButton, &hpfKnob, &lpfKnob };
    }
    void layOut (juce::Rectangle<int> area);
    void restyle (const PlateStyle& style) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;

    ui::Knob driveKnob { proc.apvts, cs::parameterId ("drive"), "Drive", ui::colours::fet, true };
    ui::Knob hpfKnob { proc.apvts, cs::parameterId ("hpf"), "High-Pass", ui::colours::text, false };
    ui::Knob lpfKnob { proc.apvts, cs::parameterId ("lpf"), "Low-Pass", ui::colours::text, false };
    juce::ToggleButton hissButton { "HISS" };
    ButtonAttachment hissAttachment { proc.apvts, cs::parameterId ("noise"), hissButton };
    juce::ToggleButton polarityButton { juce::String::fromUTF8 ("\xc3\x98") }; // the console's own sign for polarity
    ButtonAttachment polarityAttachment { proc.apvts, cs::parameterId ("polarity"), polarityButton };

    juce::Rectangle<int> bounds;
};
