#include "KeptChild.h"

namespace ui
{

KeptChild& KeptChild::keep (juce::Component& child, juce::Colour background)
{
    auto* kept = new KeptChild (child, background);
    child.setCachedComponentImage (kept);
    return *kept;
}

bool KeptChild::hidesParent() const noexcept
{
    // When the parent's own paint is clipped away under the child.
    return child.isVisible() && ! child.isTransformed() && child.isOpaque() && child.getAlpha() >= 1.0f;
}

void KeptChild::paintUnder (juce::Graphics& g)
{
    if (g.getInternalContext().isVectorDevice())
    {
        g.fillAll (fill); // a printer gets the strokes: the child paints itself
        return;
    }
    if (bringUpToDate (g.getInternalContext().getPhysicalPixelScaleFactor()))
        copy (g);
}

void KeptChild::paint (juce::Graphics& g)
{
    if (g.getInternalContext().isVectorDevice())
    {
        child.paintEntireComponent (g, false);
        return;
    }
    if (! hidesParent())
        return; // the parent's paint copied the picture, this area included
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (-child.getPosition());
    if (bringUpToDate (g.getInternalContext().getPhysicalPixelScaleFactor()))
        copy (g);
}

bool KeptChild::invalidateAll()
{
    if (auto* parent = child.getParentComponent())
        stale = parent->getLocalBounds();
    return true; // the window repaints the area too
}

bool KeptChild::invalidate (const juce::Rectangle<int>& area)
{
    auto inParent = (area + child.getPosition()).toFloat();
    if (child.isTransformed())
        inParent = inParent.transformedBy (child.getTransform());
    stale.add (inParent.getSmallestIntegerContainer());
    return true;
}

void KeptChild::releaseResources()
{
    picture = {};
    scale = 0.0f;
}

bool KeptChild::bringUpToDate (float pixelScale)
{
    auto* parent = child.getParentComponent();
    if (parent == nullptr)
        return false;
    const int w = juce::roundToInt ((float) parent->getWidth() * pixelScale);
    const int h = juce::roundToInt ((float) parent->getHeight() * pixelScale);
    if (w <= 0 || h <= 0)
        return false;
    if (pixelScale != scale || picture.getWidth() != w || picture.getHeight() != h)
    {
        // The format a snapshot of the parent is drawn in, so every blend rounds the same.
        picture = juce::Image (parent->isOpaque() ? juce::Image::RGB : juce::Image::ARGB, w, h, false);
        scale = pixelScale;
        stale = parent->getLocalBounds();
    }
    stale.clipTo (parent->getLocalBounds());
    if (stale.isEmpty())
        return true;

    juce::RectangleList<int> pixels;
    for (auto r : stale)
        pixels.add ((r.toFloat() * pixelScale).getSmallestIntegerContainer());
    stale.clear();
    ++areas;

    juce::Graphics pg (picture);
    if (! pg.reduceClipRegion (pixels))
        return true;
    // As fresh as a snapshot's image where the child hides the parent's
    // paint (elsewhere an opaque background replaces every pixel), then
    // painted as in the snapshot.
    if (hidesParent() || ! fill.isOpaque())
    {
        auto& context = pg.getInternalContext();
        context.saveState();
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (pixels.getBounds(), true);
        context.restoreState();
    }
    pg.addTransform (juce::AffineTransform::scale (pixelScale));
    paintAsParentDoes (pg);
    return true;
}

void KeptChild::paintAsParentDoes (juce::Graphics& g) const
{
    const auto clipBounds = g.getClipBounds();
    {
        juce::Graphics::ScopedSaveState state (g);
        if (hidesParent())
            g.excludeClipRegion (child.getBounds().getIntersection (clipBounds));
        if (! g.isClipEmpty())
            g.fillAll (fill);
    }
    if (! child.isVisible())
        return;

    juce::Graphics::ScopedSaveState state (g);
    if (child.isTransformed())
        g.addTransform (child.getTransform());
    else if (! clipBounds.intersects (child.getBounds()))
        return;
    if (g.reduceClipRegion (child.getBounds()))
    {
        g.setOrigin (child.getPosition());
        child.paintEntireComponent (g, false);
    }
}

void KeptChild::copy (juce::Graphics& g) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

} // namespace ui
