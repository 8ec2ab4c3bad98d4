#include "ConsoleEditor.h"

#include "Art.h"
#include "DeskTable.h"
#include "DeskTheme.h"
#include "Fonts.h"
#include "PlateInk.h"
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

// Engraved label: a one-pixel relief below (dark under light ink, light under dark ink), then the text.
void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink, juce::Colour reliefOf)
{
    g.setColour (luma (reliefOf) > 0.5f ? alpha (juce::Colours::black, 0x73) : alpha (juce::Colours::white, 0x73));
    g.drawText (text, area.translated (0.0f, 1.0f), just, false);
    g.setColour (ink);
    g.drawText (text, area, just, false);
}

void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink)
{
    engravedText (g, text, area, just, ink, ink);
}

// The same, for text with line breaks.
void engravedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour ink,
                    juce::Colour reliefOf)
{
    const int lines = juce::StringArray::fromLines (text).size();
    g.setColour (luma (reliefOf) > 0.5f ? alpha (juce::Colours::black, 0x73) : alpha (juce::Colours::white, 0x73));
    g.drawFittedText (text, area.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::centred, lines, 1.0f);
    g.setColour (ink);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, lines, 1.0f);
}
} // namespace

void ConsoleEditor::paintPlate (juce::Graphics& g)
{
    faceplate.paint (g, editorWidth, editorHeight, faceplateDesk != themedDesk || faceplateCopies != shownCopies,
                     [this] (juce::Graphics& fg) { paintFaceplate (fg); });
    faceplateDesk = themedDesk;
    faceplateCopies = shownCopies;
    paintGateStatus (g);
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
    paintHeader (g);
    paintDeskStrip (g);

    paintPanel (g, metersPanel, "Meters", {});
    paintPanel (g, preampPanel, "Preamp", {});
    paintPanel (g, eqPanel, "EQ", {});
    paintPanel (g, dynamicsPanel, "Dynamics", {});
    paintPanel (g, channelPanel, "Channel", {});
    paintPanel (g, masterPanel, "Master", {});

    paintEqHeaders (g);
    paintStatus (g);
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
} // namespace

juce::Rectangle<int> ConsoleEditor::badgeBounds()
{
    const Badge badge;
    return { 58, 8, juce::roundToInt (badge.cx) + 20 - 58, 42 };
}

void ConsoleEditor::paintHeader (juce::Graphics& g)
{
    const auto& skin = look.skin;
    const Badge badge;
    const auto& brandFont = badge.brandFont;
    ui::plateText (g, skin, "TAMSEL", { 66.0f, 10.0f, W - 132.0f, 32.0f }, juce::Justification::bottomLeft, brandFont,
                   ui::plateInk (look.skin));

    const auto& wordFont = badge.wordFont;
    const float x1 = badge.x1;
    ui::plateText (g, skin, "CONSOLE", { x1, 10.0f, W - 66.0f - x1, 30.0f }, juce::Justification::bottomLeft, wordFont,
                   skin.accent);

    ui::plateText (g, skin, juce::String ("Six classic desks, one channel strip").toUpperCase(), { 66.0f, 46.0f, W - 132.0f, 14.0f },
                   juce::Justification::centredLeft, ui::engraved (9.5f, true, 0.3f), ui::plateInkDim (look.skin));

    if (skin.powerLed)
    {
        const float cx = badge.cx;
        const auto led = skin.powerLedColour;
        g.setGradientFill (juce::ColourGradient (alpha (led, 0x8c), cx, 33.0f, alpha (led, 0x00), cx + 16.0f, 33.0f, true));
        g.fillEllipse (cx - 16.0f, 17.0f, 32.0f, 32.0f);
        g.setColour (alpha (juce::Colours::black, 0x99));
        g.fillEllipse (cx - 6.0f, 27.3f, 13.0f, 13.0f);
        const auto deep = juce::Colour ((juce::uint8) (led.getRed() * 10 / 13), (juce::uint8) (led.getGreen() * 10 / 13),
                                        (juce::uint8) (led.getBlue() * 10 / 13), led.getAlpha());
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd9cc), cx - 2.0f, 30.5f, deep, cx + 5.0f, 38.0f, true));
        g.fillEllipse (cx - 5.0f, 28.0f, 10.0f, 10.0f);
    }
}

