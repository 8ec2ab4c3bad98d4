/*
 * Places two knobs side by side below the panel's title; layOut stores the area that paint later
 * frames, so it has to run before the first paint.
 */
#include "ChannelPanel.h"

ChannelPanel::ChannelPanel (ConsoleProcessor& processor) : proc (processor)
{
    driftKnob.slider.setTooltip ("How different this channel is from a perfect one: tiny shifts in EQ, drive and "
                                 "balance, different on left and right. Every copy is its own channel.");
    crosstalkKnob.slider.setTooltip (
        "A little of each side bleeds into the other, mostly in the highs, like real desk wiring");
}

void ChannelPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    // Keeps 44 units clear at the top and 10 at the bottom.
    auto inner = bounds.reduced (12, 0).withTrimmedTop (44).withTrimmedBottom (10);
    auto row = inner.withSizeKeepingCentre (inner.getWidth(), 102);
    // removeFromLeft shrinks row, so the second knob takes the remainder, including the odd unit.
    driftKnob.setBounds (row.removeFromLeft (row.getWidth() / 2));
    crosstalkKnob.setBounds (row);
}

void ChannelPanel::restyle (const PlateStyle& style)
{
    panels::setDialColour ({ &driftKnob, &crosstalkKnob }, style.theme.masterColour);
}

void ChannelPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "Channel");
}
