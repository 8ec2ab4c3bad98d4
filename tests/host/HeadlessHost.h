#pragma once

// A plug-in as a host without a display of its own holds it (a headless
// session tool, a render farm): straight through the format's own interfaces,
// with no framework and no X code of the host's unless it is asked to show an
// editor.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HeadlessPlugin
{
public:
    virtual ~HeadlessPlugin() = default;

    virtual bool prepare (double sampleRate, int maxBlock) = 0;
    // Two main and two key channels in, two out, `samples` of each.
    virtual bool process (const std::vector<const float*>& in, const std::vector<float*>& out, int samples) = 0;
    virtual std::vector<char> saveState() = 0;
    virtual bool restoreState (const std::vector<char>& state) = 0;
    // Asks for the editor inside `parent`, an X window of the host's (0 when
    // the host has no display), keeps it for `milliseconds` of event handling,
    // adds what `look` sees while it is still open, and closes it; says what came of it.
    virtual std::string showEditor (unsigned long parent, int milliseconds,
                                    const std::function<std::string()>& look) = 0;
    virtual void release() = 0;
};

std::unique_ptr<HeadlessPlugin> loadVst3 (const std::string& bundle, std::string& error);
std::unique_ptr<HeadlessPlugin> loadLv2 (const std::string& bundle, const std::string& uri, std::string& error);

// The host's own X window an editor goes into, on the display DISPLAY names;
// none (ok() false) where there is no display.
class ParentWindow
{
public:
    ParentWindow();
    ~ParentWindow();
    bool ok() const noexcept { return window != 0; }
    unsigned long id() const noexcept { return window; }
    // The size of the first window another client made inside this one; 0 x 0 for none.
    std::pair<int, int> childSize() const;

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
