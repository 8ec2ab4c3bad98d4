#include "CurveView.h"

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "DeskTheme.h"
#include "EqDesign.h"
#include "OversamplerDesign.h"
#include "Fonts.h"
#include "Palette.h"
#include "SurfacePainters.h"
#include "TandemLook.h"
#include "Tolerances.h"

namespace
{
constexpr double designRate = 48000.0; // the same picture at every host rate

juce::Colour lightened (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((255 - v) * 0.8333333f)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace

CurveView::CurveView (ConsoleProcessor& processor) : proc (processor) {}

CurveView::~CurveView() = default;

juce::String CurveView::statusText (bool eqOn, float drift, uint32_t seed)
{
    juce::String s = eqOn ? "" : "EQ OUT";
    if (drift > 0.01f)
    {
        if (s.isNotEmpty())
            s << "    ";
        // Numbered as on the NEW CHANNEL button.
        s << "DASHED: CH " << juce::String ((int) (seed % 48u) + 1).paddedLeft ('0', 2) << " AS IT REALLY MEASURES";
    }
    return s;
}

cs::ChannelResponse CurveView::measuredResponse (const cs::Params& p)
{
    static const cs::HalfBandOversampler filters = []
    {
        cs::HalfBandOversampler o;
        cs::designOversampler (o);
        return o;
    }();
    const auto tol = cs::Tolerances::make (p.seed, p.drift);
    cs::ChannelResponse response;
    response.build (p, designRate, &tol, 1, &filters);
    return response;
}

void CurveView::refresh()
{
    if (! picture.isDrawn() || ! (proc.currentParams() == shown))
        repaint();
}

void CurveView::restyle()
{
    stale = true;
    repaint();
}

void CurveView::paint (juce::Graphics& g)
{
    const cs::Params p = proc.currentParams();
    picture.paint (g, getWidth(), getHeight(), stale || ! (p == shown), [&] (juce::Graphics& pg) { render (pg, p); });
    shown = p;
    stale = false;
}

void CurveView::render (juce::Graphics& g, const cs::Params& p)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> window (3.0f, 3.0f, w - 6.0f, h - 6.0f);
    const float x0 = 17.0f, y0 = 13.0f, width = w - 34.0f, h0 = h - 26.0f;
    const float headerHeight = juce::jmin (h0, 16.0f);
    float rest = h0 - headerHeight;
    const float gap = juce::jmin (rest, 4.0f);
    rest -= gap;
    const float footer = juce::jmin (rest, 14.0f);
    const float top = y0 + headerHeight + gap;
    const float plotHeight = rest - footer;
    const float bottom = top + plotHeight;
    const juce::Rectangle<float> header (x0, y0, width, headerHeight);
    // The level scale stands in a column of its own left of the plot, each
    // number level with its line.
    const float left = x0 + juce::jmin (width, scaleColumn), plotWidth = juce::jmax (0.0f, width - scaleColumn);
    const juce::Rectangle<float> plot (left, top, plotWidth, plotHeight);

    auto xOf = [&] (double f) { return left + plotWidth * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    // Beyond the scale the curve leaves the plot instead of running along its edge.
    auto yOf = [&] (double dB)
    { return bottom - plotHeight * (float) ((juce::jlimit (-4.0 * rangeDb, 4.0 * rangeDb, dB) + rangeDb) / (2.0 * rangeDb)); };

    const auto& d = cs::desk (p.desk);
    const auto& theme = deskTheme (p.desk);
    const auto accent = theme.accent;

    ui::paintLedWindow (g, ui::skinOf (*this), window);
    g.setFont (ui::uiFont (labelHeight, true));
    const auto labelInk = ui::colours::dim;

    for (int f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = xOf (f);
        if (plotHeight > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
            g.fillRect (juce::Rectangle<float> ((float) (int) x, top, 1.0f, plotHeight));
        }
        g.setColour (labelInk);
        g.drawText (frequencyLabel (f), juce::Rectangle<float> (x - 16.0f, bottom + 2.0f, 32.0f, 12.0f),
                    juce::Justification::centred, false);
    }
    g.drawText ("Hz", juce::Rectangle<float> (left + plotWidth - 30.0f, bottom + 2.0f, 30.0f, 12.0f),
                juce::Justification::centredRight, false);

    for (int level = -(int) rangeDb + 6; level < (int) rangeDb; level += 6)
    {
        const float y = yOf (level);
        if (plotWidth > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (level == 0 ? 46 : 15)));
            g.fillRect (juce::Rectangle<float> (left, (float) (int) y, plotWidth, 1.0f));
        }
        g.setColour (labelInk);
        g.drawText ((level > 0 ? "+" : "") + juce::String (level),
                    juce::Rectangle<float> (x0, y - 6.0f, scaleColumn - 5.0f, 12.0f), juce::Justification::centredRight,
                    false);
    }
    g.drawText ("dB", juce::Rectangle<float> (x0, bottom - 6.0f, scaleColumn - 5.0f, 12.0f),
                juce::Justification::centredRight, false);

