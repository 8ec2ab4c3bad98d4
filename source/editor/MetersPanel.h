#pragma once

#include "ColourMeter.h"
#include "Meters.h"
#include "Panel.h"

// The preamp's colour, the compressor's reduction and the gate's state.
class MetersPanel : public Panel
{
    ConsoleProcessor& proc;
    juce::Component& plate;

public:
    MetersPanel (ConsoleProcessor& processor, juce::Component& plateToRepaint);

    std::vector<juce::Component*> controls() override { return {}; }
    std::vector<juce::Component*> displays() override { return { &colourMeter, &grMeter }; }
    void layOut (juce::Rectangle<int> area);
    void paint (juce::Graphics& g, const PlateStyle& style) override;
    void paintLive (juce::Graphics& g, const PlateStyle& style) override;
    void tick() override;

    // The gate's attenuation to show in whole dB (0: open), given what is shown now.
    static int steadyGateDb (float gateDb, int shown);
    // "GATE OUT" while the gate is switched out, else "GATE OPEN" or "GATE CLOSED -12 dB".
    static juce::String gateStatusText (bool gateIn, int shownDb);
    // What the faceplate shows of the gate now.
    juce::String gateStatus() const { return gateStatusText (shownGateIn, shownGateDb); }

    ColourMeter colourMeter;
    ui::GrMeter grMeter;

    juce::Rectangle<int> bounds;

private:
    juce::Rectangle<float> gateStatusArea() const;

    std::atomic<float>* gateOn; // the "gate_on" switch
    bool shownGateIn = false;
    int shownGateDb = 0; // the gate's attenuation as shown, whole dB; 0 while open
};
