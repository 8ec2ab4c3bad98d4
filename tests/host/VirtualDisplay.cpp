/*
 * Runs a private Xvfb server as a child process and acts on it as a user and a window manager
 * would: it sends clicks and keys, finds and closes windows by title, and reads pixels back. The
 * constructor starts the server, points DISPLAY at it and then opens the one connection that the
 * other methods share. Without that connection they report false, 0 or an empty result. The
 * destructor closes the connection first and then stops the server.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Starts Xvfb on a display number it picks itself (-displayfd), so parallel
// test runs never race for one. Returns the pid, or -1.
int startXvfb (const std::string& screen, std::string& name)
{
    int fds[2];
    if (pipe (fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Gone with the test, even when the test crashes; and quiet, so that
        // a test runner waiting for the output to end is not held up by it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (const int quiet = open ("/dev/null", O_WRONLY); quiet >= 0)
        {
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
        }
        // The write end stays open across the exec, since pipe() sets no close-on-exec flag, and
        // its number is handed to Xvfb as text.
        close (fds[0]);
        const std::string fd = std::to_string (fds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                "-noreset", static_cast<char*> (nullptr));
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the test process, and the parent then reads end of file.
        _exit (127);
    }
    // The parent must drop its own copy of the write end, or the read below would never see end of
    // file when Xvfb dies early.
    close (fds[1]);
    if (pid < 0)
    {
        close (fds[0]);
        return -1;
    }
    char buffer[32] = {};
    size_t used = 0;
    // The number may arrive in pieces, so reading goes on until a newline, end of file, an error
    // or 31 bytes.
    for (ssize_t n; used < sizeof (buffer) - 1 && (n = read (fds[0], buffer + used, sizeof (buffer) - 1 - used)) > 0;)
    {
        used += (size_t) n;
        if (buffer[used - 1] == '\n')
            break;
    }
    close (fds[0]);
    if (used == 0)
    {
        // No number came, whether the child is still running or already gone. Waiting for it
        // leaves no zombie behind.
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        return -1;
    }
    // For example, the three bytes "99\n" give the name ":99".
    name = ":" + std::string (buffer, buffer[used - 1] == '\n' ? used - 1 : used);
    return pid;
}
} // namespace

VirtualDisplay::VirtualDisplay (const std::string& screen)
{
    // Always a private server: the checks click with a synthetic pointer,
    // which must never land on a real desktop.
    std::string name;
    server = startXvfb (screen, name);
    if (server < 0)
    {
        problem = "Xvfb could not be started (package xvfb)";
        return;
    }
    // Has to come before XOpenDisplay (nullptr), which reads DISPLAY. Programs the test starts
    // later inherit it too.
    setenv ("DISPLAY", name.c_str(), 1);

    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        // `server` keeps its pid here, so the destructor still stops the Xvfb although ok() is
        // false.
        problem = std::string ("cannot open display ") + std::getenv ("DISPLAY");
        return;
    }
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (d, atom, False);
    XSync (d, False);
    display = d;
}

VirtualDisplay::~VirtualDisplay()
{
    // Closed while the server still lives, because Xlib ends the whole process when it finds its
    // connection broken.
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
    // The test also guards kill(): a pid of -1 would signal every process this user may signal.
    if (server > 0)
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
    }
}

bool VirtualDisplay::click (int x, int y) const
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (d, &event, &error, &major, &minor))
        return false;
    // Screen -1 means the one the pointer is on. The release follows the press by 20 ms.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, False, 20);
    XSync (d, False);
    return true;
}

// Only queues the event: key() checks for the test extension beforehand and does the XSync
// afterwards. A keysym that no key carries gives false.
bool VirtualDisplay::press (unsigned long keysym, bool down) const
{
    auto* d = static_cast<Display*> (display);
    const KeyCode code = d != nullptr ? XKeysymToKeycode (d, (KeySym) keysym) : 0;
    if (code == 0)
        return false;
    XTestFakeKeyEvent (d, code, down ? True : False, CurrentTime);
    return true;
}

bool VirtualDisplay::key (unsigned long keysym, const std::vector<unsigned long>& held) const
{
    auto* d = static_cast<Display*> (display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d == nullptr || ! XTestQueryExtension (d, &event, &error, &major, &minor))
        return false;
    bool ok = true;
    // press() stands before `ok` so that every held key is tried even after one fails, while the
    // main key below is struck only if all of them went down.
    for (auto k : held)
        ok = press (k, true) && ok;
    ok = ok && press (keysym, true) && press (keysym, false);
    // Released last to first, whatever happened, so that no key stays down.
    for (auto k = held.rbegin(); k != held.rend(); ++k)
        press (*k, false);
    XSync (d, False);
    return ok;
}

// Stops at the first character it cannot type, and those before it have already been sent. Control
// characters and the bytes of non-ASCII UTF-8 are refused.
bool VirtualDisplay::type (const std::string& text) const
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return false;
    for (const char c : text)
    {
        // Printable ASCII keysyms are the characters' own codes.
        if (c < 0x20 || c > 0x7e)
            return false;
        const auto keysym = (KeySym) (unsigned char) c;
        const KeyCode code = XKeysymToKeycode (d, keysym);
        if (code == 0)
            return false;
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping (d, code, 1, &perCode);
        if (syms == nullptr)
            return false;
        // Entry 0 is what the key gives alone, entry 1 what it gives with Shift. On a key mapped
        // to 'a' and 'A', the text "A" matches entry 1, so Shift is held. A character found in
        // neither is refused.
        const bool plain = perCode > 0 && syms[0] == keysym;
        const bool shifted = perCode > 1 && syms[1] == keysym;
        XFree (syms);
        if (! plain && ! shifted)
            return false;
        if (! key (keysym, shifted ? std::vector<unsigned long> { XK_Shift_L } : std::vector<unsigned long> {}))
            return false;
    }
    return true;
}

unsigned long VirtualDisplay::inputFocus() const
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return 0;
    Window window = 0;
    int revert = 0;
    XGetInputFocus (d, &window, &revert);
    return (unsigned long) window;
}

// Looks only at direct children of the root and takes the first viewable one whose title matches
// exactly, so a window not yet mapped counts as absent.
unsigned long VirtualDisplay::topLevelTitled (const std::string& title) const
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (! XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        // JUCE writes the name as UTF8_STRING, which XFetchName does not return.
        XTextProperty name {};
        XWindowAttributes a {};
        if (XGetWMName (d, children[i], &name) && name.value != nullptr)
        {
            // The length comes from `nitems`, and the title is compared byte for byte.
            if (title == std::string (reinterpret_cast<const char*> (name.value), name.nitems)
                && XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            XFree (name.value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

VirtualDisplay::Box VirtualDisplay::windowTitled (const std::string& title) const
{
    Box box;
    XWindowAttributes a {};
    if (const auto window = topLevelTitled (title);
        window != 0 && XGetWindowAttributes (static_cast<Display*> (display), window, &a))
        box = { a.x, a.y, a.width, a.height };
    return box;
}

bool VirtualDisplay::closeWindowTitled (const std::string& title) const
{
    auto* d = static_cast<Display*> (display);
    const auto window = topLevelTitled (title);
    // Also covers a missing connection, for which the lookup returns 0.
    if (window == 0)
        return false;
    // What a window manager sends when the user closes the window.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. True means
    // only that it was sent: the program may still ignore it, so a caller has to watch for the
    // result.
    const bool sent = XSendEvent (d, window, False, NoEventMask, &event) != 0;
    XSync (d, False);
    return sent;
}

std::vector<uint32_t> VirtualDisplay::sample (int x, int y, int w, int h, int step) const
{
    std::vector<uint32_t> result;
    auto* d = static_cast<Display*> (display);
    if (d == nullptr || w <= 0 || h <= 0 || step <= 0)
        return result;
    XImage* image = XGetImage (d, DefaultRootWindow (d), x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;
    // Row by row from the top left corner. A width of 10 with step 4 reads columns 0, 4 and 8.
    for (int j = 0; j < h; j += step)
        for (int i = 0; i < w; i += step)
            result.push_back ((uint32_t) XGetPixel (image, i, j) & 0xffffffu);
    XDestroyImage (image);
    return result;
}

std::vector<VirtualDisplay::Shown> VirtualDisplay::foreignWindows (unsigned long window) const
{
    std::vector<Shown> result;
    auto* d = static_cast<Display*> (display);
    if (d == nullptr || window == 0)
        return result;

    // Every client's windows share the high bits of their ids (its resource base).
    const unsigned long clientBits = ~0x1fffffUL;
    // For example, window 0x400001 has owner 0x400000, and a child 0x600003 yields 0x600000, so it
    // belongs to another client.
    const unsigned long owner = window & clientBits;

    std::vector<Window> pending { (Window) window };
    while (! pending.empty())
    {
        const Window w = pending.back();
        pending.pop_back();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            continue;
        for (unsigned int k = 0; k < count; ++k)
        {
            // Queued whoever owns it and whether or not it is visible, so foreign windows are
            // found at any depth. The starting window itself is never reported.
            pending.push_back (children[k]);
            XWindowAttributes a;
            if ((children[k] & clientBits) != owner && XGetWindowAttributes (d, children[k], &a) != 0
                && a.map_state == IsViewable)
                result.push_back ({ (unsigned long) children[k], a.width, a.height });
        }
        if (children != nullptr)
            XFree (children);
    }
    return result;
}

std::vector<std::pair<int, int>> VirtualDisplay::foreignWindowSizes (unsigned long window) const
{
    std::vector<std::pair<int, int>> result;
    for (const auto& w : foreignWindows (window))
        result.emplace_back (w.width, w.height);
    return result;
}

// Takes the first exact match in the order of the walk, so two windows of equal size are not told
// apart.
unsigned long VirtualDisplay::foreignWindowSized (unsigned long window, int width, int height) const
{
    for (const auto& w : foreignWindows (window))
        if (w.width == width && w.height == height)
            return w.id;
    return 0;
}
