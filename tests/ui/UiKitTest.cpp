/*
 * Draws the plug-in's knobs, meters, plates and text off screen and checks the resulting pixels,
 * together with the plain functions behind them such as needle angles and segment levels. The
 * usual path is to build a black image or component snapshot, draw into it with fixed inputs, then
 * sample points worked out from the same geometry the drawing is expected to use. Expected colours
 * are blended by hand and compared with a tolerance where smoothing or rounding can shift them. A
 * change of layout in the drawing code therefore has to be matched in the sizes, offsets and radii
 * used here.
 */
#include "Art.h"
#include "Fonts.h"
#include "ConsoleLook.h"
#include "Knob.h"
#include "Meters.h"
#include "Palette.h"
#include "PlateInk.h"
#include "RackSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// GoogleTest builds a new fixture for every TEST_F, so a test may change skin without affecting
// the next one.
class UiKit : public ::testing::Test
{
protected:
    ui::RackSkin skin; // unthemed, as a window's skin starts
};

// Starts from opaque black rather than transparent pixels, so that a translucent colour drawn on
// top can be predicted with over(). The temporary Graphics ends with its statement, before the
// image is handed out.
juce::Image blackImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::black);
    return image;
}

// Sum of the red, green and blue differences, from 0 for equal colours to 765 for black against
// white. Alpha is ignored. The 8-bit channels are promoted to int before subtracting, so a
// negative difference is handled properly.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

// src at its alpha over an opaque background.
juce::Colour over (juce::Colour src, juce::Colour bg)
{
    return bg.overlaidWith (src);
}

// Angles are in radians, clockwise from 12 o'clock, with y growing downwards as in JUCE's rotary
// sliders: angle 0 gives the point straight above the centre, and pi/2 the point to its right.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
}

// Which scale dots come out lit for a knob drawn at pos in a size x size area.
std::vector<int> litDots (int size, float pos, bool bipolar)
{
    // The look is called directly and is not installed on the slider, which just carries the
    // accent colour and the "bipolar" property into the drawing.
    ui::TandemLook look;
    juce::Slider slider;
    const auto accent = juce::Colour (0xff285aaa);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    slider.getProperties().set ("bipolar", bipolar);
    auto image = blackImage (size, size);
    {
        // The inner scope destroys the Graphics before pixels are read, so any drawing the context
        // still holds has reached the image.
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, size, size, pos, ui::Knob::startAngle, ui::Knob::endAngle, slider);
    }

    // Repeats the knob's expected geometry: size 60 gives radius 27 and 11 dots, size 90 gives
    // radius 42 and 21 dots. If the two disagree, the sample points below miss the dots.
    const float radius = size / 2.0f - 3.0f;
    const int n = radius > 34.0f ? 21 : 11;
    // A lit dot is the accent moved 55% of the way to the lamp colour; an unlit one is the text
    // colour at alpha 0x73, about 45%, over the black background.
    const auto glow = accent.interpolatedWith (ui::colours::lamp, 0.55f);
    const auto unlit = over (ui::colours::text.withAlpha ((juce::uint8) 0x73), juce::Colours::black);
    std::vector<int> lit;
    for (int i = 0; i < n; ++i)
    {
        // Dots are evenly spaced with one on each end of the travel, hence n - 1 gaps: with 11
        // dots, dot 5 sits exactly halfway.
        const float a = ui::Knob::startAngle + (float) i / (float) (n - 1) * (ui::Knob::endAngle - ui::Knob::startAngle);
        const auto p = onCircle ({ size / 2.0f, size / 2.0f }, radius - 1.5f, a);
        const auto pixel = image.getPixelAt ((int) p.x, (int) p.y);
        // Smoothing keeps a dot from matching either colour exactly, so the nearer one decides.
        const bool isLit = distance (pixel, glow) < distance (pixel, unlit);
        if (isLit)
            lit.push_back (i);
        // Guards the classification above: a pixel that missed the dots would still be nearer to
        // one of the two colours, so it must also be reasonably close to it.
        EXPECT_LT (std::min (distance (pixel, glow), distance (pixel, unlit)), 120) << "dot " << i << " is a dot";
    }
    return lit;
}
} // namespace

