#pragma once

#include <juce_core/juce_core.h>

// What a file says is printed on one line of a terminal: nothing read from
// it may break the line or send the terminal a control sequence.
inline juce::String printable (const juce::String& text)
{
    juce::String shown;
    for (auto c : text)
        shown += (c < 0x20 || c == 0x7f) ? juce::juce_wchar ('?') : c;
    return shown;
}
