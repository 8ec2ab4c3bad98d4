#include "EqPanel.h"

#include "Fonts.h"
#include "PlateInk.h"
#include "ValueText.h"

EqPanel::EqPanel (ConsoleProcessor& processor) : proc (processor)
{
    for (auto* knob : gains)
        knob->slider.getProperties().set ("capKnob", true);

    eqInButton.setTooltip ("EQ in or out (the filters stay in)");
    dynFirstButton.setTooltip ("Run the compressor and gate before the EQ instead of after");
    for (auto [button, id] : { std::pair<juce::Button*, const char*> { &eqInButton, cs::parameterId ("eq_on") },
                               { &dynFirstButton, cs::parameterId ("dyn_first") } })
        panels::titleAfterParameter (*button, proc.apvts, id);

    const std::pair<ui::Knob*, const char*> help[] = {
        { &lfGainKnob, "Boost or cut of the low band" },       { &lfFreqKnob, "Frequency of the low band" },
        { &lmfGainKnob, "Boost or cut of the low-mid band" },  { &lmfFreqKnob, "Frequency of the low-mid band" },
        { &lmfWidthKnob, "Width of the low-mid band" },        { &hmfGainKnob, "Boost or cut of the high-mid band" },
        { &hmfFreqKnob, "Frequency of the high-mid band" },    { &hmfWidthKnob, "Width of the high-mid band" },
        { &hfGainKnob, "Boost or cut of the high band" },      { &hfFreqKnob, "Frequency of the high band" },
    };
    for (auto [knob, text] : help)
        knob->slider.setHelpText (text);
}

void EqPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    auto inner = bounds.reduced (12, 0);
    const int column = inner.getWidth() / 4;
    auto columns = inner.withTrimmedTop (44).withTrimmedBottom (42);
    for (int i = 0; i < 4; ++i)
    {
        bands[i] = columns.removeFromLeft (column);
        auto slots = bands[i].withTrimmedTop (18);
        gains[i]->setBounds (slots.removeFromTop (92));
        freqs[i]->setBounds (slots.removeFromTop (92));
        auto last = slots.removeFromTop (92);
        if (widths[i] != nullptr)
            widths[i]->setBounds (last);
        else
            bells[i]->setBounds (last.withSizeKeepingCentre (90, 28));
    }
    const auto row = bounds.withTrimmedBottom (10).removeFromBottom (28);
    const int half = inner.getWidth() / 2 - 60;
    eqInButton.setBounds (inner.getX() + 30, row.getY(), half, 28);
    dynFirstButton.setBounds (inner.getX() + inner.getWidth() / 2 + 30, row.getY(), half, 28);
}

void EqPanel::restyle (const PlateStyle& style)
{
    const auto& t = style.theme;
    const auto& desk = style.desk;
    panels::setDialColour ({ &lfGainKnob, &lfFreqKnob }, t.lfColour);
    panels::setDialColour ({ &lmfGainKnob, &lmfFreqKnob, &lmfWidthKnob }, t.lmfColour);
    panels::setDialColour ({ &hmfGainKnob, &hmfFreqKnob, &hmfWidthKnob }, t.hmfColour);
    panels::setDialColour ({ &hfGainKnob, &hfFreqKnob }, t.hfColour);
    panels::setLampColour ({ &lfBellButton, &hfBellButton, &eqInButton, &dynFirstButton }, t.accent);

    // A band the desk lacks is hidden (its column says so); a width the desk
    // sets by itself, and a missing bell switch, are drawn disabled.
    for (int i = 0; i < 4; ++i)
    {
        const auto& band = desk.bands[i];
        if (widths[i] != nullptr)
        {
            for (auto* knob : { gains[i], freqs[i], widths[i] })
                knob->setVisible (band.present);
            widths[i]->setEnabled (band.present && band.qKnob && ! band.proportionalQ);
        }
        else
        {
            panels::showSwitchOnDesk (*bells[i], proc.apvts, bellIds[i], valuetext::hasBellSwitch (desk, i),
                                      bellHelp[i]);
        }
        // The gain dial ends where the desk's band stops; the host keeps its
        // whole range, so songs and automation keep their values.
        if (band.present)
            gains[i]->setTravel (-band.maxGainDb, band.maxGainDb);
        // Switches with a few positions step a whole position per key or wheel notch.
        gains[i]->slider.stepped = band.gainSteps.count > 0;
        freqs[i]->slider.stepped = band.freq.steps.count > 0;

        for (auto* knob : { gains[i], freqs[i], widths[i] })
            if (knob != nullptr)
                panels::restyleValueText (*knob, t);
    }
}

void EqPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "EQ");

    const auto& t = style.theme;
    const juce::Colour colours[4] = { t.lfColour, t.lmfColour, t.hmfColour, t.hfColour };
    const char* names[4] = { "LOW", "LOW MID", "HIGH MID", "HIGH" };
    const auto ink = ui::plateInk (style.skin), dim = ui::plateInkDim (style.skin);

    for (int i = 0; i < 4; ++i)
    {
        const auto band = bands[i].toFloat();
        const bool present = style.desk.bands[i].present;
        const auto colour = luma (colours[i]) < 0.25f ? t.accent : colours[i];

        g.setColour (colour.withAlpha ((juce::uint8) (present ? 0xe6 : 0x40)));
        g.fillRoundedRectangle ({ band.getX() + 10.0f, band.getY() + 15.5f, band.getWidth() - 20.0f, 3.0f }, 1.5f);

        g.setFont (ui::engraved (9.5f, true, 0.2f));
        panels::engravedText (g, names[i], { band.getX(), band.getY() - 4.0f, band.getWidth(), 16.0f },
                              juce::Justification::centred, present ? ink.withAlpha ((juce::uint8) 0xd9) : dim, ink);

        if (! present)
        {
            g.setFont (ui::engraved (10.0f, true, 0.2f));
            panels::engravedLines (g, "NOT ON\nTHIS DESK", { band.getX(), band.getY() + 60.0f, band.getWidth(), 60.0f },
                                   dim, dim);
        }
        else if (bells[i] != nullptr && ! valuetext::hasBellSwitch (style.desk, i))
        {
            // Under the key, in the words the host shows for it.
            const auto key = bells[i]->getBounds().toFloat();
            g.setFont (ui::engraved (9.5f, true, 0.2f));
            panels::engravedText (g, juce::String (valuetext::notOnThisDesk).toUpperCase(),
                                  { band.getX(), key.getBottom() + 5.0f, band.getWidth(), 14.0f },
                                  juce::Justification::centred, dim);
        }
    }
}
