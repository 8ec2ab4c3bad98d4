#include "ConsoleEditor.h"

#include "DeskTable.h"
#include "DeskTheme.h"
#include "TamselArt.h"

namespace
{
// The looks draw a disabled control themselves, every caption and value
// still readable: a knob's dial fades, a switch loses its lamp.
void setDimmed (juce::Component& c, bool dimmed)
{
    c.setEnabled (! dimmed);
}
} // namespace

void ConsoleEditor::applyTheme()
{
    const int d = proc.currentDesk.load();
    themedDesk = d;
    const auto& t = deskTheme (d);
    const int k = juce::jlimit (0, 5, d);

    const auto name = "console_plate_" + juce::String (d) + "_png";
    int size = 0;
    const char* data = TamselArt::getNamedResource (name.toRawUTF8(), size);

    auto& skin = look.skin;
    skin.themed = true;
    skin.light = t.isLight();
    skin.ink = t.ink;
    skin.inkDim = t.dimmedInk();
    skin.accent = t.deepAccent();
    skin.led = kLedGreen;
    skin.knobInk = juce::Colour (0xfff2ebdc);
    skin.plate = data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    skin.handleStyle = 1;
    skin.powerLed = true;
    skin.powerLedColour = juce::Colour (0xffff3b2a);

    look.ink = t.ink;
    look.plateIndex = t.plateIndex;

    for (auto* knob : { &driveKnob, &lfGainKnob, &lmfGainKnob, &hmfGainKnob, &hfGainKnob })
        knob->slider.getProperties().set ("capKnob", true);

    auto colour = [] (ui::Knob& knob, juce::Colour c) { knob.slider.setColour (juce::Slider::rotarySliderFillColourId, c); };
    colour (driveKnob, t.driveColour);
    colour (hpfKnob, t.filterColour);
    colour (lpfKnob, t.filterColour);
    colour (lfGainKnob, t.lfColour);
    colour (lfFreqKnob, t.lfColour);
    for (auto* knob : { &lmfGainKnob, &lmfFreqKnob, &lmfWidthKnob })
        colour (*knob, t.lmfColour);
    for (auto* knob : { &hmfGainKnob, &hmfFreqKnob, &hmfWidthKnob })
        colour (*knob, t.hmfColour);
    colour (hfGainKnob, t.hfColour);
    colour (hfFreqKnob, t.hfColour);
    for (auto* knob : { &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob, &gateThreshKnob, &gateRangeKnob })
        colour (*knob, t.dynamicsColour);
    for (auto* knob : { &driftKnob, &crosstalkKnob, &mixKnob, &outputKnob })
        colour (*knob, t.masterColour);

    for (auto* button : { &lfBellButton, &hfBellButton, &eqInButton, &dynFirstButton, &compInButton, &fastButton,
                          &gateInButton, &hissButton, &polarityButton })
        button->setColour (juce::ToggleButton::tickColourId, t.accent);

    // Controls the desk lacks are hidden, or dimmed where the slot stays meaningful.
    const auto& desk = cs::desk (k);
    setDimmed (hpfKnob, ! desk.hpf.present);
    hpfKnob.setVisible (desk.hpf.present);
    setDimmed (lpfKnob, ! desk.lpf.present);
    lpfKnob.setVisible (desk.lpf.present);

    const auto& lmf = desk.bands[1];
    for (auto* knob : { &lmfGainKnob, &lmfFreqKnob, &lmfWidthKnob })
        knob->setVisible (lmf.present);
    setDimmed (lmfWidthKnob, ! (lmf.present && lmf.qKnob && ! lmf.proportionalQ));

    const auto& hmf = desk.bands[2];
    for (auto* knob : { &hmfGainKnob, &hmfFreqKnob, &hmfWidthKnob })
        knob->setVisible (hmf.present);
    setDimmed (hmfWidthKnob, ! (hmf.present && hmf.qKnob && ! hmf.proportionalQ));

    setDimmed (lfBellButton, ! desk.bands[0].bellSwitch);
    setDimmed (hfBellButton, ! desk.bands[3].bellSwitch);

    // Switches with a few positions step a whole position per key or wheel notch.
    hpfKnob.slider.stepped = desk.hpf.freq.steps.count > 0;
    lpfKnob.slider.stepped = desk.lpf.freq.steps.count > 0;
    ui::Knob* gains[] = { &lfGainKnob, &lmfGainKnob, &hmfGainKnob, &hfGainKnob };
    ui::Knob* freqs[] = { &lfFreqKnob, &lmfFreqKnob, &hmfFreqKnob, &hfFreqKnob };
    for (int i = 0; i < 4; ++i)
    {
        gains[i]->slider.stepped = desk.bands[i].gainSteps.count > 0;
        freqs[i]->slider.stepped = desk.bands[i].freq.steps.count > 0;
    }
    compRatioKnob.slider.stepped = desk.comp.ratio.steps.count > 0;
    compReleaseKnob.slider.stepped = desk.comp.releaseS.steps.count > 0;

    // Value texts depend on the desk: have them rewritten, in the desk's ink.
    for (auto* knob : { &driveKnob, &hpfKnob, &lpfKnob, &lfGainKnob, &lfFreqKnob, &lmfGainKnob, &lmfFreqKnob,
                        &lmfWidthKnob, &hmfGainKnob, &hmfFreqKnob, &hmfWidthKnob, &hfGainKnob, &hfFreqKnob,
                        &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob, &gateThreshKnob,
                        &gateRangeKnob })
    {
        knob->slider.updateText();
        for (auto* child : knob->slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId,
                                  t.ink.withAlpha ((juce::uint8) (t.isLight() ? 0xff : 0xd9))); // as the look sets it
    }

    plate.repaint();
    curve.restyle(); // its colours are the desk's even when no parameter moved
}