void ConsoleEditor::paintDeskStrip (juce::Graphics& g)
{
    const auto& t = deskTheme (themedDesk);
    const auto& d = cs::desk (juce::jlimit (0, 5, themedDesk));
    const auto strip = deskStrip.toFloat();

    g.setFont (ui::uiFont (12.5f, false));
    engravedText (g, d.blurb, { strip.getX(), strip.getY() + 46.0f, strip.getWidth() - 520.0f, strip.getHeight() - 46.0f },
                  juce::Justification::centredLeft, alpha (t.ink, 0xe6), t.ink);

    // The Standalone is no song, and its one copy says nothing.
    if (proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;
    const auto copies = copiesText (proc.network->instances.load());
    g.setFont (ui::engraved (9.5f, true, 0.18f));
    engravedText (g, copies, { strip.getRight() - 515.0f, strip.getY() + 46.0f, 150.0f, 26.0f },
                  juce::Justification::centredRight, alpha (t.ink, 0xe6), t.ink);
}

void ConsoleEditor::paintEqHeaders (juce::Graphics& g)
{
    const auto& t = deskTheme (themedDesk);
    const auto& d = cs::desk (juce::jlimit (0, 5, themedDesk));
    const juce::Colour colours[4] = { t.lfColour, t.lmfColour, t.hmfColour, t.hfColour };
    const char* names[4] = { "LOW", "LOW MID", "HIGH MID", "HIGH" };

    for (int i = 0; i < 4; ++i)
    {
        const auto band = eqBands[i].toFloat();
        const bool present = d.bands[i].present;
        const auto colour = luma (colours[i]) < 0.25f ? t.accent : colours[i];

        g.setColour (alpha (colour, present ? 0xe6 : 0x40));
        g.fillRoundedRectangle ({ band.getX() + 10.0f, band.getY() + 15.5f, band.getWidth() - 20.0f, 3.0f }, 1.5f);

        g.setFont (ui::engraved (9.5f, true, 0.2f));
        engravedText (g, names[i], { band.getX(), band.getY() - 4.0f, band.getWidth(), 16.0f },
                      juce::Justification::centred, present ? alpha (ui::plateInk (look.skin), 0xd9) : ui::plateInkDim (look.skin), ui::plateInk (look.skin));

        if (! present)
        {
            g.setFont (ui::engraved (10.0f, true, 0.2f));
            engravedLines (g, "NOT ON\nTHIS DESK", { band.getX(), band.getY() + 60.0f, band.getWidth(), 60.0f },
                           ui::plateInkDim (look.skin), ui::plateInkDim (look.skin));
        }
    }
}

void ConsoleEditor::paintStatus (juce::Graphics& g)
{
    const auto& d = cs::desk (juce::jlimit (0, 5, themedDesk));
    const auto dyn = dynamicsPanel.toFloat();

    g.setFont (ui::engraved (9.5f, true, 0.2f));
    engravedText (g, "COMPRESSOR", { dyn.getX() + 18.0f, dyn.getY() + 44.0f, dyn.getWidth() - 36.0f, 14.0f },
                  juce::Justification::centredLeft, ui::plateInkDim (look.skin));
    engravedText (g, "GATE", { dyn.getX() + 18.0f, dyn.getY() + 204.0f, dyn.getWidth() - 36.0f, 14.0f },
                  juce::Justification::centredLeft, ui::plateInkDim (look.skin));

    // On two lines: side by side, the two would run into each other.
    g.setFont (ui::engraved (10.0f, true, 0.15f));
    if (! d.hpf.present)
        engravedLines (g, "NO\nHIGH-PASS", hpfKnob.getBounds().toFloat(), ui::plateInkDim (look.skin),
                       ui::plateInkDim (look.skin));
    if (! d.lpf.present)
        engravedLines (g, "NO\nLOW-PASS", lpfKnob.getBounds().toFloat(), ui::plateInkDim (look.skin),
                       ui::plateInkDim (look.skin));

    const auto meters = metersPanel.toFloat();
    g.setFont (ui::engraved (9.0f, true, 0.2f));
    engravedText (g, "PREAMP COLOR", { meters.getX() + 14.0f, meters.getY() + 46.0f, meters.getWidth() - 28.0f, 12.0f },
                  juce::Justification::centredLeft, ui::plateInkDim (look.skin));
}

int ConsoleEditor::steadyGateDb (float gateDb, int shown)
{
    // Closed above 1 dB; once closed, open again only below 0.5 dB, so a gate
    // hovering at the edge does not flip between the two words either.
    if (! (gateDb > (shown == 0 ? 1.0f : 0.5f)))
        return 0;
    // A gate hovering between two values must not flicker: the number moves
    // only once the attenuation is 0.75 dB away from it.
    if (shown == 0 || std::abs (gateDb - (float) shown) >= 0.75f)
        return juce::jmax (1, juce::roundToInt (gateDb));
    return shown;
}

juce::String ConsoleEditor::gateStatusText (int shownDb)
{
    return shownDb > 0 ? "GATE CLOSED -" + juce::String (shownDb) + " dB" : juce::String ("GATE OPEN");
}

juce::Rectangle<float> ConsoleEditor::gateStatusArea() const
{
    const auto meters = metersPanel.toFloat();
    const float y = meters.getY() + 46.0f + juce::jmax (meters.getHeight() - 24.0f, 34.0f) - 48.0f;
    return { meters.getX() + 14.0f, y, meters.getWidth() - 28.0f, 14.0f };
}

// Live, so drawn over the cached faceplate rather than into it.
void ConsoleEditor::paintGateStatus (juce::Graphics& g)
{
    const auto text = gateStatusText (shownGateDb);
    g.setFont (ui::engraved (9.0f, true, 0.2f));
    engravedText (g, text, gateStatusArea(), juce::Justification::centredRight,
                  text.startsWith ("GATE CLOSED") ? deskTheme (themedDesk).accentInk() : ui::plateInkDim (look.skin));
}

void ConsoleEditor::paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                                const juce::String&)
{
    const auto& t = deskTheme (themedDesk);
    const bool light = look.skin.light;
    const auto r = bounds.toFloat();

    g.setColour (alpha (juce::Colours::white, light ? 0x8c : 0x1a));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 1.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 6.0f, 1.0f);
    g.setColour (alpha (juce::Colours::black, light ? 0x4c : 0x8c));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 6.0f, 1.0f);
    // A light plate's panels stay light enough for dark lettering.
    g.setColour (alpha (t.panelTint, light ? 0x12 : 0x29));
    g.fillRoundedRectangle (r.reduced (3.0f), 6.0f);

    g.setFont (ui::engraved (15.0f, true, 0.28f));
    engravedText (g, title.toUpperCase(), { r.getX() + 18.0f, r.getY() + 10.0f, r.getWidth() - 36.0f, 24.0f },
                  juce::Justification::centredLeft, ui::plateInk (look.skin));

    g.setColour (alpha (t.accent, 0xcc));
    g.fillRect (juce::Rectangle<float> (r.getX() + 16.0f, r.getY() + 36.0f, 40.0f, 1.5f));
}
