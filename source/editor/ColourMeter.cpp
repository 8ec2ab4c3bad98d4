/*
 * Draws a level as a row of twenty segments above four captions. For each segment, paint takes the
 * full colour from segmentColour and dims it unless segmentLit says the level reaches it.
 */
#include "ColourMeter.h"

#include "Fonts.h"
#include "PlateInk.h"
#include "TandemLook.h"

juce::Colour ColourMeter::segmentColour (int index) noexcept
{
    // Runs from 0 to 0.95. Amber is complete from segment 13, red starts at segment 11 and reaches
    // 0.9 at segment 19.
    const float f = (float) index / 20.0f;
    return juce::Colour (0xff7fdca6)
        .interpolatedWith (juce::Colour (0xffffb84d), juce::jmin (1.0f, 1.6f * f))
        .interpolatedWith (juce::Colour (0xffff5b4b), juce::jmax (0.0f, 2.0f * f - 1.0f));
}

bool ColourMeter::segmentLit (int index, float valueDb) noexcept
{
    // Maps -72 dB to 0 and -16 dB to 1. At -44 dB the result is 0.5, which lights segments 0 to 9;
    // the strict comparison leaves segment 10 dark, and all of them at -72 dB or below.
    const float lit = juce::jlimit (0.0f, 1.0f, (valueDb + 72.0f) / 56.0f);
    return lit > (float) index / 20.0f;
}

void ColourMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The bottom 14 units are left for the captions.
    const float hb = h - 14.0f;

    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, hb }, 3.0f);

    for (int i = 0; i < 20; ++i)
    {
        const float f = (float) i / 20.0f;
        const auto full = segmentColour (i);
        g.setColour (segmentLit (i, value)
                         ? full
                         : juce::Colour ((juce::uint8) (full.getRed() * 0.2777778f), (juce::uint8) (full.getGreen() * 0.2777778f),
                                         (juce::uint8) (full.getBlue() * 0.2777778f), (juce::uint8) 0x8c));
        g.fillRoundedRectangle ({ 3.0f + f * (w - 6.0f), 3.0f, (w - 6.0f) / 20.0f - 2.0f, hb - 6.0f }, 1.0f);
    }

    g.setFont (ui::uiFont (9.0f, true));
    // The captions sit on the plate, so they take its ink: legible on light and dark plates alike.
    g.setColour (ui::plateInkDim (ui::skinOf (*this)));
    const char* captions[] = { "CLEAN", "WARM", "DRIVEN", "HOT" };
    for (int q = 0; q < 4; ++q)
        g.drawText (captions[q], juce::Rectangle<float> ((float) q * w / 4.0f, hb, w / 4.0f, 14.0f),
                    juce::Justification::centred, true);
}
