#include "VirtualDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <iostream>

// The host check opens plug-in editors, so it needs an X display of its own.
// JUCE must not start before it exists.
VirtualDisplay* testDisplay = nullptr;

int main (int argc, char** argv)
{
    VirtualDisplay display;
    testDisplay = &display;
    if (! display.ok())
        std::cerr << "host_tests: " << display.error() << "; the editor checks will fail\n";
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