// The same skin is checked before and after theming, so the order matters: the fixed inks have to
// be read while themed is still false, after which plateInk must return skin.ink unchanged.
TEST_F (UiKit, PlateInkBeforeAnyTheme)
{
    EXPECT_EQ (ui::plateInk (skin).getARGB(), 0xffeee2c9u);
    EXPECT_EQ (ui::plateInkDim (skin).getARGB(), 0xffa69a87u);
    skin.themed = true;
    skin.ink = juce::Colour (0xff3a2a18);
    EXPECT_EQ (ui::plateInk (skin).getARGB(), 0xff3a2a18u);
}

TEST_F (UiKit, ScaleDotsLightAlongTheTravel)
{
    // Dot i of n stands at i / (n - 1) of the travel. At 0.35 with 11 dots, those at 0.0 to 0.3
    // are lit, giving 0 to 3. A bipolar knob lights from the middle outwards, so 0.2 gives 2 to 5.
    // Exactly at rest, 0.0 or bipolar 0.5, even the starting dot stays dark, while 0.005 is enough
    // to light dot 0.
    const struct
    {
        int size; // 11 dots up to a radius of 34, 21 above
        float pos;
        bool bipolar;
        std::vector<int> lit;
    } cases[] = {
        { 60, 0.0f, false, {} },
        { 60, 0.005f, false, { 0 } },
        { 60, 0.35f, false, { 0, 1, 2, 3 } },
        { 60, 1.0f, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { 60, 0.5f, true, {} },
        { 60, 0.7f, true, { 5, 6, 7 } },
        { 60, 0.2f, true, { 2, 3, 4, 5 } },
        { 90, 0.5f, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { 90, 0.75f, true, { 10, 11, 12, 13, 14, 15 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (litDots (c.size, c.pos, c.bipolar), c.lit) << c.size << " px at " << c.pos << (c.bipolar ? " bipolar" : "");
}

TEST_F (UiKit, DisabledKnobLightsNoDot)
{
    ui::TandemLook look;
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    parent.setEnabled (false); // a disabled parent disables the knob
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffaa201c));
    auto image = blackImage (60, 60);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 60, 60, 1.0f, ui::Knob::startAngle, ui::Knob::endAngle, slider);
    }
    // The last dot, at radius 60 / 2 - 3 - 1.5 = 25.5. With the position at 1.0 an enabled knob
    // would light it, so finding the unlit colour here shows the effect of being disabled.
    const auto end = onCircle ({ 30.0f, 30.0f }, 25.5f, ui::Knob::endAngle);
    const auto unlit = over (ui::colours::text.withAlpha ((juce::uint8) 0x73), juce::Colours::black);
    EXPECT_LT (distance (image.getPixelAt ((int) end.x, (int) end.y), unlit), 60);
}

TEST_F (UiKit, GainReductionNeedleFollowsThePrintedScale)
{
    // The sweep runs from -0.62 to 0.62 radians and 0 dB rests at 0.9 of it: -0.62 + 1.24 * 0.9 =
    // 0.496. More reduction swings the needle left, unevenly: 3 dB stands at 0.62 of the sweep and
    // 4 dB at 0.555. Values outside 0 to 20 dB stop at the nearer end, so 35 reads as 20 and -3 as
    // 0.
    const struct
    {
        float gr;
        float angle;
    } cases[] = { { 0.0f, 0.496f }, { 4.0f, -0.62f + 1.24f * 0.555f }, { 20.0f, -0.62f }, { 35.0f, -0.62f },
                  { -3.0f, 0.496f }, { 3.0f, -0.62f + 1.24f * 0.62f } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (ui::GrMeter::needleAngle (c.gr), c.angle, 1e-5f) << c.gr;

        // On screen: the needle is dark where it crosses the face, the face is light beside it.
        ui::GrMeter meter;
        // Must be the same size as the one given to dialPoint below, or the sampled points no
        // longer lie on the drawn needle.
        meter.setBounds (0, 0, 272, 64);
        meter.gr = c.gr;
        const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
        const auto on = ui::GrMeter::dialPoint (272.0f, 64.0f, 0.85f, c.angle);
        // Same distance along the needle but 0.12 radians further round, far enough to land on
        // bare face.
        const auto beside = ui::GrMeter::dialPoint (272.0f, 64.0f, 0.85f, c.angle + 0.12f);
        float darkest = 1.0f; // the needle is 1.5 px wide: the darkest pixel where it passes
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min (darkest, image.getPixelAt ((int) std::lround (on.x) + dx, (int) std::lround (on.y) + dy)
                                                 .getBrightness());
        EXPECT_LT (darkest, 0.45f) << c.gr;
        EXPECT_GT (image.getPixelAt ((int) std::lround (beside.x), (int) std::lround (beside.y)).getBrightness(), 0.6f)
            << c.gr;
    }
}

// The scale uses most of the face's width, and the needle at rest lies clear
// of the "COMPRESSION" legend.
TEST_F (UiKit, GainReductionScaleSpansTheFaceAndTheRestingNeedleClearsTheLegend)
{
    // The face is taken as 9 units in from either side, 254 wide, so the scale must span more than
    // 190.5 units and stay between x = 9 and x = 263.
    const float w = 272.0f, h = 64.0f, faceWidth = w - 18.0f;
    const auto left = ui::GrMeter::dialPoint (w, h, 1.0f, ui::GrMeter::needleAngle (20.0f));
    const auto right = ui::GrMeter::dialPoint (w, h, 1.0f, ui::GrMeter::needleAngle (0.0f));
    EXPECT_GT (right.x - left.x, 0.75f * faceWidth);
    EXPECT_GT (left.x, 9.0f);
    EXPECT_LT (right.x, w - 9.0f);

    const auto legend = ui::GrMeter::legendArea (w, h);
    const juce::Line<float> resting (ui::GrMeter::dialPoint (w, h, 0.0f, ui::GrMeter::needleAngle (0.0f)),
                                     ui::GrMeter::dialPoint (w, h, 1.1f, ui::GrMeter::needleAngle (0.0f)));
    // Has to be the font the legend is drawn with, since the measured width decides how much of
    // legendArea the word covers. Testing the whole area instead could reject a needle that passes
    // beside the letters.
    juce::Font font = ui::engraved (10.0f, false, 0.08f);
    const float half = font.getStringWidthFloat ("COMPRESSION") / 2.0f;
    const juce::Rectangle<float> written (legend.getCentreX() - half, legend.getY(), 2.0f * half, legend.getHeight());
    // Checks points spaced 1% of the line's length apart, running a little beyond the scale radius
    // of 1.0.
    for (float t = 0.0f; t <= 1.0f; t += 0.01f)
        EXPECT_FALSE (written.contains (resting.getPointAlongLineProportionally (t))) << t;
}

namespace
{
// Pixels of `a` and `b` (drawn at `density`) that differ and lie outside `area` (in the meter's units).
int changedOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, float density)
{
    int outside = 0;
    // Both images must have the same size, as the loops follow a's. A pixel is placed by its
    // centre and scaled back to meter units: at density 2, pixel 3 lies at 3.5 / 2 = 1.75.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y)
                && ! area.toFloat().contains (((float) x + 0.5f) / density, ((float) y + 0.5f) / density))
                ++outside;
    return outside;
}
} // namespace

