#include "Panel.h"

#include "Fonts.h"
#include "PlateInk.h"
#include "ValueText.h"

namespace panels
{
namespace
{
juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((juce::uint8) a);
}

juce::Colour reliefFor (juce::Colour ink)
{
    return luma (ink) > 0.5f ? alpha (juce::Colours::black, 0x73) : alpha (juce::Colours::white, 0x73);
}
} // namespace

void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink, juce::Colour reliefOf)
{
    g.setColour (reliefFor (reliefOf));
    g.drawText (text, area.translated (0.0f, 1.0f), just, false);
    g.setColour (ink);
    g.drawText (text, area, just, false);
}

void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink)
{
    engravedText (g, text, area, just, ink, ink);
}

void engravedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour ink,
                    juce::Colour reliefOf)
{
    const int lines = juce::StringArray::fromLines (text).size();
    g.setColour (reliefFor (reliefOf));
    g.drawFittedText (text, area.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::centred, lines, 1.0f);
    g.setColour (ink);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, lines, 1.0f);
}

void paintFrame (juce::Graphics& g, const PlateStyle& style, juce::Rectangle<int> bounds, const juce::String& title)
{
    const auto& t = style.theme;
    const bool light = style.skin.light;
    const auto r = bounds.toFloat();

    g.setColour (alpha (juce::Colours::white, light ? 0x8c : 0x1a));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 1.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 6.0f, 1.0f);
    g.setColour (alpha (juce::Colours::black, light ? 0x4c : 0x8c));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 6.0f, 1.0f);
    // A light plate's panels stay light enough for dark lettering.
    g.setColour (alpha (t.panelTint, light ? 0x12 : 0x29));
    g.fillRoundedRectangle (r.reduced (3.0f), 6.0f);

    g.setFont (ui::engraved (15.0f, true, 0.28f));
    engravedText (g, title.toUpperCase(), { r.getX() + 18.0f, r.getY() + 10.0f, r.getWidth() - 36.0f, 24.0f },
                  juce::Justification::centredLeft, ui::plateInk (style.skin));

    g.setColour (alpha (t.accent, 0xcc));
    g.fillRect (juce::Rectangle<float> (r.getX() + 16.0f, r.getY() + 36.0f, 40.0f, 1.5f));
}

void restyleValueText (ui::Knob& knob, const DeskTheme& theme)
{
    knob.slider.updateText();
    for (auto* child : knob.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setColour (juce::Label::textColourId,
                              theme.ink.withAlpha ((juce::uint8) (theme.isLight() ? 0xff : 0xd9))); // as the look sets it
}

void titleAfterParameter (juce::Button& button, juce::AudioProcessorValueTreeState& state, const char* id)
{
    if (auto* p = state.getParameter (id))
        button.setTitle (p->getName (64));
}

void showSwitchOnDesk (juce::Button& button, juce::AudioProcessorValueTreeState& state, const char* id, bool onDesk,
                       const juce::String& help)
{
    const auto* p = state.getParameter (id);
    const auto name = p != nullptr ? p->getName (64) : button.getButtonText();
    button.setEnabled (onDesk);
    button.setTitle (onDesk ? name : name + ": " + valuetext::notOnThisDesk);
    button.setTooltip (onDesk ? help : juce::String (valuetext::notOnThisDesk));
}

void setLampColour (std::initializer_list<juce::Button*> buttons, juce::Colour colour)
{
    for (auto* b : buttons)
        b->setColour (juce::ToggleButton::tickColourId, colour);
}

void setDialColour (std::initializer_list<ui::Knob*> knobs, juce::Colour colour)
{
    for (auto* k : knobs)
        k->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
}
} // namespace panels
