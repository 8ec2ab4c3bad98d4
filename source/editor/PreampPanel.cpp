#include "PreampPanel.h"

#include "Fonts.h"
#include "PlateInk.h"

PreampPanel::PreampPanel (ConsoleProcessor& processor) : proc (processor)
{
    driveKnob.slider.getProperties().set ("capKnob", true);

    driveKnob.slider.setTooltip (
        "How hard you hit the desk's preamp. 0 is clean; push it for the desk's color. Level stays about the same "
        "at 0 VU (pink noise at -18 dBFS RMS); quieter material comes out louder, hotter material quieter.");
    hpfKnob.slider.setTooltip ("High-pass filter (turn fully left for off)");
    lpfKnob.slider.setTooltip ("Low-pass filter (turn fully right for off)");
    hissButton.setTooltip ("Adds the desk's background hiss");
    polarityButton.setTooltip ("Turns the channel's polarity over, to line it up with another microphone");
    qualityBox.setTitle ("Quality");
    qualityBox.setTooltip ("How finely the preamp works. Standard (2x): the lightest. High (4x): less grit from "
                           "drive on bright sources, about 1.4 times the processing. Clean (8x): every desk's "
                           "aliasing 90 dB down even when driven hard, about 2.3 times the processing. The sound is "
                           "the same desk at every choice; the finer ones add 2 samples of latency at 44.1 and 48 kHz.");
    offlineBox.setTitle ("Offline Quality");
    offlineBox.setTooltip ("The quality for offline renders (bounces and exports, and the command-line renderer): "
                           "Clean (8x) for a new instance, so you play light and bounce clean; it costs render "
                           "time only. As in real time: what you hear while playing. The latency stays the same "
                           "while playing and in an export, so every bounce lines up.");
    panels::titleAfterParameter (hissButton, proc.apvts, cs::parameterId ("noise"));
    panels::titleAfterParameter (polarityButton, proc.apvts, cs::parameterId ("polarity"));
}

void PreampPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    auto inner = bounds.reduced (12, 0).withTrimmedTop (44);
    driveKnob.setBounds (inner.removeFromTop (110).withSizeKeepingCentre (110, 110));
    hissButton.setBounds (inner.getX() + 2, inner.getY(), 84, 28);
    polarityButton.setBounds (inner.getRight() - 86, inner.getY(), 84, 28);
    inner.removeFromTop (28 + 6);
    auto filters = inner.removeFromTop (92);
    hpfKnob.setBounds (filters.removeFromLeft (filters.getWidth() / 2));
    lpfKnob.setBounds (filters);

    // The captions are engraved to the left of each choice.
    inner.removeFromTop (14);
    for (auto* box : { &qualityBox, &offlineBox })
    {
        box->setBounds (inner.removeFromTop (24).withTrimmedLeft (62));
        inner.removeFromTop (8);
    }
}

juce::ComboBox& PreampPanel::withChoices (juce::ComboBox& box, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        box.addItem (names[i], i + 1);
    return box;
}

void PreampPanel::restyle (const PlateStyle& style)
{
    const auto& t = style.theme;
    const auto& desk = style.desk;
    panels::setDialColour ({ &driveKnob }, t.driveColour);
    panels::setDialColour ({ &hpfKnob, &lpfKnob }, t.filterColour);
    panels::setLampColour ({ &hissButton, &polarityButton }, t.accent);

    // A filter the desk lacks is hidden; its slot says so.
    hpfKnob.setEnabled (desk.hpf.present);
    hpfKnob.setVisible (desk.hpf.present);
    lpfKnob.setEnabled (desk.lpf.present);
    lpfKnob.setVisible (desk.lpf.present);

    // Switches with a few positions step a whole position per key or wheel notch.
    hpfKnob.slider.stepped = desk.hpf.freq.steps.count > 0;
    lpfKnob.slider.stepped = desk.lpf.freq.steps.count > 0;

    for (auto* knob : { &driveKnob, &hpfKnob, &lpfKnob })
        panels::restyleValueText (*knob, t);
}

void PreampPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "Preamp");

    // On two lines: side by side, the two would run into each other.
    const auto dim = ui::plateInkDim (style.skin);
    g.setFont (ui::engraved (9.5f, true, 0.2f));
    for (auto [box, caption] : { std::pair { &qualityBox, "QUALITY" }, std::pair { &offlineBox, "OFFLINE" } })
        panels::engravedText (g, caption, box->getBounds().toFloat().withX (bounds.getX() + 14.0f).withWidth (60.0f),
                              juce::Justification::centredLeft, dim);

    g.setFont (ui::engraved (10.0f, true, 0.15f));
    if (! style.desk.hpf.present)
        panels::engravedLines (g, "NO\nHIGH-PASS", hpfKnob.getBounds().toFloat(), dim, dim);
    if (! style.desk.lpf.present)
        panels::engravedLines (g, "NO\nLOW-PASS", lpfKnob.getBounds().toFloat(), dim, dim);
}
