#include "FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace presets
{

namespace
{
// A writer holds the folder for a listing and one small file; a holder
// this slow is stuck (stopped in a debugger, a hung mount), and the message
// thread that waits must not hang with it.
constexpr int patienceMs = 5000;
} // namespace

FolderLock::FolderLock (const juce::File& folder)
{
    fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // the work that follows says what is wrong with the folder
    const auto start = juce::Time::getMillisecondCounter();
    int pauseMs = 1;
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // no locks on this file system
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) patienceMs)
        {
            why = "another program has been writing in " + folder.getFullPathName() + " for "
                  + juce::String (patienceMs / 1000) + " seconds; try again";
            ::close (fd);
            fd = -1;
            return;
        }
        juce::Thread::sleep (pauseMs);
        pauseMs = juce::jmin (pauseMs * 2, 16);
    }
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close (fd); // lets go of the lock
}

} // namespace presets
