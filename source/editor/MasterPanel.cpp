#include "MasterPanel.h"

MasterPanel::MasterPanel (ConsoleProcessor& processor) : proc (processor)
{
    mixKnob.slider.setTooltip ("Blend with the untouched signal");
    outputKnob.slider.setHelpText ("Level of the channel's output, after everything else");
}

void MasterPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    auto meters = bounds.reduced (14, 0).withTrimmedTop (44);
    inMeter.setBounds (meters.removeFromTop (14));
    meters.removeFromTop (3);
    outMeter.setBounds (meters.removeFromTop (14));
    auto knobs = bounds.reduced (12, 0).withTop (outMeter.getBottom() + 4).withTrimmedBottom (10);
    mixKnob.setBounds (knobs.removeFromLeft (knobs.getWidth() / 2));
    outputKnob.setBounds (knobs);
}

void MasterPanel::restyle (const PlateStyle& style)
{
    panels::setDialColour ({ &mixKnob, &outputKnob }, style.theme.masterColour);
}

void MasterPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "Master");
}

void MasterPanel::tick()
{
    const auto published = proc.meters();
    for (auto [meter, level] : { std::pair<ui::LevelMeter*, float> { &inMeter, published.inputDb },
                                 std::pair<ui::LevelMeter*, float> { &outMeter, published.outputDb } })
    {
        // Rises at once, falls 1.2 dB a tick, rests at the bottom of the scale.
        const float shown = juce::jmax (juce::jlimit (-60.0f, 6.0f, level), meter->db - 1.2f);
        if (shown != meter->db)
            meter->showLevel (shown);
    }
}
