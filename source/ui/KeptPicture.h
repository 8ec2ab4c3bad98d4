#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// A picture of something that seldom changes: drawn afresh only when the
// owner says it is stale or the size or pixel density changed, and otherwise
// copied to the screen as it is.
class KeptPicture
{
public:
    // Paints `width` x `height` units at the context's pixel density;
    // `draw (juce::Graphics&)` runs only when the picture must be redrawn.
    template <typename Draw>
    void paint (juce::Graphics& g, int width, int height, bool stale, Draw&& draw)
    {
        // A vector device (a printer, a reader of what is drawn) gets the strokes themselves.
        if (g.getInternalContext().isVectorDevice())
        {
            draw (g);
            return;
        }
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = juce::roundToInt ((float) width * scale), h = juce::roundToInt ((float) height * scale);
        if (w <= 0 || h <= 0)
            return;
        if (stale || scale != drawnScale || image.getWidth() != w || image.getHeight() != h)
        {
            if (image.getWidth() != w || image.getHeight() != h)
                image = juce::Image (juce::Image::ARGB, w, h, true);
            else
                image.clear (image.getBounds());
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            draw (ig);
            drawnScale = scale;
            ++draws;
        }
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }

    bool isDrawn() const noexcept { return draws > 0; }
    int drawCount() const noexcept { return draws; }

private:
    juce::Image image;
    float drawnScale = 0.0f;
    int draws = 0;
};

} // namespace ui
