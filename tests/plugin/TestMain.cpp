#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Processors start timers, which need a message manager on this thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
