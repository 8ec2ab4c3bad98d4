#pragma once

#include "CurveView.h"
#include "DeskMenu.h"
#include "Panel.h"

// The desk strip (which desk, its story, the copies in the song, New
// Channel and Set All Copies) and the response curve under it.
class DeskPanel : public Panel
{
    ConsoleProcessor& proc;
    juce::Component& plate;

public:
    DeskPanel (ConsoleProcessor& processor, juce::Component& plateToRepaint);

    std::vector<juce::Component*> controls() override { return { &deskMenu, &newChannelButton, &setAllButton }; }
    std::vector<juce::Component*> displays() override { return { &curve }; }
    void layOut (juce::Rectangle<int> stripArea, juce::Rectangle<int> curveArea);
    void restyle (const PlateStyle&) override;
    void paint (juce::Graphics& g, const PlateStyle& style) override;
    void tick() override;

    // The copy count the plate shows.
    int copiesShown() const noexcept { return shownCopies; }

    // "CH 07   NEW CHANNEL" for a seed.
    static juce::String channelCaption (int32_t seed);
    // "1 COPY IN THIS SONG", "2 COPIES IN THIS SONG".
    static juce::String copiesText (int instances);

    DeskMenu deskMenu { proc };
    juce::TextButton setAllButton { "SET ALL COPIES TO THIS DESK" };
    juce::TextButton newChannelButton { "NEW CHANNEL" };
    CurveView curve { proc };

    juce::Rectangle<int> strip, curveBounds;

private:
    void newChannel();

    int shownCopies = 0; // the copy count painted last
};
