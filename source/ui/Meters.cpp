/*
 * Paints a needle meter for gain reduction and a segmented bar for signal level. Each keeps one
 * current value: the show methods work out which area differs between the old and new value, store
 * the new one and repaint just that area, and paint later reads the stored value. The geometry is
 * recomputed from the component's size on each call and shared by painting and area calculation,
 * so the two must keep using the same helpers or stale pixels will remain.
 */
#include "Meters.h"

#include "Art.h"
#include "Fonts.h"
#include "PlateInk.h"
#include "TandemLook.h"
#include "TamselArt.h"

namespace ui
{

namespace
{
const juce::Colour scaleInk { 0xff2a2016 };
const juce::Colour redInk { 0xff8a1e10 }; // dark enough to read 4.5:1 on the cream face

// The scale spans most of the face's width on a shallow arc (an ellipse,
// wider than tall), its numbers above it and the legends under its middle,
// where the needle at rest, far to the right, never lies across them.
struct Dial
{
    // The arc runs from -0.62 to 0.496 radians and is sized to span 0.8 of the face's width and
    // drop 0.3 of its height at the left end. A 218 x 118 meter has a 200 x 100 face, giving
    // across about 151, up about 161 and arcTop 51. The pivot then lies at y 212, well below the
    // meter.
    Dial (float w, float h)
    {
        const float fw = juce::jmax (0.0f, w - 18.0f), fh = juce::jmax (0.0f, h - 18.0f);
        const float left = std::sin (0.62f), right = std::sin (0.496f);
        across = 0.8f * fw / (left + right);
        // At least 1, because callers divide by up to turn units into reach.
        up = juce::jmax (1.0f, 0.3f * fh / (1.0f - std::cos (0.62f)));
        arcTop = 9.0f + 0.42f * fh;
        // The arc reaches further left than right of the pivot, so the pivot moves right by half
        // the difference to centre the scale on the face.
        pivot = { 9.0f + fw / 2.0f + across * (left - right) / 2.0f, arcTop + up };
    }

    juce::Point<float> at (float reach, float angle) const noexcept
    {
        return pivot + juce::Point<float> (reach * across * std::sin (angle), -reach * up * std::cos (angle));
    }

    float across = 0.0f, up = 1.0f, arcTop = 0.0f; // the arc's horizontal and vertical radii, its top
    juce::Point<float> pivot;
};

juce::Line<float> needleLine (const Dial& dial, float angle) noexcept
{
    // From 0.62 of the way to the scale to 6 units past it, in the dial's own units.
    const float up = dial.up;
    return { dial.at (0.62f * up / up, angle), dial.at ((up + 6.0f) / up, angle) };
}

// A meter's bar: where its segments start, how wide it is, its top and height.
struct Bar
{
    // Members are initialised in the order they are declared, and width needs start just as top
    // needs height, so keep that order. A meter 28 units wide or less has a bar of zero width.
    Bar (float w, float h) : start (juce::jmin (w, 28.0f)), width (w - start), height (juce::jmin (9.0f, h)),
                             top ((h - height) / 2.0f)
    {
    }
    float start, width, height, top;
};

} // namespace

juce::Rectangle<float> GrMeter::needleArea (float w, float h, float reductionDb) noexcept
{
    const auto needle = needleLine (Dial (w, h), needleAngle (reductionDb));
    // The shadow lies 2 units right and down; half the widest stroke and a
    // pixel of smoothing either side.
    const juce::Rectangle<float> ends (needle.getStart(), needle.getEnd());
    // Negative trims enlarge the rectangle. Half the 1.6 shadow stroke plus one unit is 1.8, which
    // the 2 covers; a thicker stroke in paint needs a larger margin here.
    return ends.withTrimmedRight (-2.0f).withTrimmedBottom (-2.0f).expanded (2.0f);
}

void GrMeter::showReduction (float reductionDb)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Taken before gr changes, since the old needle must be erased too. Code that sets gr directly
    // has to repaint for itself.
    const auto before = needleArea (w, h, gr);
    gr = reductionDb;
    repaint (before.getUnion (needleArea (w, h, gr)).getSmallestIntegerContainer());
}

juce::Point<float> GrMeter::dialPoint (float w, float h, float reach, float angle) noexcept
{
    return Dial (w, h).at (reach, angle);
}

juce::Rectangle<float> GrMeter::legendArea (float w, float h) noexcept
{
    // Starts 14 units below the arc's top, just where the 12-unit "dB" box, placed at 2, ends.
    return { 9.0f, Dial (w, h).arcTop + 14.0f, juce::jmax (0.0f, w - 18.0f), 11.0f };
}

