#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

// The dial of a knob, with a hand feel that is the same on every knob: drags
// move it relative to where the mouse was (Shift ten times finer), a wheel
// notch or an arrow key moves it one step (Shift: a fine step), Page Up/Down
// ten steps, Home and End to the ends, Return opens the value box; a
// double-click returns it to the default. Every move is one host gesture.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // Moves `count` steps up (or down when negative), as an arrow key does.
    void nudge (int count, bool fine);

    // Pixels of mouse travel (up or right) for the whole range.
    static constexpr double dragPixels = 220.0;
    // Shares of the travel: one step, and one fine step (Shift).
    static constexpr double step = 0.01;
    static constexpr double fineStep = 0.001;
    static constexpr double fineDrag = 0.1;

    // A switch with a few positions on the desk shown: a step then goes to the
    // next position, however far that is. The editor sets it per desk.
    bool stepped = false;

private:
    double dragProportion = 0.0; // unsnapped, so fine drags add up over small moves
    juce::Point<float> lastDrag;
    float wheelTravel = 0.0f;
};

} // namespace ui
