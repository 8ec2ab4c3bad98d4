#include "ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Linux's limit on one name in a folder, in bytes.
constexpr int maxNameBytes = 255;

// ".<name>.<8 hex>.part", the name cut (at a character boundary) so that the
// whole stays within the limit even when the target's name is near it.
juce::File temporaryBeside (const juce::File& target)
{
    // Files are written from several threads at once (a batch's jobs, two
    // instances saving presets), and JUCE's shared generator is not safe for
    // that: a counter of our own, spread out and mixed with the process.
    static std::atomic<uint32_t> counter { (uint32_t) juce::Time::getHighResolutionTicks() };
    const uint32_t n = (counter.fetch_add (1) * 2654435761u) ^ ((uint32_t) ::getpid() << 16);
    const auto suffix = "." + juce::String::toHexString ((int) n).paddedLeft ('0', 8) + ".part";
    auto name = target.getFileName();
    while (name.isNotEmpty() && 1 + name.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        name = name.dropLastCharacters (1);
    return target.getSiblingFile ("." + name + suffix);
}

// Writes through a buffer to a descriptor, and records the first failure
// instead of losing it: JUCE's own file stream forgets errors of its final
// flush and of close.
class CheckedFileStream : public juce::OutputStream
{
public:
    CheckedFileStream (int descriptor, std::shared_ptr<ReplacingFile::Outcome> sharedOutcome)
        : fd (descriptor), outcome (std::move (sharedOutcome))
    {
        buffer.reserve (bufferBytes);
    }

    ~CheckedFileStream() override
    {
        flush();
        // Some file systems report a lack of space only when the data reaches the disk.
        if (outcome->error == 0 && ::fsync (fd) != 0 && errno != EINVAL)
            outcome->error = errno;
        if (::close (fd) != 0 && outcome->error == 0)
            outcome->error = errno;
        outcome->closed = true;
    }

    void flush() override
    {
        const char* data = buffer.data();
        size_t left = buffer.size();
        while (left > 0 && outcome->error == 0)
        {
            const auto n = ::write (fd, data, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                outcome->error = n < 0 ? errno : ENOSPC;
                break;
            }
            data += n;
            left -= (size_t) n;
        }
        buffer.clear();
    }

    bool setPosition (juce::int64 newPosition) override
    {
        flush();
        if (outcome->error != 0)
            return false;
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        {
            outcome->error = errno;
            return false;
        }
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t bytes) override
    {
        if (outcome->error != 0)
            return false;
        const auto* bytesIn = static_cast<const char*> (data);
        if (buffer.size() + bytes > bufferBytes)
            flush();
        if (bytes >= bufferBytes)
            buffer.assign (bytesIn, bytesIn + bytes), flush();
        else
            buffer.insert (buffer.end(), bytesIn, bytesIn + bytes);
        position += (juce::int64) bytes;
        return outcome->error == 0;
    }

private:
    static constexpr size_t bufferBytes = 1 << 16;
    int fd;
    std::shared_ptr<ReplacingFile::Outcome> outcome;
    std::vector<char> buffer;
    juce::int64 position = 0;
};
} // namespace

ReplacingFile::ReplacingFile (const juce::File& targetFile)
    : target (targetFile), outcome (std::make_shared<Outcome>())
{
}

ReplacingFile::~ReplacingFile()
{
    if (created && ! committed)
        ::unlink (temp.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::OutputStream> ReplacingFile::open (juce::String& error)
{
    // A file that replaces another is no more open to others than that one
    // while it is written (commit() sets the final mode); a new one gets the umask's.
    mode_t mode = 0666;
    struct stat old;
    if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode))
        mode = old.st_mode & 0666;
    for (int attempt = 0; attempt < 8 && ! created; ++attempt)
    {
        temp = temporaryBeside (target);
        const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            created = true;
            return std::make_unique<CheckedFileStream> (fd, outcome);
        }
        if (errno != EEXIST)
        {
            error = std::strerror (errno);
            return nullptr;
        }
    }
    error = "no free temporary name";
    return nullptr;
}

juce::String ReplacingFile::failure() const
{
    if (! created || ! outcome->closed)
        return "the file was not finished";
    return outcome->error != 0 ? juce::String (std::strerror (outcome->error)) : juce::String();
}

bool ReplacingFile::commit (juce::String& error, bool replace)
{
    error = failure();
    if (error.isNotEmpty())
        return false;
    const auto from = temp.getFullPathName(), to = target.getFullPathName();
    if (! replace)
    {
        if (! moveWithoutReplacing (temp, target, error))
            return false;
        committed = true;
        return true;
    }
    struct stat old;
    if (::stat (to.toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode)
        && ::chmod (from.toRawUTF8(), old.st_mode & 07777) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    if (::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    committed = true;
    return true;
}

bool moveWithoutReplacing (const juce::File& fromFile, const juce::File& toFile, juce::String& error)
{
    const auto from = fromFile.getFullPathName(), to = toFile.getFullPathName();
    auto taken = [&error]
    {
        error = "a file of that name exists";
        return false;
    };
    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return taken();
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    {
        error = std::strerror (errno);
        return false;
    }
    // No such rename here: a hard link fails when the name is taken.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
    {
        ::unlink (from.toRawUTF8());
        return true;
    }
    if (errno == EEXIST)
        return taken();
    // Neither (vfat, some network mounts): the best left is to look first.
    struct stat existing;
    if (::lstat (to.toRawUTF8(), &existing) == 0)
        return taken();
    if (::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    return true;
}

