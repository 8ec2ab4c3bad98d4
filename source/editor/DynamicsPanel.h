#pragma once

#include "Panel.h"

// The compressor (threshold, ratio, release, make-up, in, fast attack), the gate
// (threshold, range, release, hold, in) and the key input (which detectors hear
// it, and listening).
class DynamicsPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit DynamicsPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override
    {
        return { &compThreshKnob, &compRatioKnob,   &compReleaseKnob, &compMakeupKnob, &compInButton,
                 &fastButton,     &gateThreshKnob,  &gateRangeKnob,   &gateReleaseKnob, &gateHoldKnob,
                 &gateInButton,   &compKeyButton,   &gateKeyButton,   &listenButton };
    }
    void layOut (juce::Rectangle<int> area);
    void restyle (const PlateStyle& style) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;

    ui::Knob compThreshKnob { proc.apvts, cs::parameterId ("comp_thresh"), "Threshold", ui::colours::text, false };
    ui::Knob compRatioKnob { proc.apvts, cs::parameterId ("comp_ratio"), "Ratio", ui::colours::text, false };
    ui::Knob compReleaseKnob { proc.apvts, cs::parameterId ("comp_release"), "Release", ui::colours::text, false };
    ui::Knob compMakeupKnob { proc.apvts, cs::parameterId ("comp_makeup"), "Makeup", ui::colours::text, false };
    ui::Knob gateThreshKnob { proc.apvts, cs::parameterId ("gate_thresh"), "Threshold", ui::colours::text, false };
    ui::Knob gateRangeKnob { proc.apvts, cs::parameterId ("gate_range"), "Range", ui::colours::text, false };
    ui::Knob gateReleaseKnob { proc.apvts, cs::parameterId ("gate_release"), "Release", ui::colours::text, false };
    ui::Knob gateHoldKnob { proc.apvts, cs::parameterId ("gate_hold"), "Hold", ui::colours::text, false };
    juce::ToggleButton compInButton { "COMP IN" };
    juce::ToggleButton fastButton { "FAST" };
    juce::ToggleButton gateInButton { "GATE IN" };
    juce::ToggleButton compKeyButton { "COMP KEY" };
    juce::ToggleButton gateKeyButton { "GATE KEY" };
    juce::ToggleButton listenButton { "LISTEN" };
    ButtonAttachment compInAttachment { proc.apvts, cs::parameterId ("comp_on"), compInButton };
    ButtonAttachment fastAttachment { proc.apvts, cs::parameterId ("comp_fast"), fastButton };
    ButtonAttachment gateInAttachment { proc.apvts, cs::parameterId ("gate_on"), gateInButton };
    ButtonAttachment compKeyAttachment { proc.apvts, cs::parameterId ("comp_key"), compKeyButton };
    ButtonAttachment gateKeyAttachment { proc.apvts, cs::parameterId ("gate_key"), gateKeyButton };
    ButtonAttachment listenAttachment { proc.apvts, cs::parameterId ("key_listen"), listenButton };

    juce::Rectangle<int> bounds;
    static constexpr int keyRowY = 370; // the key input's switches, below the panel's top
};
