// The plate and its controls are kept as one picture that a frame only
// touches up: what it shows must be what painting in place shows.

#include "../plugin/ProcessorFixture.h"
#include "ConsoleEditor.h"

#include <memory>

namespace
{
// The editor painted as the window toolkit paints it with nothing kept:
// black beside the plate (and under it, unless the opaque plate hides it),
// the plate and every control in place, then the window's resize corner.
juce::Image paintedInPlace (ConsoleEditor& editor, float density)
{
    const int w = juce::roundToInt (density * (float) editor.getWidth());
    const int h = juce::roundToInt (density * (float) editor.getHeight());
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    if (w != editor.getWidth() || h != editor.getHeight())
        g.addTransform (juce::AffineTransform::scale ((float) w / (float) editor.getWidth(),
                                                      (float) h / (float) editor.getHeight()));
    auto& plate = editor.plate;
    {
        juce::Graphics::ScopedSaveState state (g);
        if (! plate.isTransformed())
            g.excludeClipRegion (plate.getBounds());
        g.fillAll (juce::Colours::black);
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (plate.getTransform());
        if (g.reduceClipRegion (plate.getBounds()))
            plate.paintEntireComponent (g, false);
    }
    for (auto* child : editor.getChildren()) // the window's resize corner
        if (child != &plate && child->isVisible())
        {
            juce::Graphics::ScopedSaveState state (g);
            if (g.reduceClipRegion (child->getBounds()))
            {
                g.setOrigin (child->getPosition());
                child->paintEntireComponent (g, false);
            }
        }
    return image;
}

struct Difference
{
    int pixels = 0, largest = 0; // how many differ, and by how much at most (of 255)
    juce::Rectangle<int> box;
};

Difference difference (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            d.pixels += most > 0;
            if (most > 0) d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            d.largest = std::max (d.largest, most);
        }
    return d;
}

// Takes the areas the editor asks its window to repaint, as a window would.
struct WindowAreas : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add ({ 0, 0, 1 << 20, 1 << 20 });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};

struct KeptPlate : ::testing::Test
{
    ConsoleProcessor processor;

    std::unique_ptr<ConsoleEditor> open (float zoom)
    {
        processor.keepEditorZoom (zoom);
        processor.timerCallback();
        return std::make_unique<ConsoleEditor> (processor);
    }
};
} // namespace

// Pixel for pixel at every zoom and density, including zooms whose plate
// ends inside a pixel.
TEST_F (KeptPlate, ASnapshotIsWhatPaintingInPlaceGives)
{
    const struct
    {
        float zoom, density;
    } cases[] = { { 0.8f, 1.0f }, { 0.85f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 2.0f }, { 1.5f, 1.0f }, { 2.0f, 1.0f } };
    for (const auto& c : cases)
    {
        setParam (processor, "comp_on", 1.0f);
        auto editor = open (c.zoom);
        const auto kept = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.density);
        const auto inPlace = paintedInPlace (*editor, c.density);
        ASSERT_EQ (kept.getBounds(), inPlace.getBounds());
        const auto d = difference (kept, inPlace);
        EXPECT_EQ (d.pixels, 0) << "zoom " << c.zoom << ", density " << c.density << ": up to " << d.largest << " in " << d.box.toString();
    }
}

// After knobs, switches, meters and the desk change, the touched-up picture
// shows what a newly opened editor shows in the same state (within a few
// levels of 255 where a part was redrawn alone: resampled pictures and
// smoothed edges start their rows at the area's edge). Anything left stale
// would differ by far more.
TEST_F (KeptPlate, WhatChangedShowsAsInANewlyOpenedEditor)
{
    for (float zoom : { 1.0f, 1.5f })
    {
        auto editor = open (zoom);
        (void) editor->createComponentSnapshot (editor->getLocalBounds()); // the picture is drawn

        setParam (processor, "desk", 2.0f);
        processor.timerCallback();
        editor->timerCallback(); // the whole plate restyled
        (void) editor->createComponentSnapshot (editor->getLocalBounds());

        // Then only parts of it.
        setParam (processor, "lf_gain", 9.0f);
        setParam (processor, "drive", 12.0f);
        setParam (processor, "gate_on", 1.0f);
        processor.showMeters ({ .inputDb = -12.0f, .outputDb = -3.0f, .colourDb = -20.0f, .grDb = 6.0f });
        for (int tick = 0; tick < 3; ++tick)
            editor->timerCallback();
        (void) editor->createComponentSnapshot (editor->getLocalBounds());
        setParam (processor, "lf_gain", -4.0f);
        editor->timerCallback();

        auto fresh = std::make_unique<ConsoleEditor> (processor);
        for (auto* e : { editor.get(), fresh.get() })
        {
            e->meters.grMeter.showReduction (6.0f);
            e->master.inMeter.showLevel (-12.0f);
            e->master.outMeter.showLevel (-3.0f);
        }
        fresh->meters.colourMeter.value = editor->meters.colourMeter.value;
        const auto d = difference (editor->createComponentSnapshot (editor->getLocalBounds()),
                                   fresh->createComponentSnapshot (fresh->getLocalBounds()));
        EXPECT_LE (d.largest, 6) << "zoom " << zoom << ": " << d.pixels << " pixels differ in " << d.box.toString();
        EXPECT_LT (d.pixels, 2000) << "zoom " << zoom;
    }
}

// While music plays, a tick asks the window to repaint the needle's and the
// segments' small areas, not the meters whole, and a still meter nothing.
TEST_F (KeptPlate, ATickAsksToRepaintOnlyWhatMoved)
{
    auto editor = open (1.0f);
    editor->setVisible (true);
    auto* window = new WindowAreas();
    editor->setCachedComponentImage (window);
    (void) editor->createComponentSnapshot (editor->getLocalBounds());

    processor.showMeters ({ .inputDb = -20.0f, .outputDb = -20.0f, .grDb = 5.0f });
    for (int tick = 0; tick < 40; ++tick)
        editor->timerCallback(); // needle and segments come to rest
    window->areas.clear();
    editor->timerCallback();
    EXPECT_TRUE (window->areas.isEmpty()) << "still meters asked for a repaint";

    processor.showMeters ({ .inputDb = -19.0f, .outputDb = -24.0f, .grDb = 5.5f });
    editor->timerCallback();
    const auto gr = editor->meters.grMeter.getBoundsInParent(), in = editor->master.inMeter.getBoundsInParent(),
               out = editor->master.outMeter.getBoundsInParent();
    ASSERT_FALSE (window->areas.isEmpty());
    int asked = 0;
    for (auto r : window->areas)
    {
        EXPECT_TRUE (gr.contains (r) || in.contains (r) || out.contains (r)) << r.toString();
        asked += r.getWidth() * r.getHeight();
    }
    EXPECT_LT (asked, (gr.getWidth() * gr.getHeight() + in.getWidth() * in.getHeight()) / 3);
}
