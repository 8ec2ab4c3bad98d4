#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Processors start timers, which need a message manager on this thread.
int main (int argc, char** argv)
{
    // User presets go to a folder of this run's own, never the user's.
    const auto data = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("vuvezed-test-data-", "", false);
    data.createDirectory();
    ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);

    // Without a display JUCE tries ":0", which may be the private Xvfb of a
    // host check running beside these tests, and dies when that one stops.
    // These tests draw offscreen; a display given on purpose is kept.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        ::setenv ("DISPLAY", ":65535", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    data.deleteRecursively();
    return result;
}
