#include "HeaderPanel.h"

#include "Fonts.h"
#include "Palette.h"
#include "PlateInk.h"

namespace
{
// Where the badge's words and its lamp sit: "CONSOLE" starts at x1, the lamp is centred on cx.
struct Badge
{
    juce::Font brandFont = ui::engraved (28.0f, true, 0.14f);
    juce::Font wordFont = ui::engraved (17.0f, true, 0.42f);
    float x1 = 66.0f + std::ceil (brandFont.getStringWidthFloat ("TAMSEL")) + 14.0f;
    float cx = x1 + std::ceil (wordFont.getStringWidthFloat ("CONSOLE")) + 22.0f;
};

// Rack ears take this much of the plate at either side.
constexpr int earWidth = 66;
} // namespace

HeaderPanel::HeaderPanel (ConsoleProcessor& processor)
    : proc (processor),
      presetBar (processor.bank,
                 { [&processor] (int index) { processor.choosePreset (index); },
                   [&processor] (const presets::Preset& preset) { processor.chooseUserPreset (preset); },
                   [&processor] (const juce::String& name, bool replace, juce::String& error)
                   { return processor.saveUserPreset (name, error, replace); },
                   [&processor] (const juce::String& from, const juce::String& to) { processor.userPresetRenamed (from, to); } })
{
    presetBar.setTooltip ("Starting points for vocals, bass, guitar, drums and more, and your own. Click for the list, "
                          "where you also save, rename and delete your own presets, or use the arrows.");
    presetBar.startTimer (166);
    presetBar.setTitle ("Preset");

    compareButton.setColour (juce::ToggleButton::tickColourId, ui::colours::compare);
    gainMatchButton.setColour (juce::ToggleButton::tickColourId, ui::colours::master);
    compareButton.setTooltip ("Hear the untouched signal, as loud as the processed one plays, so only the sound differs");
    gainMatchButton.setTooltip ("Keep the output as loud as the input");
    panels::titleAfterParameter (compareButton, proc.apvts, cs::parameterId ("compare"));
    panels::titleAfterParameter (gainMatchButton, proc.apvts, cs::parameterId ("gain_match"));

    for (auto* b : { &undoButton, &redoButton, &copyButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d20));
        b->setColour (juce::TextButton::textColourOffId, ui::colours::text);
        b->setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    }
    undoButton.onClick = [this] { proc.undo(); };
    redoButton.onClick = [this] { proc.redo(); };
    copyButton.onClick = [this] { proc.copyAbToOther(); };
    for (auto* b : { &aButton, &bButton })
    {
        b->setColour (juce::ToggleButton::tickColourId, ui::colours::lamp);
        b->setClickingTogglesState (false);
        b->setTooltip ("Two settings to compare: switch between them here. Each keeps every knob, switch and the desk");
    }
    aButton.onClick = [this] { if (proc.abSlot() != 0) proc.switchAb(); };
    bButton.onClick = [this] { if (proc.abSlot() != 1) proc.switchAb(); };
    aButton.setTitle ("Settings A");
    bButton.setTitle ("Settings B");
    copyButton.setTooltip ("Copy the settings playing into the other slot");
    tick();
}

void HeaderPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    const Badge badge;
    zoomBadge.setBounds (bounds.getX() + 58, bounds.getY() + 8, juce::roundToInt (badge.cx) + 20 - 58, 42);

    // The preset bar and the two switches, right-aligned against the right ear.
    auto row = bounds.withTrimmedRight (earWidth);
    auto place = [this, &row] (juce::Component& c, int width, int height)
    {
        c.setBounds (row.removeFromRight (width)
                         .withSizeKeepingCentre (width, height)
                         .withY (bounds.getY() + 4 + (bounds.getHeight() - height) / 2));
    };
    place (gainMatchButton, 170, 30);
    row.removeFromRight (8);
    place (compareButton, 160, 30);
    row.removeFromRight (16);
    place (presetBar, 300, 38);
    row.removeFromRight (16);
    place (copyButton, 70, 30);
    row.removeFromRight (4);
    place (bButton, 46, 30);
    row.removeFromRight (4);
    place (aButton, 46, 30);
    row.removeFromRight (16);
    place (redoButton, 64, 30);
    row.removeFromRight (4);
    place (undoButton, 64, 30);
}

void HeaderPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    const auto& skin = style.skin;
    const float x = (float) bounds.getX() + (float) earWidth, width = (float) bounds.getWidth() - 2.0f * (float) earWidth;
    const Badge badge;
    ui::plateText (g, skin, "TAMSEL", { x, 10.0f, width, 32.0f }, juce::Justification::bottomLeft, badge.brandFont,
                   ui::plateInk (skin));

    const float x1 = badge.x1;
    ui::plateText (g, skin, "CONSOLE", { x1, 10.0f, (float) bounds.getRight() - (float) earWidth - x1, 30.0f },
                   juce::Justification::bottomLeft, badge.wordFont, skin.accent);

    ui::plateText (g, skin, juce::String ("Six classic desks, one channel strip").toUpperCase(), { x, 46.0f, width, 14.0f },
                   juce::Justification::centredLeft, ui::engraved (9.5f, true, 0.3f), ui::plateInkDim (skin));

    if (skin.powerLed)
    {
        const float cx = badge.cx;
        const auto led = skin.powerLedColour;
        g.setGradientFill (juce::ColourGradient (led.withAlpha ((juce::uint8) 0x8c), cx, 33.0f, led.withAlpha ((juce::uint8) 0x00),
                                                 cx + 16.0f, 33.0f, true));
        g.fillEllipse (cx - 16.0f, 17.0f, 32.0f, 32.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        g.fillEllipse (cx - 6.0f, 27.3f, 13.0f, 13.0f);
        const auto deep = juce::Colour ((juce::uint8) (led.getRed() * 10 / 13), (juce::uint8) (led.getGreen() * 10 / 13),
                                        (juce::uint8) (led.getBlue() * 10 / 13), led.getAlpha());
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd9cc), cx - 2.0f, 30.5f, deep, cx + 5.0f, 38.0f, true));
        g.fillEllipse (cx - 5.0f, 28.0f, 10.0f, 10.0f);
    }
}

void HeaderPanel::tick()
{
    const auto undoName = proc.undoName(), redoName = proc.redoName();
    undoButton.setEnabled (undoName.isNotEmpty());
    redoButton.setEnabled (redoName.isNotEmpty());
    undoButton.setTooltip (undoName.isNotEmpty() ? "Undo: " + undoName + " (Ctrl+Z)" : "Nothing to undo");
    redoButton.setTooltip (redoName.isNotEmpty() ? "Redo: " + redoName + " (Ctrl+Shift+Z)" : "Nothing to redo");
    const int slot = proc.abSlot();
    aButton.setToggleState (slot == 0, juce::dontSendNotification);
    bButton.setToggleState (slot == 1, juce::dontSendNotification);
    copyButton.setButtonText (slot == 0 ? "A > B" : "B > A");

    compareButton.setButtonText (compareButton.getToggleState() ? "HEARING DRY" : "COMPARE");
    gainMatchButton.setButtonText (gainMatchButton.getToggleState() ? matchCaption (proc.meters().matchDb) : "GAIN MATCH");
}

juce::String HeaderPanel::matchCaption (float matchDb)
{
    return "MATCH " + juce::String (matchDb >= 0.0f ? "+" : "") + juce::String (matchDb, 1) + " dB";
}
