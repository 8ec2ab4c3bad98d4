// Preloaded into a host run (LD_PRELOAD) to witness X connections without
// letting any through: every connect() to an X server's socket (a path or
// abstract name under /tmp/.X11-unix, or TCP ports 6000-6063) is refused and
// written as a line to the file named by XCONNECT_LOG, with the objects on the
// calling stack (`plugin` when the plug-in's own library is among them,
// `host` otherwise). Any other connect() goes through untouched.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace
{
constexpr const char* socketFolder = "/tmp/.X11-unix/";

// What a connect() to `address` reaches when it is an X server's socket; empty otherwise.
std::string xServerAddress (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return {};
    if (address->sa_family == AF_UNIX)
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const auto start = offsetof (sockaddr_un, sun_path);
        const auto pathBytes = length > start ? length - start : 0;
        if (pathBytes == 0)
            return {};
        const bool abstract = local->sun_path[0] == '\0';
        const char* name = local->sun_path + (abstract ? 1 : 0);
        const auto nameBytes = strnlen (name, pathBytes - (abstract ? 1 : 0));
        const std::string path (name, nameBytes);
        if (path.rfind (socketFolder, 0) != 0)
            return {};
        return (abstract ? "abstract @" : "unix ") + path;
    }
    int port = -1;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET && length >= sizeof (sockaddr_in))
    {
        const auto* in = reinterpret_cast<const sockaddr_in*> (address);
        port = ntohs (in->sin_port);
        inet_ntop (AF_INET, &in->sin_addr, text, sizeof (text));
    }
    else if (address->sa_family == AF_INET6 && length >= sizeof (sockaddr_in6))
    {
        const auto* in = reinterpret_cast<const sockaddr_in6*> (address);
        port = ntohs (in->sin6_port);
        inet_ntop (AF_INET6, &in->sin6_addr, text, sizeof (text));
    }
    if (port < 6000 || port > 6063)
        return {};
    return "tcp " + std::string (text) + " port " + std::to_string (port);
}

// Who asked: the plug-in's library, when it is anywhere on the stack.
std::string caller()
{
    void* frames[64];
    const int count = backtrace (frames, 64);
    std::string objects;
    bool plugin = false;
    for (int i = 1; i < count; ++i)
    {
        Dl_info info {};
        if (dladdr (frames[i], &info) == 0 || info.dli_fname == nullptr)
            continue;
        const std::string name (info.dli_fname);
        if (name.find (".vst3/") != std::string::npos || name.find (".lv2/") != std::string::npos)
            plugin = true;
        const auto base = name.substr (name.find_last_of ('/') + 1);
        if (objects.find (base) == std::string::npos)
            objects += (objects.empty() ? "" : ", ") + base;
    }
    return std::string (plugin ? "plugin" : "host") + " (" + objects + ")";
}

void record (const std::string& what)
{
    const char* logName = getenv ("XCONNECT_LOG");
    if (logName == nullptr || *logName == '\0')
        return;
    const int fd = open (logName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const auto line = what + " from " + caller() + "\n";
    [[maybe_unused]] const auto written = write (fd, line.data(), line.size());
    close (fd);
}

bool refusing()
{
    // XCONNECT_ALLOW=1 lets the connections through (still recorded), for runs on our own display.
    const char* allow = getenv ("XCONNECT_ALLOW");
    return allow == nullptr || strcmp (allow, "1") != 0;
}
} // namespace

extern "C" int connect (int fd, const sockaddr* address, socklen_t length)
{
    using Connect = int (*) (int, const sockaddr*, socklen_t);
    static const auto realConnect = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));

    const auto target = xServerAddress (address, length);
    if (! target.empty())
    {
        const bool refuse = refusing();
        record ((refuse ? "refused " : "allowed ") + target);
        if (refuse)
        {
            errno = ECONNREFUSED;
            return -1;
        }
    }
    return realConnect (fd, address, length);
}
