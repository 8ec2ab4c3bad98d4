#include "ConsoleEditor.h"

#include "Art.h"
#include "SurfacePainters.h"
#include "TamselArt.h"

namespace
{
constexpr float W = (float) ConsoleEditor::editorWidth;
constexpr float H = (float) ConsoleEditor::editorHeight;

juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((juce::uint8) a);
}
} // namespace

void ConsoleEditor::paintPlate (juce::Graphics& g)
{
    const int copies = desk.copiesShown();
    faceplate.paint (g, editorWidth, editorHeight, faceplateDesk != themedDesk || faceplateCopies != copies,
                     [this] (juce::Graphics& fg) { paintFaceplate (fg); });
    faceplateDesk = themedDesk;
    faceplateCopies = copies;
    const auto style = plateStyle();
    for (auto* panel : allPanels())
        panel->paintLive (g, style);
}

void ConsoleEditor::paintFaceplate (juce::Graphics& g)
{
    const auto& skin = look.skin;
    const bool light = skin.light;

    const auto plateImage = skin.plate.isValid()
                                ? skin.plate
                                : art::picture (TamselArt::rack_plate_png, TamselArt::rack_plate_pngSize);
    art::tile (g, plateImage, { 0.0f, 0.0f, W, H }, { -137.0f, -61.0f });
    if (const auto shade = deskTheme (themedDesk).plateShade; shade > 0)
    {
        g.setColour (alpha (juce::Colours::black, shade));
        g.fillAll();
    }

    g.setGradientFill (juce::ColourGradient (alpha (juce::Colours::white, light ? 0x1a : 0x0d), 0.0f, 0.0f,
                                             alpha (juce::Colours::black, light ? 0x29 : 0x4c), 0.3f * W, H, false));
    g.fillAll();

    g.setColour (alpha (juce::Colours::white, light ? 0xb2 : 0x2e));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, 1.5f));
    g.setColour (alpha (juce::Colours::black, 0x8c));
    g.fillRect (juce::Rectangle<float> (0.0f, H - 2.0f, W, 2.0f));
    g.setColour (alpha (juce::Colours::black, 0x59));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, H));
    g.fillRect (juce::Rectangle<float> (W - 1.0f, 0.0f, 1.0f, H));

    paintRackEars (g);
    const auto style = plateStyle();
    for (auto* panel : allPanels())
        panel->paint (g, style);
}

void ConsoleEditor::paintRackEars (juce::Graphics& g)
{
    const auto& skin = look.skin;
    for (float x : { 18.0f, W - 18.0f })
    {
        ui::rackSlot (g, skin, { x, 30.0f });
        ui::rackSlot (g, skin, { x, H - 30.0f });

        if (skin.handleStyle <= 0)
        {
            if (H > 640.0f)
                ui::rackSlot (g, skin, { x, H / 2.0f });
            continue;
        }

        const bool chrome = skin.handleStyle == 1;
        g.setColour (alpha (juce::Colours::black, 0x73));
        g.fillRoundedRectangle ({ x - 4.5f, 71.0f, 15.0f, H - 132.0f }, 6.0f);
        g.setColour (alpha (juce::Colours::black, 0x33));
        g.fillRoundedRectangle ({ x - 4.0f, 73.0f, 18.0f, H - 128.0f }, 8.0f);

        for (float y : { 62.0f, H - 78.0f })
        {
            const juce::Rectangle<float> block (x - 10.0f, y, 20.0f, 16.0f);
            g.setColour (alpha (juce::Colours::black, 0x80));
            g.fillRoundedRectangle (block.translated (1.5f, 2.5f), 4.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (chrome ? 0xffd9dce0 : 0xff3a3b3e), block.getTopLeft(),
                                                     juce::Colour (chrome ? 0xff6d7177 : 0xff0d0d0e), block.getBottomRight(),
                                                     false));
            g.fillRoundedRectangle (block, 4.0f);
            g.setColour (alpha (juce::Colours::white, chrome ? 0x80 : 0x1f));
            g.drawRoundedRectangle (block.reduced (0.5f), 4.0f, 0.8f);
        }

        const juce::Rectangle<float> bar (x - 6.0f, 66.0f, 12.0f, H - 132.0f);
        juce::ColourGradient metal (juce::Colour (chrome ? 0xff5d6168 : 0xff060607), x - 6.0f, 0.0f,
                                    juce::Colour (chrome ? 0xff2c2f33 : 0xff050505), x + 6.0f, 0.0f, false);
        if (chrome)
        {
            metal.addColour (0.18, juce::Colour (0xffe9ecef));
            metal.addColour (0.32, juce::Colour (0xffffffff));
            metal.addColour (0.5, juce::Colour (0xff9aa0a7));
            metal.addColour (0.72, juce::Colour (0xffd2d6db));
            metal.addColour (0.88, juce::Colour (0xff6c7178));
        }
        else
        {
            metal.addColour (0.25, juce::Colour (0xff2e2f32));
            metal.addColour (0.38, juce::Colour (0xff4a4c50));
            metal.addColour (0.62, juce::Colour (0xff141416));
        }
        g.setGradientFill (metal);
        g.fillRoundedRectangle (bar, 6.0f);
        g.setGradientFill (juce::ColourGradient (alpha (juce::Colours::white, chrome ? 0x40 : 0x0f), 0.0f, 66.0f,
                                                 alpha (juce::Colours::black, chrome ? 0x2e : 0x1a), 0.0f, H - 66.0f, false));
        g.fillRoundedRectangle (bar, 6.0f);
    }
}

