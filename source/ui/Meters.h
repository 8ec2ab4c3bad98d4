#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

// A backlit moving-needle gain-reduction meter in a bezel. The owner writes
// `gr` and repaints; the meter has no timer or ballistics of its own.
class GrMeter : public juce::Component
{
public:
    ~GrMeter() override = default;
    void paint (juce::Graphics& g) override;

    float gr = 0.0f; // dB of reduction, positive

    // Moves the needle, repainting only where it was and where it now is.
    void showReduction (float reductionDb);

    // What the needle and its shadow cover on a w x h meter at a reduction.
    static juce::Rectangle<float> needleArea (float w, float h, float reductionDb) noexcept;

    // Where a reduction sits on the scale, 0 (20 dB, left) to 0.9 (none).
    static float scaleFraction (float reductionDb) noexcept;

    // Needle angle in radians, clockwise from straight up.
    static float needleAngle (float reductionDb) noexcept;

    // The dial of a w x h meter: the point at `angle` and `reach` of the way
    // from the needle's pivot to the scale (1: on the scale's arc).
    static juce::Point<float> dialPoint (float w, float h, float reach, float angle) noexcept;

    // Where the "COMPRESSION" legend is written on a w x h meter.
    static juce::Rectangle<float> legendArea (float w, float h) noexcept;
};

// A one-line LED segment level meter, -60 to +6 dB, with an engraved caption.
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (juce::String caption = {}) : label (std::move (caption)) {}
    ~LevelMeter() override = default;
    void paint (juce::Graphics& g) override;

    juce::String label;
    float db = -60.0f;

    // Shows a level, repainting only the segments that light up or go out.
    void showLevel (float levelDb);

    // The segments of a w x h meter lit at one level and dark at the other (empty if none).
    static juce::Rectangle<float> segmentsBetween (float w, float h, float dbA, float dbB) noexcept;

    // Segment count for a bar `barWidth` units wide, and what segment i stands for.
    static int segmentCount (float barWidth) noexcept;
    static float segmentLevel (int index, int count) noexcept;
    static juce::Colour segmentColour (float levelDb, bool lit) noexcept;
};

} // namespace ui
