#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Starts a private Xvfb for the life of this object, on a display number it
// chooses itself, and points DISPLAY at it. Also creates the window-manager atoms a bare server lacks; JUCE
// looks some of them up without creating them and then sets properties with
// atom 0, which the server refuses.
class VirtualDisplay
{
public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit VirtualDisplay (const std::string& screen = "1920x1080x24");
    ~VirtualDisplay();

    bool ok() const noexcept { return display != nullptr; }

    // A left click at a screen position, through the X server's test
    // extension: the server routes it to whichever window is there, as it
    // would a user's.
    bool click (int x, int y) const;

    // A key pressed and released as a user's keyboard sends it, with the
    // `held` keys (keysyms too, XK_Control_L say) down around it.
    bool key (unsigned long keysym, const std::vector<unsigned long>& held = {}) const;

    // Printable ASCII typed key by key, with Shift where the keyboard map
    // wants it (capitals, most punctuation).
    bool type (const std::string& text) const;

    // The window holding the X input focus: 0 for none, 1 when it follows
    // the pointer (a bare server's start, with no window manager to move it).
    unsigned long inputFocus() const;

    // Width and height of every viewable window below `window` that another
    // X client (the plug-in, in a host) created.
    std::vector<std::pair<int, int>> foreignWindowSizes (unsigned long window) const;

    // The first such window `width` x `height` in size; 0 while there is none.
    unsigned long foreignWindowSized (unsigned long window, int width, int height) const;

    struct Box
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Where the top-level window titled `title` lies on the screen, frame and
    // all; width 0 while there is none.
    Box windowTitled (const std::string& title) const;

    // Asks the top-level window titled `title` to close, as a window manager
    // does when the user closes it; false while there is none.
    bool closeWindowTitled (const std::string& title) const;

    // Screen pixels (0xRRGGBB) of a rectangle, every `step`-th in each
    // direction; empty when the rectangle cannot be read.
    std::vector<uint32_t> sample (int x, int y, int w, int h, int step) const;
    const std::string& error() const noexcept { return problem; }

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

private:
    struct Shown
    {
        unsigned long id;
        int width, height;
    };
    std::vector<Shown> foreignWindows (unsigned long window) const;
    unsigned long topLevelTitled (const std::string& title) const;
    bool press (unsigned long keysym, bool down) const;

    int server = -1;          // pid of our Xvfb, or -1
    void* display = nullptr;  // our own connection, held so the atoms stay
    std::string problem;
};

// The display of this test run, made in main() before JUCE starts.
extern VirtualDisplay* testDisplay;
