#include "ConsoleEditor.h"

void ConsoleEditor::resized()
{
    // One picture at any size: the plate keeps its layout and is scaled whole.
    // A size that is the chosen zoom's, rounded, keeps that zoom exactly;
    // any other (a dragged corner, a host's frame) gives the zoom that fits.
    if (getWidth() != scaled (editorWidth, shownZoom)
        || getHeight() != scaled (editorHeight, shownZoom))
        shownZoom = juce::jmin ((float) getWidth() / (float) editorWidth, (float) getHeight() / (float) editorHeight);
    const float z = shownZoom;
    plate.setTransform (juce::AffineTransform::scale (z));
    header.zoomBadge.setButtonText (ZoomBadge::zoomText (z));
    if (! opening && z > 0.0f)
        proc.keepEditorZoom (z); // dragged or chosen: kept with the song
}

void ConsoleEditor::layOut()
{
    auto area = plate.getLocalBounds();
    header.layOut (area.removeFromTop (68));

    // Inside the rack ears: the desk strip, the curve and meters row, then the panels side by side.
    auto content = area.withTrimmedLeft (58).withTrimmedRight (58).withTrimmedBottom (20);
    const auto deskStrip = content.removeFromTop (72);
    content.removeFromTop (6);
    auto curveRow = content.removeFromTop (196);
    content.removeFromTop (12);
    auto panelRow = content;

    meters.layOut (curveRow.removeFromRight (300));
    curveRow.removeFromRight (12);
    desk.layOut (deskStrip, curveRow);

    preamp.layOut (panelRow.removeFromLeft (200));
    panelRow.removeFromLeft (12);
    eq.layOut (panelRow.removeFromLeft (560));
    panelRow.removeFromLeft (12);
    dynamics.layOut (panelRow.removeFromLeft (360));
    panelRow.removeFromLeft (12);
    auto rightColumn = panelRow.removeFromLeft (200);
    channel.layOut (rightColumn.removeFromTop (202));
    rightColumn.removeFromTop (12);
    master.layOut (rightColumn.removeFromTop (202));
}
