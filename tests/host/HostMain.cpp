#include "VirtualDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

// The host check opens plug-in editors, so it needs an X display of its own.
// JUCE must not start before it exists.
VirtualDisplay* testDisplay = nullptr;

int main (int argc, char** argv)
{
    // User presets that the hosted plug-ins and the renderer save land in a
    // folder of this run's, never in the user's own: every instance reads
    // the variable when it is made, so it is set before any is.
    auto dataHome = (std::filesystem::temp_directory_path() / "vuvezed-host-XXXXXX").string();
    if (mkdtemp (dataHome.data()) == nullptr)
    {
        std::cerr << "host_tests: no scratch folder for user presets could be made\n";
        return 1;
    }
    setenv ("XDG_DATA_HOME", dataHome.c_str(), 1);

    int result = 0;
    {
        VirtualDisplay display;
        testDisplay = &display;
        if (! display.ok())
            std::cerr << "host_tests: " << display.error() << "; the editor checks will fail\n";
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
        testDisplay = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all (dataHome, ignored);
    return result;
}
