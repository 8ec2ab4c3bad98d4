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

    // The dial turns from `lowest` to `highest` (kept within the parameter's
    // range, linearly, on the parameter's grid) while the parameter keeps its
    // whole range: a value beyond the travel shows the pointer at that end,
    // and turning writes values inside it.
    void setTravel (double lowest, double highest);

    static constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
    static constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

    KnobSlider slider;
    juce::String label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment; // goes first, before the slider it binds

private:
    juce::Range<double> wholeRange; // the parameter's
    double grid = 0.0;
};

} // namespace ui
