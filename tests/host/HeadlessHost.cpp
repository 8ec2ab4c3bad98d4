// vuvezed-headless-host FORMAT BUNDLE [URI] [--editor | --editor-in WINDOW]
//
// Loads the plug-in (FORMAT vst3 or lv2) the way a host without a display
// does: creates the instance, prepares it, processes blocks, saves its state,
// restores it into a second instance, processes again and releases both;
// with --editor it also asks for the editor, inside a window of its own when
// DISPLAY names a display (--editor-in offers the X window WINDOW instead).
// Says each step on a line of its own; exits 0 when every step worked.

#include "HeadlessHost.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 40;

// Seeded noise and a tone on every input; false when any output is not a finite sample.
bool processBlocks (HeadlessPlugin& plugin)
{
    std::vector<std::vector<float>> in (4, std::vector<float> (blockSize)), out (2, std::vector<float> (blockSize));
    uint32_t seed = 1;
    for (int b = 0; b < blocks; ++b)
    {
        for (size_t c = 0; c < in.size(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const double t = (b * blockSize + i) / sampleRate, noise = (seed >> 8) / 8388608.0 - 1.0;
                in[c][(size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * 440.0 * t) + 0.1 * noise);
            }
        std::vector<const float*> inputs;
        for (auto& c : in)
            inputs.push_back (c.data());
        std::vector<float*> outputs;
        for (auto& c : out)
            outputs.push_back (c.data());
        if (! plugin.process (inputs, outputs, blockSize))
            return false;
        for (auto& c : out)
            for (float v : c)
                if (! std::isfinite (v))
                    return false;
    }
    return true;
}

std::unique_ptr<HeadlessPlugin> load (const std::string& format, const std::string& bundle, const std::string& uri)
{
    std::string error;
    auto plugin = format == "vst3" ? loadVst3 (bundle, error) : loadLv2 (bundle, uri, error);
    if (plugin == nullptr)
        std::cout << "load failed: " << error << std::endl;
    else if (! plugin->prepare (sampleRate, blockSize))
    {
        std::cout << "prepare failed" << std::endl;
        plugin->release();
        return nullptr;
    }
    return plugin;
}
} // namespace

ParentWindow::ParentWindow()
{
    auto* x = XOpenDisplay (nullptr);
    if (x == nullptr)
        return;
    display = x;
    window = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 1600, 900, 0, 0, 0);
    XMapWindow (x, window);
    XSync (x, False);
}

ParentWindow::~ParentWindow()
{
    if (display == nullptr)
        return;
    auto* x = static_cast<Display*> (display);
    XDestroyWindow (x, window);
    XCloseDisplay (x);
}

std::pair<int, int> ParentWindow::childSize() const
{
    if (display == nullptr)
        return {};
    auto* x = static_cast<Display*> (display);
    XSync (x, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::pair<int, int> size;
    if (XQueryTree (x, window, &root, &parent, &children, &count) != 0 && count > 0)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (x, children[0], &attributes) != 0)
            size = { attributes.width, attributes.height };
    }
    if (children != nullptr)
        XFree (children);
    return size;
}

int main (int argc, char* argv[])
{
    if (argc < 3 || (std::strcmp (argv[1], "vst3") != 0 && std::strcmp (argv[1], "lv2") != 0))
    {
        std::cerr << "usage: vuvezed-headless-host vst3|lv2 BUNDLE [URI] [--editor | --editor-in WINDOW]\n";
        return 2;
    }
    const std::string format = argv[1], bundle = argv[2];
    std::string uri;
    bool editor = false;
    unsigned long offeredParent = 0;
    for (int i = 3; i < argc; ++i)
        if (std::strcmp (argv[i], "--editor") == 0)
            editor = true;
        else if (std::strcmp (argv[i], "--editor-in") == 0 && i + 1 < argc)
        {
            editor = true;
            offeredParent = std::strtoul (argv[++i], nullptr, 0);
        }
        else
            uri = argv[i];

    auto first = load (format, bundle, uri);
    if (first == nullptr)
        return 1;
    std::cout << "loaded" << std::endl;

    if (! processBlocks (*first))
    {
        std::cout << "processing failed" << std::endl;
        return 1;
    }
    std::cout << "processed " << blocks << " blocks of " << blockSize << std::endl;

    const auto state = first->saveState();
    if (state.empty())
    {
        std::cout << "no state saved" << std::endl;
        return 1;
    }

    if (editor && offeredParent != 0)
        std::cout << "editor: " << first->showEditor (offeredParent, 1500, [] { return std::string(); }) << std::endl;
    else if (editor)
    {
        // Only here does the host itself need a display.
        ParentWindow parent;
        const auto look = [&parent]
        {
            const auto [width, height] = parent.childSize();
            return ", window inside " + std::to_string (width) + "x" + std::to_string (height);
        };
        std::cout << "editor: " << first->showEditor (parent.id(), 1500, look) << std::endl;
    }
    first->release();
    first = nullptr;

    auto second = load (format, bundle, uri);
    if (second == nullptr)
        return 1;
    if (! second->restoreState (state) || ! processBlocks (*second))
    {
        std::cout << "restoring failed" << std::endl;
        return 1;
    }
    std::cout << "state of " << state.size() << " bytes restored and played" << std::endl;
    second->release();
    std::cout << "released" << std::endl;
    return 0;
}
