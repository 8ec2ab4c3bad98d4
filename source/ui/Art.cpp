/*
 * Loads embedded artwork and paints it at half its pixel size, either as a frame whose middle
 * stretches or as a repeating fill. Empty data gives an invalid image, for which the frame painter
 * draws nothing. Both painters leave their opacity or fill set on the graphics context.
 */
#include "Art.h"

namespace art
{

juce::Image picture (const char* data, int size)
{
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

void nine (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, int border)
{
    // Images are painted at the context's current opacity, so a translucent colour set earlier
    // would fade the frame.
    g.setOpacity (1.0f);
    if (border <= 0)
        return;

    const int w = image.isValid() ? image.getWidth() : 0;
    const int h = image.isValid() ? image.getHeight() : 0;
    const float b = (float) border;
    const float c = b / 2.0f;

    // A border of 40 gives corners of 20 units. In an area only 30 wide the middle column measures
    // -10 and is skipped, and the corners overlap.
    const float xs[4] = { area.getX(), area.getX() + c, area.getRight() - c, area.getRight() };
    const float ys[4] = { area.getY(), area.getY() + c, area.getBottom() - c, area.getBottom() };
    const int sx[4] = { 0, border, w - border, w };
    const int sy[4] = { 0, border, h - border, h };
    const float sw = (float) (w - 2 * border);
    const float sh = (float) (h - 2 * border);

    // The left, top and middle cells reach 0.75 units into their neighbours so
    // that antialiasing leaves no hairline between them.
    const float fx[3] = { (xs[1] - xs[0] + 0.75f) / b, (xs[2] - xs[1] + 0.75f) / sw, (xs[3] - xs[2]) / b };
    const float fy[3] = { (ys[1] - ys[0] + 0.75f) / b, (ys[2] - ys[1] + 0.75f) / sh, (ys[3] - ys[2]) / b };

    for (int row = 0; row < 3; ++row)
    {
        if (ys[row + 1] - ys[row] <= 0.0f || (row == 1 && sh <= 0.0f))
            continue;
        for (int col = 0; col < 3; ++col)
        {
            // When the borders use up the whole image, sw is zero or less and fx[1] is unusable,
            // so the middle column must be skipped.
            if (xs[col + 1] - xs[col] <= 0.0f || (col == 1 && sw <= 0.0f))
                continue;
            const juce::Rectangle<int> source (sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            if (source.isEmpty() || ! image.isValid())
                continue;
            const auto cell = image.getClippedImage (source);
            if (! cell.isValid() || cell.getWidth() <= 0 || cell.getHeight() <= 0)
                continue;
            g.drawImageTransformed (cell, juce::AffineTransform::scale (fx[col], fy[row]).translated (xs[col], ys[row]));
        }
    }
}

void tile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Point<float> origin)
{
    // The shift follows the halving, so origin is in drawing units: a 64-pixel picture repeats
    // every 32 units from there.
    g.setFillType (juce::FillType (image, juce::AffineTransform::scale (0.5f).translated (origin.x, origin.y)));
    g.fillRect (area);
}

} // namespace art
