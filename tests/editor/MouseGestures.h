#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse as a user moves it, handed straight to a component.
namespace gestures
{
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}

inline void click (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (mouseAt (c, centre, juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (mouseAt (c, centre, {}));
}

// A drag `up` pixels upward (negative: downward), in `steps` moves.
inline void drag (juce::Slider& s, float up, int steps)
{
    const auto start = s.getLocalBounds().getCentre().toFloat();
    const auto held = juce::ModifierKeys::leftButtonModifier;
    s.mouseDown (mouseAt (s, start, held));
    for (int i = 1; i <= steps; ++i)
        s.mouseDrag (mouseAt (s, start - juce::Point<float> (0.0f, up * (float) i / (float) steps), held));
    s.mouseUp (mouseAt (s, start - juce::Point<float> (0.0f, up), {}));
}
} // namespace gestures
