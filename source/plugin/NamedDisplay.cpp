#include "NamedDisplay.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

bool displayNamed() noexcept
{
    const char* name = std::getenv ("DISPLAY");
    return name != nullptr && *name != '\0';
}

#if VUVEZED_WRAPS_DLSYM
// The framework finds every X function by name in the X library it loads at
// run time (XOpenDisplay too), so the shared code's link sends its dlsym calls
// here (-Wl,--wrap=dlsym) and the display is opened through openNamedDisplay.
extern "C"
{
void* __real_dlsym (void* library, const char* name);
void* __wrap_dlsym (void* library, const char* name);
}

namespace
{
using OpenDisplay = void* (*) (const char*);
std::atomic<OpenDisplay> realOpenDisplay { nullptr };

void* openNamedDisplay (const char* name)
{
    const auto open = realOpenDisplay.load();
    if (open == nullptr || ! displayNamed())
        return nullptr;
    return open (name);
}
} // namespace

void* __wrap_dlsym (void* library, const char* name)
{
    void* symbol = __real_dlsym (library, name);
    if (symbol == nullptr || name == nullptr || std::strcmp (name, "XOpenDisplay") != 0)
        return symbol;
    realOpenDisplay = reinterpret_cast<OpenDisplay> (symbol);
    return reinterpret_cast<void*> (&openNamedDisplay);
}
#endif
