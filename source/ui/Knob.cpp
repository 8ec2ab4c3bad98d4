/*
 * Ties a dial to one plugin parameter and draws its caption. Construction binds first: the
 * attachment gives the slider the parameter's range and grid, and only then are these noted as the
 * reference that setTravel() narrows. The caption takes its ink from the skin of the look the knob
 * sits under; the dial itself is left to that look, which reads the fill colour and the "bipolar"
 * property stored on the slider here.
 */
#include "Knob.h"

#include "Fonts.h"
#include "PlateInk.h"
#include "TandemLook.h"

namespace ui
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& text,
            juce::Colour colour, bool bipolar)
    : label (text)
{
    auto* parameter = state.getParameter (parameterId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (startAngle, endAngle, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    slider.setVelocityBasedMode (false);
    slider.setMouseDragSensitivity ((int) KnobSlider::dragPixels);
    slider.getProperties().set ("bipolar", bipolar);

    if (parameter != nullptr)
    {
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        slider.setTitle (parameter->getName (64)); // what assistive tools and hosts call it
    }

    wholeRange = slider.getRange();
    grid = slider.getInterval();
    addAndMakeVisible (slider);
}

void Knob::setTravel (double lowest, double highest)
{
    // Cut from the whole range, not the current travel, so a later call can widen the dial again.
    // On a 0 to 10 parameter, -5 to 4 gives 0 to 4, while 12 to 15 shares nothing with it and is
    // ignored.
    const auto travel = wholeRange.getIntersectionWith ({ lowest, highest });
    if (travel.isEmpty() || travel == slider.getRange())
        return;
    slider.setRange (travel, grid);
    // The slider clamped its value to the old travel: show the parameter's own again.
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

Knob::~Knob()
{
    // Ends the binding while the slider it listens to still exists.
    attachment.reset();
}

void Knob::resized()
{
    const int w = getWidth(), h = getHeight();
    const int caption = juce::jmin (h, 18);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, 18);
    slider.setBounds (0, caption, w, h - caption);
}

void Knob::paint (juce::Graphics& g)
{
    const auto& skin = skinOf (*this);
    // Disabled: the dimmed ink itself, no fainter, so the caption still reads on a light plate.
    const auto ink = isEnabled() ? plateInk (skin).withAlpha ((juce::uint8) 0xe6) : plateInkDim (skin);
    plateText (g, skin, label.toUpperCase(), { 0.0f, 0.0f, (float) getWidth(), (float) juce::jmin (getHeight(), 16) },
               juce::Justification::centred, engraved (10.0f, true, 0.2f), ink);
}

} // namespace ui