// A moving meter repaints only where it changes: everything its picture
// changes lies inside the area it repaints, and a small move repaints a small area.
TEST_F (UiKit, MovingMetersRepaintOnlyWhereTheyChange)
{
    // Two pixels per unit, as on a high-density display, so that drawing which spills half a unit
    // past the area is still caught.
    const float density = 2.0f;
    const struct
    {
        float from, to;
    } needles[] = { { 0.0f, 3.0f }, { 3.0f, 12.0f }, { 20.0f, 0.0f }, { 7.0f, 7.2f }, { 25.0f, 0.4f } };
    for (const auto& c : needles)
    {
        ui::GrMeter meter;
        meter.setBounds (0, 0, 272, 64);
        meter.gr = c.from;
        const auto before = meter.createComponentSnapshot (meter.getLocalBounds(), true, density);
        meter.gr = c.to;
        const auto after = meter.createComponentSnapshot (meter.getLocalBounds(), true, density);
        // Both needle positions are needed: the old one has to be erased and the new one drawn.
        // Rounding outwards to whole units keeps partly covered edges inside.
        const auto area = ui::GrMeter::needleArea (272.0f, 64.0f, c.from)
                              .getUnion (ui::GrMeter::needleArea (272.0f, 64.0f, c.to))
                              .getSmallestIntegerContainer();
        EXPECT_EQ (changedOutside (before, after, area, density), 0) << c.from << " to " << c.to;
        // Applies to the move from 7 to 7.2, whose area must stay under a quarter of the meter,
        // 4352 square units. Larger moves may rightly need more.
        if (std::abs (c.to - c.from) < 1.0f)
        {
            EXPECT_LT (area.getWidth() * area.getHeight(), 272 * 64 / 4) << c.from << " to " << c.to;
        }
    }

    // Segment i lights from -58.625 + 2.75 * i dB. At -20 dB segments 0 to 14 are lit, so rising
    // from -60 changes 15 and repaints 15 * 6 + 2 = 92 units. At -21 and -22 dB 14 are lit, so
    // that step changes none and the area must have zero width.
    const struct
    {
        float from, to;
        int segments; // that light up or go out
    } levels[] = { { -60.0f, -20.0f, 15 }, { -20.0f, -21.0f, 1 }, { -21.0f, -22.0f, 0 }, { 6.0f, -60.0f, 24 },
                   { -30.0f, -30.0f, 0 } };
    for (const auto& c : levels)
    {
        ui::LevelMeter meter ("IN");
        meter.setBounds (0, 0, 172, 14);
        meter.db = c.from;
        const auto before = meter.createComponentSnapshot (meter.getLocalBounds(), true, density);
        meter.db = c.to;
        const auto after = meter.createComponentSnapshot (meter.getLocalBounds(), true, density);
        const auto area = ui::LevelMeter::segmentsBetween (172.0f, 14.0f, c.from, c.to);
        EXPECT_EQ (changedOutside (before, after, area.getSmallestIntegerContainer(), density), 0) << c.from << " to " << c.to;
        // 6 units a segment, and a unit of smoothing either side.
        EXPECT_NEAR (area.getWidth(), c.segments == 0 ? 0.0f : 6.0f * (float) c.segments + 2.0f, 0.01f)
            << c.from << " to " << c.to;
    }
}

