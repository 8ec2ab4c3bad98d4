#include "MetersPanel.h"

#include "Fonts.h"
#include "PlateInk.h"

MetersPanel::MetersPanel (ConsoleProcessor& processor, juce::Component& plateToRepaint)
    : proc (processor), plate (plateToRepaint), gateOn (processor.apvts.getRawParameterValue (cs::parameterId ("gate_on")))
{
    shownGateIn = gateOn->load() > 0.5f;
}

void MetersPanel::layOut (juce::Rectangle<int> area)
{
    bounds = area;
    auto inner = bounds.reduced (14, 0);
    inner.removeFromTop (60);
    colourMeter.setBounds (inner.removeFromTop (36));
    inner.removeFromTop (8);
    inner.removeFromBottom (28);
    grMeter.setBounds (inner);
}

void MetersPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    panels::paintFrame (g, style, bounds, "Meters");
    const auto meters = bounds.toFloat();
    g.setFont (ui::engraved (9.0f, true, 0.2f));
    panels::engravedText (g, "PREAMP COLOR",
                          { meters.getX() + 14.0f, meters.getY() + 46.0f, meters.getWidth() - 28.0f, 12.0f },
                          juce::Justification::centredLeft, ui::plateInkDim (style.skin));
}

// Live, so drawn over the cached faceplate rather than into it.
void MetersPanel::paintLive (juce::Graphics& g, const PlateStyle& style)
{
    g.setFont (ui::engraved (9.0f, true, 0.2f));
    panels::engravedText (g, gateStatusText (shownGateIn, shownGateDb), gateStatusArea(), juce::Justification::centredRight,
                          shownGateIn && shownGateDb > 0 ? style.theme.accentInk() : ui::plateInkDim (style.skin));
}

void MetersPanel::tick()
{
    const auto published = proc.meters();
    const float colour = published.colourDb;
    if (std::abs (colour - colourMeter.value) > 0.05f)
    {
        colourMeter.value = colour;
        colourMeter.repaint();
    }

    // Fast rise, slower fall, as a needle has weight. Meters at rest are not
    // repainted: a still frame costs only this tick.
    const float gr = juce::jlimit (0.0f, 30.0f, published.grDb);
    const float needle = grMeter.gr + (gr - grMeter.gr) * (gr > grMeter.gr ? 0.45f : 0.16f);
    if (std::abs (needle - grMeter.gr) > 0.005f)
        grMeter.showReduction (needle);

    const bool gateIn = gateOn->load() > 0.5f;
    if (const int gate = steadyGateDb (published.gateDb, shownGateDb); gate != shownGateDb || gateIn != shownGateIn)
    {
        shownGateDb = gate;
        shownGateIn = gateIn;
        plate.repaint (gateStatusArea().getSmallestIntegerContainer().expanded (2));
    }
}

int MetersPanel::steadyGateDb (float gateDb, int shown)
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

juce::String MetersPanel::gateStatusText (bool gateIn, int shownDb)
{
    if (! gateIn)
        return "GATE OUT";
    return shownDb > 0 ? "GATE CLOSED -" + juce::String (shownDb) + " dB" : juce::String ("GATE OPEN");
}

juce::Rectangle<float> MetersPanel::gateStatusArea() const
{
    const auto meters = bounds.toFloat();
    const float y = meters.getY() + 46.0f + juce::jmax (meters.getHeight() - 24.0f, 34.0f) - 48.0f;
    return { meters.getX() + 14.0f, y, meters.getWidth() - 28.0f, 14.0f };
}
