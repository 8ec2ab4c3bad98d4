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
    zoomBadge.setButtonText (ZoomBadge::zoomText (z));
    if (! opening && z > 0.0f)
        proc.editorZoom = z; // dragged or chosen: kept with the song
}

void ConsoleEditor::layOut()
{
    auto area = plate.getLocalBounds();
    zoomBadge.setBounds (badgeBounds());

    // Header: preset bar and the two switches, right-aligned against x = 1406.
    auto header = area.removeFromTop (68);
    {
        auto row = header.withTrimmedRight (editorWidth - 1406);
        auto place = [&row] (juce::Component& c, int width, int height)
        {
            c.setBounds (row.removeFromRight (width).withSizeKeepingCentre (width, height).withY (4 + (68 - height) / 2));
        };
        place (gainMatchButton, 170, 30);
        row.removeFromRight (8);
        place (compareButton, 160, 30);
        row.removeFromRight (16);
        if (presetBar != nullptr)
            place (*presetBar, 300, 38);
    }

    auto content = area.withTrimmedLeft (58).withTrimmedRight (58).withTrimmedBottom (20);
    deskStrip = content.removeFromTop (72);
    content.removeFromTop (6);
    auto curveRow = content.removeFromTop (196);
    content.removeFromTop (12);
    auto panelRow = content;

    metersPanel = curveRow.removeFromRight (300);
    curveRow.removeFromRight (12);
    curvePanel = curveRow;

    preampPanel = panelRow.removeFromLeft (200);
    panelRow.removeFromLeft (12);
    eqPanel = panelRow.removeFromLeft (560);
    panelRow.removeFromLeft (12);
    dynamicsPanel = panelRow.removeFromLeft (360);
    panelRow.removeFromLeft (12);
    auto rightColumn = panelRow.removeFromLeft (200);
    channelPanel = rightColumn.removeFromTop (202);
    rightColumn.removeFromTop (12);
    masterPanel = rightColumn.removeFromTop (202);

    // Desk strip: the menu at the left, the two action buttons at the right.
    {
        auto strip = deskStrip;
        const auto menu = strip.withSize (640, 44);
        deskMenu.setBounds (menu);
        auto buttons = strip.withY (strip.getY() + 6).withHeight (32);
        setAllButton.setBounds (buttons.removeFromRight (240));
        buttons.removeFromRight (10);
        newChannelButton.setBounds (buttons.removeFromRight (190));
    }

    curve.setBounds (curvePanel);

    {
        auto inner = metersPanel.reduced (14, 0);
        inner.removeFromTop (60);
        colourMeter.setBounds (inner.removeFromTop (36));
        inner.removeFromTop (8);
        inner.removeFromBottom (28);
        grMeter.setBounds (inner);
    }

    {
        auto inner = preampPanel.reduced (12, 0).withTrimmedTop (44);
        driveKnob.setBounds (inner.removeFromTop (110).withSizeKeepingCentre (110, 110));
        hissButton.setBounds (inner.getX() + 2, inner.getY(), 84, 28);
        polarityButton.setBounds (inner.getRight() - 86, inner.getY(), 84, 28);
        inner.removeFromTop (28 + 6);
        auto filters = inner.removeFromTop (92);
        hpfKnob.setBounds (filters.removeFromLeft (filters.getWidth() / 2));
        lpfKnob.setBounds (filters);
    }

    {
        auto inner = eqPanel.reduced (12, 0);
        const int column = inner.getWidth() / 4;
        auto columns = inner.withTrimmedTop (44).withTrimmedBottom (42);
        ui::Knob* gains[] = { &lfGainKnob, &lmfGainKnob, &hmfGainKnob, &hfGainKnob };
        ui::Knob* freqs[] = { &lfFreqKnob, &lmfFreqKnob, &hmfFreqKnob, &hfFreqKnob };
        ui::Knob* widths[] = { nullptr, &lmfWidthKnob, &hmfWidthKnob, nullptr };
        juce::ToggleButton* bells[] = { &lfBellButton, nullptr, nullptr, &hfBellButton };
        for (int i = 0; i < 4; ++i)
        {
            eqBands[i] = columns.removeFromLeft (column);
            auto slots = eqBands[i].withTrimmedTop (18);
            gains[i]->setBounds (slots.removeFromTop (92));
            freqs[i]->setBounds (slots.removeFromTop (92));
            auto last = slots.removeFromTop (92);
            if (widths[i] != nullptr)
                widths[i]->setBounds (last);
            else
                bells[i]->setBounds (last.withSizeKeepingCentre (90, 28));
        }
        auto bottom = eqPanel.withTrimmedBottom (10);
        const auto row = bottom.removeFromBottom (28);
        const int half = inner.getWidth() / 2 - 60;
        eqInButton.setBounds (inner.getX() + 30, row.getY(), half, 28);
        dynFirstButton.setBounds (inner.getX() + inner.getWidth() / 2 + 30, row.getY(), half, 28);
    }

    {
        const int x = dynamicsPanel.getX() + 12, quarter = 84;
        int y = dynamicsPanel.getY() + 60;
        ui::Knob* comp[] = { &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob };
        for (int i = 0; i < 4; ++i)
            comp[i]->setBounds (x + i * quarter, y, quarter, 92);
        y += 92 + 3;
        compInButton.setBounds (x + 16, y, 336 / 2 - 32, 28);
        fastButton.setBounds (x + 168 + 16, y, 336 / 2 - 32, 28);
        const int gateY = dynamicsPanel.getY() + 222;
        gateThreshKnob.setBounds (x, gateY, quarter, 92);
        gateRangeKnob.setBounds (x + quarter, gateY, quarter, 92);
        gateInButton.setBounds (x + 2 * quarter + 10, gateY + (92 - 28) / 2, 148, 28);
    }

    {
        auto inner = channelPanel.reduced (12, 0).withTrimmedTop (44).withTrimmedBottom (10);
        auto row = inner.withSizeKeepingCentre (inner.getWidth(), 102);
        driftKnob.setBounds (row.removeFromLeft (row.getWidth() / 2));
        crosstalkKnob.setBounds (row);
    }

    {
        auto meters = masterPanel.reduced (14, 0).withTrimmedTop (44);
        inMeter.setBounds (meters.removeFromTop (14));
        meters.removeFromTop (3);
        outMeter.setBounds (meters.removeFromTop (14));
        auto knobs = masterPanel.reduced (12, 0).withTop (outMeter.getBottom() + 4).withTrimmedBottom (10);
        mixKnob.setBounds (knobs.removeFromLeft (knobs.getWidth() / 2));
        outputKnob.setBounds (knobs);
    }
}