TEST_F (UiKit, LevelMeterHasTwentyGreenTwoAmberTwoRed)
{
    EXPECT_EQ (ui::LevelMeter::segmentCount (144.0f), 24);
    // Levels of the top four segments, 2.75 dB apart. The 6 dB used below is above the last of
    // them, so the whole meter lights.
    const float amberAndRed[] = { -3.625f, -0.875f, 1.875f, 4.625f };
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (ui::LevelMeter::segmentLevel (20 + i, 24), amberAndRed[i]);

    ui::LevelMeter meter ("IN");
    meter.setBounds (0, 0, 172, 16);
    meter.db = 6.0f;
    auto lit = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    meter.db = -60.0f; // stands below the first segment's -58.625 dB: nothing lit
    auto dark = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);

    int green = 0, amber = 0, red = 0;
    const auto bg = juce::Colour (0xff070707);
    for (int i = 0; i < 24; ++i)
    {
        // The bar starts at x = 28 and a segment takes 6 units, so this is the middle of segment
        // i, from 31 to 169 in the 172 wide meter. Sampling there avoids smoothed edges, which
        // lets the lit colours be compared exactly.
        const int x = 28 + i * 6 + 3, y = 8;
        const auto p = lit.getPixelAt (x, y);
        green += p == juce::Colour (0xff9be06a);
        amber += p == juce::Colour (0xffffb84d);
        red += p == juce::Colour (0xffff4b3a);

        const auto base = juce::Colour (i < 20 ? 0xff9be06a : (i < 22 ? 0xffffb84d : 0xffff4b3a));
        // An unlit segment is its lit colour with the channels quartered, at alpha 0x8c over the
        // background. For green, red goes from 155 to 38 and ends near 24 once blended over 7. The
        // tolerance of 3 absorbs rounding.
        const auto unlit = juce::Colour ((juce::uint8) (base.getRed() / 4), (juce::uint8) (base.getGreen() / 4),
                                         (juce::uint8) (base.getBlue() / 4), (juce::uint8) 0x8c);
        EXPECT_LE (distance (dark.getPixelAt (x, y), over (unlit, bg)), 3) << i;
    }
    EXPECT_EQ (green, 20);
    EXPECT_EQ (amber, 2);
    EXPECT_EQ (red, 2);
}

