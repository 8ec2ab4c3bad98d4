#pragma once

#include "Panel.h"
#include "PresetBar.h"
#include "ZoomBadge.h"

// The top of the faceplate: the maker's badge with the zoom under it, undo
// and redo, the A/B slots, the preset bar, Compare and Gain Match.
class HeaderPanel : public Panel
{
    ConsoleProcessor& proc;

public:
    explicit HeaderPanel (ConsoleProcessor& processor);

    std::vector<juce::Component*> controls() override
    {
        return { &zoomBadge, &undoButton, &redoButton, &aButton, &bButton, &copyButton,
                 &presetBar, &compareButton, &gainMatchButton };
    }
    void layOut (juce::Rectangle<int> bounds);
    void paint (juce::Graphics& g, const PlateStyle& style) override;
    void tick() override;

    // "MATCH +1.5 dB" for a correction.
    static juce::String matchCaption (float matchDb);

    ZoomBadge zoomBadge;
    juce::TextButton undoButton { "UNDO" }, redoButton { "REDO" };
    juce::ToggleButton aButton { "A" }, bButton { "B" };
    juce::TextButton copyButton { "A > B" };
    presets::PresetBar presetBar;
    juce::ToggleButton compareButton { "COMPARE" };
    juce::ToggleButton gainMatchButton { "GAIN MATCH" };
    ButtonAttachment compareAttachment { proc.apvts, cs::parameterId ("compare"), compareButton };
    ButtonAttachment gainMatchAttachment { proc.apvts, cs::parameterId ("gain_match"), gainMatchButton };

private:
    juce::Rectangle<int> bounds;
};
