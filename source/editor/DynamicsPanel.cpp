#include "DynamicsPanel.h"

#include "Fonts.h"
#include "PlateInk.h"

DynamicsPanel::DynamicsPanel (ConsoleProcessor& processor) : proc (processor)
{
    compThreshKnob.slider.setTooltip ("Compressor threshold");
    compRatioKnob.slider.setTooltip ("How hard it compresses. Some desks have fixed steps.");
    compReleaseKnob.slider.setTooltip ("How quickly it lets go. AUTO (where offered) follows the music.");
    compMakeupKnob.slider.setTooltip ("Adds level back after compression");
    gateThreshKnob.slider.setTooltip ("Gate opens above this level");
    gateRangeKnob.slider.setTooltip ("How far the gate turns things down when closed");
    gateReleaseKnob.slider.setTooltip ("How quickly the gate closes once the level has fallen below the threshold");
    gateHoldKnob.slider.setTooltip ("How long the gate stays fully open after the level falls below the threshold");
    fastButton.setTooltip ("Fast attack: catches peaks and transients");
    compInButton.setHelpText ("Compressor in or out");
    gateInButton.setHelpText ("Gate in or out");
    compKeyButton.setTooltip ("The compressor listens to the key input (the host's side-chain) instead of this channel");
    gateKeyButton.setTooltip ("The gate opens on the key input (the host's side-chain) instead of this channel");
    listenButton.setTooltip ("Plays what the detector hears, through the desk's detector filter, to tune the key: the "
                             "compressor's (on a feedback desk, its input ahead of the gain), or the gate's when only the "
                             "gate is in");
    for (auto [button, id] : { std::pair<juce::Button*, const char*> { &compInButton, cs::parameterId ("comp_on") },
                               { &fastButton, cs::parameterId ("comp_fast") },
                               { &gateInButton, cs::parameterId ("gate_on") },
                               { &compKeyButton, cs::parameterId ("comp_key") },
                               { &gateKeyButton, cs::parameterId ("gate_key") },
                               { &listenButton, cs::parameterId ("key_listen") } })
        panels::titleAfterParameter (*button, proc.apvts, id);
}

void DynamicsPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    const int x = bounds.getX() + 12, quarter = 84;
    int y = bounds.getY() + 60;
    ui::Knob* comp[] = { &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob };
    for (int i = 0; i < 4; ++i)
        comp[i]->setBounds (x + i * quarter, y, quarter, 92);
    y += 92 + 3;
    compInButton.setBounds (x + 16, y, 336 / 2 - 32, 28);
    fastButton.setBounds (x + 168 + 16, y, 336 / 2 - 32, 28);
    // The gate's knobs stand under the compressor's, its switch under them as COMP IN is.
    int gateY = bounds.getY() + 222;
    ui::Knob* gate[] = { &gateThreshKnob, &gateRangeKnob, &gateReleaseKnob, &gateHoldKnob };
    for (int i = 0; i < 4; ++i)
        gate[i]->setBounds (x + i * quarter, gateY, quarter, 92);
    gateY += 92 + 3;
    gateInButton.setBounds (x + 16, gateY, 336 / 2 - 32, 28);
    const int keyY = bounds.getY() + keyRowY, third = 336 / 3;
    juce::Button* key[] = { &compKeyButton, &gateKeyButton, &listenButton };
    for (int i = 0; i < 3; ++i)
        key[i]->setBounds (x + i * third + 4, keyY, third - 8, 28);
}

void DynamicsPanel::restyle (const PlateStyle& style)
{
    const auto& t = style.theme;
    const auto& desk = style.desk;
    panels::setDialColour ({ &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob, &gateThreshKnob,
                             &gateRangeKnob, &gateReleaseKnob, &gateHoldKnob },
                           t.dynamicsColour);
    panels::setLampColour ({ &compInButton, &fastButton, &gateInButton, &compKeyButton, &gateKeyButton, &listenButton },
                           t.accent);

    // Switches with a few positions step a whole position per key or wheel notch.
    compRatioKnob.slider.stepped = desk.comp.ratio.steps.count > 0;
    compReleaseKnob.slider.stepped = desk.comp.releaseS.steps.count > 0;

    for (auto* knob : { &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob, &gateThreshKnob,
                        &gateRangeKnob, &gateReleaseKnob, &gateHoldKnob })
        panels::restyleValueText (*knob, t);
}

void DynamicsPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "Dynamics");

    const auto dyn = bounds.toFloat();
    const auto dim = ui::plateInkDim (style.skin);
    g.setFont (ui::engraved (9.5f, true, 0.2f));
    panels::engravedText (g, "COMPRESSOR", { dyn.getX() + 18.0f, dyn.getY() + 44.0f, dyn.getWidth() - 36.0f, 14.0f },
                          juce::Justification::centredLeft, dim);
    panels::engravedText (g, "GATE", { dyn.getX() + 18.0f, dyn.getY() + 204.0f, dyn.getWidth() - 36.0f, 14.0f },
                          juce::Justification::centredLeft, dim);
    const float keyLabelY = dyn.getY() + (float) keyRowY - 18.0f;
    panels::engravedText (g, "KEY INPUT", { dyn.getX() + 18.0f, keyLabelY, dyn.getWidth() - 36.0f, 14.0f },
                          juce::Justification::centredLeft, dim);
}
