#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's badge in the faceplate's top-left corner doubles as the zoom
// control: a click, or Return or Space while it has the focus, opens the list
// of window sizes, which also holds the voicing. It draws only a faint frame and the zoom while it is under
// the mouse or has the focus; the badge itself is part of the plate.
class ZoomBadge : public juce::Button
{
public:
    ZoomBadge();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // "100 %": how the zoom is written in the list and on the badge.
    static juce::String zoomText (float zoom);
};
