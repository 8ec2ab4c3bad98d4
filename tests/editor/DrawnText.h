#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Paints a component as the screen would (software renderer) and notes every
// letter drawn: its box in pixels, the height of a capital in its font, and
// its ink with the opacity of the layers it was drawn in. With `withText`
// false the letters are left out, which leaves what lies behind them.
class DrawnText : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        juce::Rectangle<float> box; // in pixels of the image
        float capitalHeight = 0.0f; // an 'H' in the same font, in pixels
        juce::Colour ink;           // alpha includes every layer's opacity
        juce::String fontName;
        float fontHeight = 0.0f;
    };

    DrawnText (const juce::Image& image, bool withText) : juce::LowLevelGraphicsSoftwareRenderer (image), text (withText) {}

    // Kept pictures paint straight onto a vector device, so every letter reaches this context.
    bool isVectorDevice() const override { return true; }

    void beginTransparencyLayer (float opacity) override
    {
        layers.push_back (opacity);
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        if (! layers.empty())
            layers.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = stack->font;
        const auto full = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                              .followedBy (stack->transform.getTransformWith (t));
        juce::Path outline;
        if (auto face = font.getTypefacePtr())
        {
            face->getOutlineForGlyph (glyphNumber, outline);
            if (! outline.isEmpty())
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                face->getGlyphPositions ("H", glyphs, offsets);
                juce::Path capital;
                if (! glyphs.isEmpty())
                    face->getOutlineForGlyph (glyphs[0], capital);

                Glyph g;
                g.box = outline.getBoundsTransformed (full);
                g.capitalHeight = capital.getBoundsTransformed (full).getHeight();
                float opacity = 1.0f;
                for (float o : layers)
                    opacity *= o;
                const auto& fill = stack->fillType;
                const auto colour = fill.isColour() ? fill.colour : juce::Colours::transparentBlack;
                g.ink = colour.withMultipliedAlpha (opacity);
                g.fontName = font.getTypefaceName();
                g.fontHeight = font.getHeight();
                glyphs_.push_back (g);
            }
        }
        if (text)
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    const std::vector<Glyph>& glyphs() const noexcept { return glyphs_; }

    // Paints `c` at `scale` into a new image through a recorder.
    static juce::Image paint (juce::Component& c, float scale, bool withText, std::vector<Glyph>* noted = nullptr)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
        {
            DrawnText context (image, withText);
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, true);
            if (noted != nullptr)
                *noted = context.glyphs();
        }
        return image;
    }

private:
    bool text;
    std::vector<float> layers;
    std::vector<Glyph> glyphs_;
};
