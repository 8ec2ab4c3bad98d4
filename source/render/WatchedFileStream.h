#pragma once

#include <juce_core/juce_core.h>

// An input file's bytes as a reader takes them, from one open file, watched
// for another program changing the file meanwhile. JUCE's readers fill what a
// file lost with silence and say nothing, so the renderer asks changed()
// after each read. Reads the same bytes as juce::FileInputStream.
class WatchedFileStream : public juce::InputStream
{
public:
    explicit WatchedFileStream (const juce::File& file);
    ~WatchedFileStream() override;

    // Empty when the file is open; else the system's reason.
    const juce::String& openError() const noexcept { return whyNotOpen; }

    // True once a read came up short of the size the file had when it was
    // opened, a read failed, or the file's size or modification time is no
    // longer what it was then.
    bool changed();

    // The system's reason when a read failed (not merely came up short); empty otherwise.
    juce::String readError() const;

    juce::int64 sizeWhenOpened() const noexcept { return sizeAtOpen; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    WatchedFileStream (const WatchedFileStream&) = delete;
    WatchedFileStream& operator= (const WatchedFileStream&) = delete;

private:
    int fd = -1;
    juce::String whyNotOpen;
    juce::int64 position = 0;
    juce::int64 sizeAtOpen = 0;
    juce::int64 modifiedAtOpen = 0; // nanoseconds
    bool cutShort = false;
    int failedWith = 0; // errno of a failed read
};
