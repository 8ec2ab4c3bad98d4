#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

// A child component and everything on it, kept as one picture the size of
// its parent at the screen's pixel density. A repaint inside the child marks
// its area of the picture stale; the next paint draws only the stale areas,
// exactly as the parent would draw the child there, and copies the rest, so a
// frame costs what changed whatever the zoom. The picture is drawn as the
// parent's snapshot draws it, so a snapshot is the same, pixel for pixel,
// with or without the picture.
class KeptChild : private juce::CachedComponentImage
{
public:
    // Keeps `child`, which then owns this. `background` is what the parent's
    // paint fills under the child; the parent's paint must call paintUnder().
    static KeptChild& keep (juce::Component& child, juce::Colour background);

    // The parent's whole paint: its background, and the child as kept.
    void paintUnder (juce::Graphics& g);

    // How many areas were drawn afresh since the child was kept (for tests and benchmarks).
    int areasDrawn() const noexcept { return areas; }

private:
    KeptChild (juce::Component& c, juce::Colour background) : child (c), fill (background) {}

    // Instead of the child's own paint: nothing, unless the parent's paint
    // cannot reach under the child (opaque and untransformed, it hides it).
    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    bool hidesParent() const noexcept;
    // Draws the stale areas; false when there is nothing to show.
    bool bringUpToDate (float pixelScale);
    void paintAsParentDoes (juce::Graphics& g) const;
    void copy (juce::Graphics& g) const;

    juce::Component& child;
    const juce::Colour fill;
    juce::Image picture;
    float scale = 0.0f;
    juce::RectangleList<int> stale; // in the parent's units
    int areas = 0;
};

} // namespace ui
