// The Standalone as a user starts it: a process of its own on an X display.

#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// A small laptop screen: the whole window, frame and bars, must be on it.
TEST (Standalone, OpensEntirelyOnASmallLaptopScreen)
{
    VirtualDisplay screen ("1366x768x24");
    ASSERT_TRUE (screen.ok()) << screen.error();

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { VUVEZED_STANDALONE }, 0));

    // The window appears, then takes the editor's size: wait until it has been still for a second.
    VirtualDisplay::Box window, last;
    int still = 0;
    for (int i = 0; i < 300 && still < 20; ++i)
    {
        juce::Thread::sleep (50);
        window = screen.windowTitled ("TAMSEL Vuvezed");
        const bool same = window.width > 0 && window.x == last.x && window.y == last.y && window.width == last.width
                          && window.height == last.height;
        still = same ? still + 1 : 0;
        last = window;
    }
    app.kill();

    ASSERT_GT (window.width, 0) << "no window appeared";
    EXPECT_GE (window.x, 0);
    EXPECT_GE (window.y, 0);
    EXPECT_LE (window.x + window.width, 1366) << window.x << " + " << window.width;
    EXPECT_LE (window.y + window.height, 768) << window.y << " + " << window.height;
    EXPECT_GE (window.width, 1100) << "far smaller than the screen allows";
}
