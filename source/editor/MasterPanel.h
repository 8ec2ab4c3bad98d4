#pragma once

#include "Meters.h"
#include "Panel.h"

// The input and output meters, Mix and Output.
class MasterPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit MasterPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override { return { &mixKnob, &outputKnob }; }
    std::vector<juce::Component*> displays() override { return { &inMeter, &outMeter }; }
    void layOut (juce::Rectangle<int> area);
    void restyle (const PlateStyle& style) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;
    void tick() override;

    ui::Knob mixKnob { proc.apvts, cs::parameterId ("mix"), "Mix", ui::colours::text, false };
    ui::Knob outputKnob { proc.apvts, cs::parameterId ("output"), "Output", ui::colours::text, true };
    ui::LevelMeter inMeter { "IN" };
    ui::LevelMeter outMeter { "OUT" };

    juce::Rectangle<int> bounds;
};