    auto curvePath = [&] (auto&& magDb)
    {
        juce::Path path;
        path.startNewSubPath (xOf (20.0), yOf (magDb (20.0)));
        for (int i = 1; i <= 300; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, i / 300.0);
            path.lineTo (xOf (f), yOf (magDb (f)));
        }
        return path;
    };

    juce::Path dashed;
    if (p.drift > 0.01f)
    {
        const auto measured = measuredResponse (p);
        const float dashes[] = { 3.0f, 4.0f };
        juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, curvePath ([&] (double f) { return measured.magDb (f); }), dashes, 2);
    }

    cs::EqDesign nominal;
    nominal.build (p, designRate, nullptr, 0);
    const auto path = curvePath ([&] (double f) { return nominal.magDb (f, designRate); });

    g.saveState();
    g.reduceClipRegion (plot.expanded (0.0f, 1.0f).getSmallestIntegerContainer());
    {
        auto area = path;
        area.lineTo (left + plotWidth, yOf (0.0));
        area.lineTo (left, yOf (0.0));
        area.closeSubPath();
        g.setColour (accent.withAlpha ((juce::uint8) 0x21));
        g.fillPath (area);
    }
    const juce::PathStrokeType round5 (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType round2 (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (path, round5);
    g.setColour (accent);
    g.strokePath (path, round2);

    // The measured curve goes over the nominal one and its glow, in a lighter
    // ink, so it shows wherever the two part, however little.
    g.setColour (accent.interpolatedWith (juce::Colours::white, 0.6f).withAlpha ((juce::uint8) 0xd9));
    g.fillPath (dashed);

    if (p.eqOn)
    {
        const juce::Colour bandColours[4] = { theme.lfColour, theme.lmfColour, theme.hmfColour, theme.hfColour };
        for (int i = 0; i < 4; ++i)
        {
            if (! d.bands[i].present)
                continue;
            const double f = d.bands[i].freq.at (p.freq[i]);
            const float x = xOf (f), y = yOf (nominal.magDb (f, designRate));
            const auto c = luma (bandColours[i]) < 0.25f ? accent : bandColours[i];
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);
            g.setColour (lightened (c));
            g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        }
    }
    g.restoreState();

    g.setFont (ui::uiFont (10.5f, true));
    g.setColour (accent.interpolatedWith (juce::Colours::white, 0.3f));
    g.drawText (juce::String (d.name).toUpperCase() + "   " + juce::String (d.subtitle).toUpperCase(), header,
                juce::Justification::centredLeft, true);
    g.setColour (ui::colours::dim);
    g.drawText (statusText (p.eqOn, p.drift, p.seed), header, juce::Justification::centredRight, true);

    ui::paintLedGlass (g, window);
}

juce::String CurveView::frequencyLabel (int hz)
{
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}
