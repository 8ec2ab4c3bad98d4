#include "ConsoleEditor.h"

#include "TamselArt.h"

void ConsoleEditor::applyTheme()
{
    const int d = proc.currentDesk.load();
    themedDesk = d;
    const auto& t = deskTheme (d);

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

    const auto style = plateStyle();
    for (auto* panel : allPanels())
        panel->restyle (style);
    plate.repaint();
}

PlateStyle ConsoleEditor::plateStyle() const
{
    return { deskTheme (themedDesk), cs::desk (themedDesk), look.skin };
}