float GrMeter::scaleFraction (float g) noexcept
{
    // The scale is printed unevenly, like a real VU-style reduction meter.
    static constexpr float db[] = { 0, 1, 3, 5, 7, 10, 20 };
    static constexpr float at[] = { 0.90f, 0.80f, 0.62f, 0.49f, 0.37f, 0.24f, 0.0f };
    g = juce::jlimit (0.0f, 20.0f, g);
    // Finds the first mark at or above g and interpolates from the mark before it: 4 dB lies
    // halfway between 3 (0.62) and 5 (0.49), giving 0.555.
    for (int i = 1; i < 7; ++i)
        if (g <= db[i])
            return at[i - 1] + (at[i] - at[i - 1]) * (g - db[i - 1]) / (db[i] - db[i - 1]);
    // After the clamp only NaN gets this far, since every comparison with it is false; it reads as
    // the 20 dB end.
    return 0.0f;
}

float GrMeter::needleAngle (float reductionDb) noexcept
{
    // No reduction gives 0.496 and 20 dB gives -0.62. The angles written out in Dial and paint
    // come from this formula, so change them together.
    return -0.62f + 1.24f * scaleFraction (reductionDb);
}

void GrMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float fw = juce::jmax (0.0f, w - 18.0f), fh = juce::jmax (0.0f, h - 18.0f);
    const juce::Rectangle<float> face (9.0f, 9.0f, fw, fh);

    // A radial gradient: brightest a little above the middle, reaching its darker colour at the
    // distance of the lower left corner.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffbf0cf), 9.0f + fw / 2.0f, 9.0f + 0.35f * fh,
                                             juce::Colour (0xffd8bf8a), 9.0f, 9.0f + fh, true));
    g.fillRoundedRectangle (face, 3.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (face, 3.0f, 1.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The needle's line starts below the face's lower edge, so this clip makes it seem to rise
        // from behind the bezel.
        g.reduceClipRegion (face.toNearestInt());

        const Dial dial (w, h);
        const float up = dial.up, across = dial.across, arcTop = dial.arcTop;
        const auto pivot = dial.pivot;
        auto at = [&] (float radius, float angle) { return dial.at (radius / up, angle); };
        auto stroke = [&] (float radius, float from, float to, float width)
        {
            juce::Path arc;
            // The path's ellipse uses the same sine and cosine form as Dial::at, so the ticks land
            // exactly on the arc.
            arc.addCentredArc (pivot.x, pivot.y, across * radius / up, radius, 0.0f, from, to, true);
            g.strokePath (arc, juce::PathStrokeType (width));
        };

        g.setColour (scaleInk);
        stroke (up, -0.62f, 0.496f, 1.2f);
        g.setColour (juce::Colour (0xffb0301e));
        // The red band runs from the 1 dB mark (0.372) to the 0 dB mark (0.496), matching the two
        // red numbers.
        stroke (up + 2.0f, 0.372f, 0.496f, 3.0f);

        const auto numberFont = engraved (juce::jlimit (10.0f, 12.0f, 0.13f * fh), false, 0.0f);
        for (int mark : { 20, 10, 7, 5, 3, 1, 0 })
        {
            const float a = needleAngle ((float) mark);
            const float length = (mark == 0 || mark == 10 || mark == 20) ? 7.0f : 5.0f;
            g.setColour (scaleInk);
            g.drawLine (juce::Line<float> (at (up - 1.0f, a), at (up + length, a)), 1.2f);

            g.setFont (numberFont);
            g.setColour (mark <= 1 ? redInk : scaleInk);
            // Lifting the 12-unit box by half its height rests its lower edge 8 units past the
            // arc, clear of the longest tick at 7.
            const auto place = at (up + 8.0f, a) - juce::Point<float> (0.0f, 6.0f);
            g.drawText (juce::String (mark), juce::Rectangle<float> (26.0f, 12.0f).withCentre (place),
                        juce::Justification::centred, false);
        }

        g.setColour (scaleInk);
        g.setFont (engraved (juce::jlimit (10.0f, 14.0f, 0.16f * fh), true, 0.05f));
        g.drawText ("dB", juce::Rectangle<float> (9.0f, arcTop + 2.0f, fw, 12.0f), juce::Justification::centred, false);
        g.setFont (engraved (10.0f, false, 0.08f));
        g.drawText ("COMPRESSION", legendArea (w, h), juce::Justification::centred, false);

        const float a = needleAngle (gr);
        const auto needle = needleLine (dial, a);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
        g.drawLine (needle.getStartX() + 2.0f, needle.getStartY() + 2.0f, needle.getEndX() + 2.0f, needle.getEndY() + 2.0f,
                    1.6f);
        g.setColour (juce::Colour (0xff1a1410));
        g.drawLine (needle, 1.5f);
    }

    // The state restored above brings back the outline's black at alpha 0x80, and images follow
    // the current opacity, so glow and glass go on at about half strength. Changing the outline's
    // alpha changes them too; nine() returns to full opacity for the bezel.
    g.drawImage (art::picture (TamselArt::meterglow_png, TamselArt::meterglow_pngSize), face,
                 juce::RectanglePlacement::stretchToFit);
    g.drawImage (art::picture (TamselArt::glass_png, TamselArt::glass_pngSize), face, juce::RectanglePlacement::stretchToFit);
    art::nine (g, art::picture (TamselArt::bezel_png, TamselArt::bezel_pngSize), { 0.0f, 0.0f, w, h }, 40);
}

