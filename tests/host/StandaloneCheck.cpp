// The Standalone as a user starts it: a process of its own on an X display.

#include "VirtualDisplay.h"
#include "../StateBlocks.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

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

// The Standalone restores its last state at every launch: a state nested tens
// of thousands of elements deep (a damaged settings file) must not keep it
// from starting. It starts, shows its window and keeps running.
TEST (Standalone, StartsDespiteADeeplyNestedSavedState)
{
    VirtualDisplay screen ("1920x1080x24");
    ASSERT_TRUE (screen.ok()) << screen.error();

    juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const auto config = home.getFile().getChildFile (".config");
    ASSERT_TRUE (config.createDirectory());

    const auto block = stateBlocks::around (stateBlocks::nested (40000));

    // Where and how the Standalone keeps its state between launches.
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", "filterState");
    value->setAttribute ("val", block.toBase64Encoding());
    ASSERT_TRUE (settings.writeTo (config.getChildFile ("TAMSEL Vuvezed.settings")));

    juce::ChildProcess app;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (app.start (juce::StringArray { "env", "HOME=" + home.getFile().getFullPathName(), VUVEZED_STANDALONE }, 0));
    VirtualDisplay::Box window;
    for (int i = 0; i < 300 && window.width == 0 && app.isRunning(); ++i)
    {
        juce::Thread::sleep (20);
        window = screen.windowTitled ("TAMSEL Vuvezed");
    }
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    juce::Thread::sleep (500);
    const bool running = app.isRunning();
    app.kill();
    home.getFile().deleteRecursively();

    EXPECT_GT (window.width, 0) << "no window appeared";
    EXPECT_TRUE (running) << "the Standalone stopped";
    std::cout << "window after " << took << " ms\n";
}

// A settings file the program cannot have written: a FIFO, which would hold
// the start for ever, and a file of 64 MB, which it would read whole. It
// starts within seconds with default settings, says so once (on stderr and in
// a notice window), quits cleanly when its window is closed and leaves the
// file as it was.
class OddSettingsFile : public ::testing::TestWithParam<const char*>
{
};

TEST_P (OddSettingsFile, StartsWithDefaultsAndLeavesItAsItIs)
{
    VirtualDisplay screen ("1920x1080x24");
    ASSERT_TRUE (screen.ok()) << screen.error();

    juce::TemporaryFile home;
    const auto config = home.getFile().getChildFile (".config");
    ASSERT_TRUE (config.createDirectory());
    const auto path = config.getChildFile ("TAMSEL Vuvezed.settings").getFullPathName().toStdString();
    const std::string kind = GetParam();
    if (kind == "fifo")
        ASSERT_EQ (mkfifo (path.c_str(), 0644), 0);
    else
    {
        const int fd = open (path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (ftruncate (fd, 64 << 20), 0);
        close (fd);
    }
    struct stat before {};
    ASSERT_EQ (stat (path.c_str(), &before), 0);

    juce::ChildProcess app;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (
        app.start (juce::StringArray { "env", "HOME=" + home.getFile().getFullPathName(), VUVEZED_STANDALONE }));
    VirtualDisplay::Box window, notice;
    for (int i = 0; i < 250 && (window.width == 0 || notice.width == 0) && app.isRunning(); ++i)
    {
        juce::Thread::sleep (20);
        window = screen.windowTitled ("TAMSEL Vuvezed");
        notice = screen.windowTitled ("Settings not read");
    }
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    // Closed as a user closes it; asked again while it is still starting up and misses the first request.
    bool closed = false, quit = false;
    for (int i = 0; i < 25 && ! quit; ++i)
    {
        closed = screen.closeWindowTitled ("TAMSEL Vuvezed") || closed;
        quit = app.waitForProcessToFinish (200);
    }
    if (! quit)
        app.kill();
    const auto output = app.readAllProcessOutput();
    struct stat after {};
    const bool stillThere = stat (path.c_str(), &after) == 0;
    home.getFile().deleteRecursively();

    EXPECT_GT (window.width, 0) << "no window within 5 s";
    EXPECT_GT (notice.width, 0) << "no notice in a window";
    EXPECT_TRUE (closed && quit) << "did not quit when its window was closed";
    EXPECT_EQ (app.getExitCode(), 0u);
    int notices = 0;
    for (const auto& line : juce::StringArray::fromLines (output))
        notices += line.contains ("so it was not read") ? 1 : 0;
    EXPECT_EQ (notices, 1) << output;
    ASSERT_TRUE (stillThere);
    EXPECT_EQ (after.st_mode, before.st_mode);
    EXPECT_EQ (after.st_size, before.st_size);
    EXPECT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::cout << "window after " << took << " ms\n";
}

INSTANTIATE_TEST_SUITE_P (Kinds, OddSettingsFile, ::testing::Values ("fifo", "large"),
                          [] (const auto& info) { return std::string (info.param); });
