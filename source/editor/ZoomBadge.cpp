#include "ZoomBadge.h"

#include "Fonts.h"
#include "PlateInk.h"
#include "TandemLook.h"

ZoomBadge::ZoomBadge() : juce::Button ("Zoom")
{
    setTitle ("Zoom and voicing");
    setTooltip ("Window size: click for 80 % to 200 %, or drag the window's corner. The same list holds the voicing: "
                "a song keeps the sound it was made with until you choose \"Use the current voicing\" there");
    setHelpText (getTooltip());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

juce::String ZoomBadge::zoomText (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}

void ZoomBadge::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (! highlighted && ! down && ! hasKeyboardFocus (false))
        return;

    const auto& skin = ui::skinOf (*this);
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (ui::plateInk (skin).withAlpha ((juce::uint8) (down ? 0x26 : 0x12)));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (ui::plateInkDim (skin).withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
    ui::plateText (g, skin, getButtonText(), area.reduced (8.0f, 2.0f), juce::Justification::bottomRight,
                   ui::engraved (10.0f, true, 0.1f), ui::plateInkDim (skin));
}
