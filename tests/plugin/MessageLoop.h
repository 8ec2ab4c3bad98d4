#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own single step of the message loop on Linux. The plug-in code is
// built without modal loops, so runDispatchLoopUntil is not there to call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Runs timers, async updates and posted messages on this (the message) thread
// for about `milliseconds`, as a host's event loop would.
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
