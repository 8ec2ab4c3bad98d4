#pragma once

#include "Panel.h"

// The four bands (low, low-mid, high-mid, high) with their bell switches, EQ
// in, and the order of EQ and dynamics.
class EqPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit EqPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override
    {
        return { &lfGainKnob,  &lfFreqKnob,  &lfBellButton, &lmfGainKnob,  &lmfFreqKnob, &lmfWidthKnob,
                 &hmfGainKnob, &hmfFreqKnob, &hmfWidthKnob, &hfGainKnob,   &hfFreqKnob,  &hfBellButton,
                 &eqInButton,  &dynFirstButton };
    }
    void layOut (juce::Rectangle<int> area);
    void restyle (const PlateStyle& style) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;

    ui::Knob lfGainKnob { proc.apvts, cs::parameterId ("lf_gain"), "Gain", ui::colours::text, true };
    ui::Knob lfFreqKnob { proc.apvts, cs::parameterId ("lf_freq"), "Freq", ui::colours::text, false };
    ui::Knob lmfGainKnob { proc.apvts, cs::parameterId ("lmf_gain"), "Gain", ui::colours::text, true };
    ui::Knob lmfFreqKnob { proc.apvts, cs::parameterId ("lmf_freq"), "Freq", ui::colours::text, false };
    ui::Knob lmfWidthKnob { proc.apvts, cs::parameterId ("lmf_q"), "Width", ui::colours::text, false };
    ui::Knob hmfGainKnob { proc.apvts, cs::parameterId ("hmf_gain"), "Gain", ui::colours::text, true };
    ui::Knob hmfFreqKnob { proc.apvts, cs::parameterId ("hmf_freq"), "Freq", ui::colours::text, false };
    ui::Knob hmfWidthKnob { proc.apvts, cs::parameterId ("hmf_q"), "Width", ui::colours::text, false };
    ui::Knob hfGainKnob { proc.apvts, cs::parameterId ("hf_gain"), "Gain", ui::colours::text, true };
    ui::Knob hfFreqKnob { proc.apvts, cs::parameterId ("hf_freq"), "Freq", ui::colours::text, false };
    juce::ToggleButton lfBellButton { "BELL" };
    juce::ToggleButton hfBellButton { "BELL" };
    juce::ToggleButton eqInButton { "EQ IN" };
    juce::ToggleButton dynFirstButton { "DYN > EQ" };
    ButtonAttachment lfBellAttachment { proc.apvts, cs::parameterId ("lf_bell"), lfBellButton };
    ButtonAttachment hfBellAttachment { proc.apvts, cs::parameterId ("hf_bell"), hfBellButton };
    ButtonAttachment eqInAttachment { proc.apvts, cs::parameterId ("eq_on"), eqInButton };
    ButtonAttachment dynFirstAttachment { proc.apvts, cs::parameterId ("dyn_first"), dynFirstButton };

    juce::Rectangle<int> bounds;
    juce::Rectangle<int> bands[4]; // the columns, low to high

private:
    ui::Knob* const gains[4] = { &lfGainKnob, &lmfGainKnob, &hmfGainKnob, &hfGainKnob };
    ui::Knob* const freqs[4] = { &lfFreqKnob, &lmfFreqKnob, &hmfFreqKnob, &hfFreqKnob };
    ui::Knob* const widths[4] = { nullptr, &lmfWidthKnob, &hmfWidthKnob, nullptr };
    juce::ToggleButton* const bells[4] = { &lfBellButton, nullptr, nullptr, &hfBellButton };
    const char* const bellIds[4] = { cs::parameterId ("lf_bell"), nullptr, nullptr, cs::parameterId ("hf_bell") };
    const char* const bellHelp[4] = { "Low band as a bell instead of a shelf", nullptr, nullptr,
                                      "High band as a bell instead of a shelf" };
};
