#pragma once

#include "KnobSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ui
{

// A labelled rotary control bound to one parameter: an engraved caption over
// a dial with an editable value box. The look draws the dial.
class Knob : public juce::Component
{
public:
    // An unknown parameterId gives a dial that moves but changes nothing.
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& label,
          juce::Colour colour, bool bipolar);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    KnobSlider slider;
    juce::String label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment; // goes first, before the slider it binds

    static constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
    static constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;
};

} // namespace ui
