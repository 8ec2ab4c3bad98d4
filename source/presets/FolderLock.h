#pragma once

#include <juce_core/juce_core.h>

namespace presets
{

// Keeps every other writer of one folder (other instances, other hosts, the
// renderer) waiting while a check and the change it allows are made, so that
// two of them cannot both pass the check. The lock is on the folder itself:
// it leaves no file behind, and one held by a program that dies is let go
// with it. Where the folder cannot be locked at all (some network mounts)
// the work goes on unlocked, as it always did there.
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folder);
    ~FolderLock();

    // Empty when the work may go on; otherwise why not (another writer held
    // the folder for longer than anyone should).
    const juce::String& problem() const noexcept { return why; }

    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

private:
    int fd = -1;
    juce::String why;
};

} // namespace presets
