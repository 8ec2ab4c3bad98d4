#pragma once

#include "Panel.h"

// Drive, hiss, polarity, the high- and low-pass filters, and how finely the
// preamp works, live and in offline renders.
class PreampPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit PreampPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override
    {
        return { &driveKnob, &hissButton, &polarityButton, &hpfKnob, &lpfKnob, &qualityBox, &offlineBox };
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

    // Filled with a choice's names before its attachment reads the parameter.
    static juce::ComboBox& withChoices (juce::ComboBox& box, const char* const* names, int count);
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    juce::ComboBox qualityBox, offlineBox;
    ComboBoxAttachment qualityAttachment { proc.apvts, cs::parameterId ("quality"),
                                           withChoices (qualityBox, cs::qualityNames, cs::qualityCount) };
    ComboBoxAttachment offlineAttachment { proc.apvts, cs::parameterId ("render_quality"),
                                           withChoices (offlineBox, cs::renderQualityNames, cs::qualityCount + 1) };

    juce::Rectangle<int> bounds;
};