TEST_F (UiKit, DeskZeroCapsOnlySaturatedCapKnobs)
{
    // The outcome is read from the slider, not the picture: drawing stores the accent in the "cap"
    // property when a cap applies and removes the property otherwise. Greys, black and the nearly
    // neutral 0xff1e1e20 get no cap even on a cap knob.
    ConsoleLook look;
    look.plateIndex = 0;
    const struct
    {
        juce::uint32 accent;
        bool capKnob;
        bool capped;
    } cases[] = { { 0xffaa201c, true, true }, { 0xff8d949b, true, false }, { 0xffaa201c, false, false },
                  { 0xff000000, true, false }, { 0xff1e1e20, true, false } };

    for (const auto& c : cases)
    {
        juce::Slider slider;
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (c.accent));
        slider.getProperties().set ("capKnob", c.capKnob);
        slider.getProperties().set ("cap", 1); // a stale cap must not survive
        auto image = blackImage (80, 80);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 80, 80, 0.3f, ui::Knob::startAngle, ui::Knob::endAngle, slider);
        EXPECT_EQ (slider.getProperties().contains ("cap"), c.capped) << std::hex << c.accent;
        if (c.capped)
        {
            // Compared as 64-bit integers because an opaque ARGB value is too large for a signed
            // 32-bit int.
            EXPECT_EQ ((juce::int64) slider.getProperties()["cap"], (juce::int64) c.accent);
        }
    }
}

TEST_F (UiKit, NashvilleKnobsGetADarkPointerOnLightCaps)
{
    EXPECT_EQ (ConsoleLook::nashvillePointer (juce::Colour (0xffe6e9ee)).getARGB(), 0xff11151bu);
    EXPECT_EQ (ConsoleLook::nashvillePointer (juce::Colour (0xff4fd0c8)).getARGB(), 0xff11151bu);
    EXPECT_EQ (ConsoleLook::nashvillePointer (juce::Colour (0xff1b1b1d)).getARGB(), 0xfff6f1e6u);

    // On screen: the pointer at 12 o'clock, just above the centre.
    ConsoleLook look;
    look.plateIndex = 4;
    // One light and one dark accent, so both pointer colours are checked in the drawing as well as
    // in the function.
    for (auto accent : { 0xffe6e9eeu, 0xff202428u })
    {
        juce::Slider slider;
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (accent));
        auto image = blackImage (100, 100);
        {
            juce::Graphics g (image);
            look.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, ui::Knob::startAngle, ui::Knob::endAngle, slider);
        }
        // Position 0.5 puts the pointer upright, so it passes through the point 20 px above the
        // centre.
        const auto pointer = image.getPixelAt (50, 50 - 20);
        EXPECT_LT (distance (pointer, ConsoleLook::nashvillePointer (juce::Colour (accent))), 40) << std::hex << accent;
    }
}