int LevelMeter::segmentCount (float barWidth) noexcept
{
    // About one segment per 6 units: a 200-unit bar gets 33. The minimum of 8 also keeps the
    // divisions by this count away from zero.
    return juce::jmax (8, (int) (barWidth / 6.0f));
}

float LevelMeter::segmentLevel (int index, int count) noexcept
{
    // The middle of the segment's share of the 66 dB range. With 33 segments each covers 2 dB, so
    // the first stands for -59 and the last for +5, and a level of -60 lights none.
    return ((float) index + 0.5f) * 66.0f / (float) count - 60.0f;
}

juce::Colour LevelMeter::segmentColour (float level, bool lit) noexcept
{
    const juce::Colour base (level > -0.5f ? 0xffff4b3a : (level > -6.0f ? 0xffffb84d : 0xff9be06a));
    if (lit)
        return base;
    // A dark segment keeps a quarter of its colour, so the zones stay visible when unlit.
    return juce::Colour ((juce::uint8) (base.getRed() * 0.25f), (juce::uint8) (base.getGreen() * 0.25f),
                         (juce::uint8) (base.getBlue() * 0.25f), (juce::uint8) 0x8c);
}

juce::Rectangle<float> LevelMeter::segmentsBetween (float w, float h, float dbA, float dbB) noexcept
{
    const Bar bar (w, h);
    const int n = segmentCount (bar.width);
    const float pitch = bar.width / (float) n;
    const float low = juce::jmin (dbA, dbB), high = juce::jmax (dbA, dbB);
    int first = n, last = -1;
    for (int i = 0; i < n; ++i)
        if (const float level = segmentLevel (i, n); (low >= level) != (high >= level))
        {
            first = juce::jmin (first, i);
            last = i;
        }
    if (last < 0)
        return {};
    return juce::Rectangle<float> (bar.start + (float) first * pitch, bar.top, (float) (last - first + 1) * pitch, bar.height)
        .expanded (1.0f);
}

void LevelMeter::showLevel (float levelDb)
{
    const auto changed = segmentsBetween ((float) getWidth(), (float) getHeight(), db, levelDb);
    // Stored even when no segment changes, so that small moves add up against the true level.
    db = levelDb;
    if (! changed.isEmpty())
        repaint (changed.getSmallestIntegerContainer());
}

void LevelMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const Bar bar (w, h);
    const float c = bar.start, bw = bar.width, bh = bar.height, top = bar.top;

    g.setColour (juce::Colour (0xff070707));
    g.fillRoundedRectangle ({ c - 1.0f, top - 1.0f, juce::jmax (0.0f, bw + 2.0f), juce::jmax (0.0f, bh + 2.0f) }, 2.0f);

    const int n = segmentCount (bw);
    const float pitch = bw / (float) n;
    for (int i = 0; i < n; ++i)
    {
        const float level = segmentLevel (i, n);
        g.setColour (segmentColour (level, db >= level));
        // Insetting each side by 0.8 leaves a 1.6-unit gap between neighbours.
        g.fillRect (juce::Rectangle<float> (c + (float) i * pitch + 0.8f, top + 1.0f, pitch - 1.6f, bh - 2.0f));
    }

    const auto& skin = skinOf (*this);
    plateText (g, skin, label, { 0.0f, 0.0f, c, h }, juce::Justification::centredLeft, engraved (9.5f, true, 0.12f),
               plateInkDim (skin));
}

} // namespace ui
