/*
 * Declares a panel whose two knobs are built from the processor's parameters and handed to the
 * editor through controls().
 */
#pragma once

#include "Panel.h"

// Drift (how far this channel is from a perfect one) and crosstalk.
class ChannelPanel : public Panel
{
    // Declared before the knobs because members initialise in declaration order and both knobs
    // read it.
    ConsoleProcessor& proc;

public:
    explicit ChannelPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override { return { &driftKnob, &crosstalkKnob }; }
    void layOut (juce::Rectangle<int> area);
    void restyle (const PlateStyle& style) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;

    ui::Knob driftKnob { proc.apvts, cs::parameterId ("drift"), "Drift", ui::colours::text, false };
    ui::Knob crosstalkKnob { proc.apvts, cs::parameterId ("crosstalk"), "Crosstalk", ui::colours::text, false };

    // Set by layOut, read by paint.
    juce::Rectangle<int> bounds;
};