TEST_F (UiKit, NinePatchCornersKeepHalfTheirBorder)
{
    // A 60 x 60 picture with a 20 px border: red corners, green edges, blue middle.
    juce::Image picture (juce::Image::ARGB, 60, 60, true);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const bool edgeX = x < 20 || x >= 40, edgeY = y < 20 || y >= 40;
            picture.setPixelAt (x, y, edgeX && edgeY ? juce::Colours::red : (edgeX || edgeY ? juce::Colours::lime : juce::Colours::blue));
        }

    auto image = blackImage (120, 90);
    {
        juce::Graphics g (image);
        art::nine (g, picture, { 10.0f, 5.0f, 100.0f, 80.0f }, 20);
    }
    // The 20 px border is drawn 10 px wide, so the top left corner covers x 10 to 20 and y 5 to
    // 15. Probes sit just either side of such limits: (18, 13) is still corner, while (22, 7) is
    // already edge and would be red at full border size. The last two lie outside the target and
    // must stay black.
    const struct
    {
        int x, y;
        juce::Colour expected;
    } probes[] = {
        { 12, 7, juce::Colours::red },    { 18, 13, juce::Colours::red },  { 22, 7, juce::Colours::lime },
        { 60, 45, juce::Colours::blue },  { 101, 13, juce::Colours::red }, { 98, 7, juce::Colours::lime },
        { 101, 76, juce::Colours::red },  { 12, 45, juce::Colours::lime }, { 5, 45, juce::Colours::black },
        { 60, 2, juce::Colours::black },
    };
    for (const auto& p : probes)
        EXPECT_LE (distance (image.getPixelAt (p.x, p.y), p.expected), 30) << p.x << "," << p.y;

    // Narrower than the two corners: they overlap and no middle is drawn.
    auto narrow = blackImage (40, 40);
    {
        juce::Graphics g (narrow);
        // The corners need 2 * 10 = 20 px but the target is 16 wide, so they span x 5 to 15 and 11
        // to 21. Row 8 crosses both corners, while row 20 lies between the top and bottom ones,
        // where a middle would show as blue.
        art::nine (g, picture, { 5.0f, 5.0f, 16.0f, 30.0f }, 20);
    }
    for (int x = 6; x < 20; ++x)
        EXPECT_GT (narrow.getPixelAt (x, 8).getRed(), 200) << x;
    for (int x = 6; x < 20; ++x)
        EXPECT_LT (narrow.getPixelAt (x, 20).getBlue(), 60) << "no middle at " << x;

    // A null picture draws nothing.
    auto untouched = blackImage (20, 20);
    {
        juce::Graphics g (untouched);
        art::nine (g, juce::Image(), { 0.0f, 0.0f, 20.0f, 20.0f }, 8);
    }
    EXPECT_EQ (untouched.getPixelAt (10, 10), juce::Colours::black);
}

TEST_F (UiKit, EngravingReliefFollowsThePlate)
{
    for (bool light : { false, true })
    {
        skin.light = light;
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        const auto grey = juce::Colour (0xff808080);
        juce::Graphics (image).fillAll (grey);
        {
            juce::Graphics g (image);
            ui::plateText (g, skin, "||||||||", { 0.0f, 0.0f, 60.0f, 30.0f }, juce::Justification::centred,
                           juce::Font ("DejaVu Sans", 20.0f, juce::Font::bold), grey);
        }
        // The letters are in the background's own colour: only the relief shows.
        float lightest = 0.0f, darkest = 1.0f;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
            {
                lightest = std::max (lightest, image.getPixelAt (x, y).getBrightness());
                darkest = std::min (darkest, image.getPixelAt (x, y).getBrightness());
            }
        if (light)
            EXPECT_GT (lightest, 0.6f);
        else
            EXPECT_LT (darkest, 0.35f);
    }
}

TEST_F (UiKit, KeyCaptionsAreCapitalsButDecibelsKeepTheirCase)
{
    // Plain capitalising would turn "dB" into "DB". The unit must survive both after a space and
    // directly after a digit, as in "6dB", while the other words become capitals.
    const std::pair<const char*, const char*> cases[] = {
        { "MATCH +1.5 dB", "MATCH +1.5 dB" }, { "MATCH -3.0 dB", "MATCH -3.0 dB" }, { "eq in", "EQ IN" },
        { "Dyn > EQ", "DYN > EQ" },           { "feedback", "FEEDBACK" },          { "6dB", "6dB" },
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ (ui::TandemLook::keyCaption (text), shown) << text;
}
