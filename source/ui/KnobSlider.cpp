#include "KnobSlider.h"

namespace ui
{

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus (true);
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    dragProportion = valueToProportionOfLength (getValue());
    lastDrag = e.position;
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;

    // Each event adds what the mouse moved since the last, so pressing or
    // letting go of Shift in mid-drag never makes the knob jump.
    const auto moved = e.position - lastDrag;
    lastDrag = e.position;
    const double scale = e.mods.isShiftDown() ? fineDrag : 1.0;
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + (double) (moved.x - moved.y) / dragPixels * scale);
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || ! isScrollWheelEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel); // let the editor scroll
        return;
    }

    // A mouse notch is one step; a touchpad's small deltas add up to one.
    const float delta = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                        * (wheel.isReversed ? -1.0f : 1.0f);
    wheelTravel += delta;
    if (std::abs (wheelTravel) < 0.05f)
        return;
    const int direction = wheelTravel > 0.0f ? 1 : -1;
    wheelTravel = 0.0f;
    nudge (direction, e.mods.isShiftDown());
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        nudge (1, fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        nudge (-1, fine);
    else if (code == juce::KeyPress::pageUpKey)
        nudge (10, false);
    else if (code == juce::KeyPress::pageDownKey)
        nudge (-10, false);
    else if (code == juce::KeyPress::returnKey && ! key.getModifiers().isAnyModifierKeyDown())
        showTextBox(); // type a value, as a click on it would
    else if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        ScopedDragNotification gesture (*this);
        setValue (code == juce::KeyPress::homeKey ? getMinimum() : getMaximum(), juce::sendNotificationSync);
    }
    else
        return false;
    return true;
}

void KnobSlider::nudge (int count, bool fine)
{
    if (! isEnabled() || count == 0)
        return;

    const double from = valueToProportionOfLength (getValue());
    double to = juce::jlimit (0.0, 1.0, from + count * (fine ? fineStep : step));

    // On a switch the next position may lie further than a step: go on until
    // the knob shows something else, a fine step at a time.
    if (stepped)
    {
        const auto shown = getTextFromValue (getValue());
        const double direction = count > 0 ? fineStep : -fineStep;
        while (to > 0.0 && to < 1.0 && getTextFromValue (proportionOfLengthToValue (to)) == shown)
            to = juce::jlimit (0.0, 1.0, to + direction);
    }

    // A step shorter than the parameter's own grid still moves it one notch.
    double target = proportionOfLengthToValue (to);
    if (const double interval = getInterval(); interval > 0.0 && std::abs (target - getValue()) < interval * 0.5)
        target = juce::jlimit (getMinimum(), getMaximum(), getValue() + (count > 0 ? interval : -interval));

    ScopedDragNotification gesture (*this);
    setValue (target, juce::sendNotificationSync);
}

} // namespace ui
