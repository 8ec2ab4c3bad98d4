#include "WatchedFileStream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Seen
{
    juce::int64 size = 0, modified = 0;
};

bool look (int fd, Seen& seen)
{
    struct stat st;
    if (::fstat (fd, &st) != 0)
        return false;
    seen.size = (juce::int64) st.st_size;
    seen.modified = (juce::int64) st.st_mtim.tv_sec * 1000000000 + (juce::int64) st.st_mtim.tv_nsec;
    return true;
}
} // namespace

WatchedFileStream::WatchedFileStream (const juce::File& file)
{
    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    Seen seen;
    if (fd < 0 || ! look (fd, seen))
    {
        whyNotOpen = std::strerror (errno);
        if (fd >= 0)
            ::close (fd);
        fd = -1;
        return;
    }
    sizeAtOpen = seen.size;
    modifiedAtOpen = seen.modified;
}

WatchedFileStream::~WatchedFileStream()
{
    if (fd >= 0)
        ::close (fd);
}

bool WatchedFileStream::changed()
{
    if (cutShort || failedWith != 0)
        return true;
    Seen now;
    // A file that can no longer be looked at cannot be trusted either.
    return fd < 0 || ! look (fd, now) || now.size != sizeAtOpen || now.modified != modifiedAtOpen;
}

juce::String WatchedFileStream::readError() const
{
    return failedWith != 0 ? juce::String (std::strerror (failedWith)) : juce::String();
}

juce::int64 WatchedFileStream::getTotalLength()
{
    Seen now;
    return fd >= 0 && look (fd, now) ? now.size : 0;
}

bool WatchedFileStream::isExhausted()
{
    return position >= getTotalLength();
}

int WatchedFileStream::read (void* destBuffer, int maxBytesToRead)
{
    if (fd < 0 || maxBytesToRead <= 0)
        return 0;
    auto* dest = static_cast<char*> (destBuffer);
    int got = 0;
    while (got < maxBytesToRead)
    {
        const auto n = ::pread (fd, dest + got, (size_t) (maxBytesToRead - got), (off_t) (position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failedWith = errno;
        if (n <= 0)
            break;
        got += (int) n;
    }
    // Short of the end the file had when opened: another program cut it.
    if (got < maxBytesToRead && position + got < sizeAtOpen)
        cutShort = true;
    position += got;
    return got;
}

bool WatchedFileStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0)
        return false;
    position = newPosition;
    return true;
}
