#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file that appears only whole. It is written to a hidden temporary file
// beside its final name, and moved into place by commit() only when every
// write, the flush and the close succeeded; otherwise (a full disk, a file
// size limit, an interruption) the temporary file is removed and an existing
// file of that name is left as it was. A replaced file keeps its permissions.
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);
    ~ReplacingFile();

    // The stream to write the content to, or nullptr with `error` set. It may
    // be handed to a writer that deletes it; its failures are kept here.
    std::unique_ptr<juce::OutputStream> open (juce::String& error);

    // Once the stream is gone: moves the finished file into place, or says
    // (in `error`, with the reason the system gave) why not. Without
    // `replace`, a file that has the name by then stays and the commit fails
    // (checked and placed in one step, so two writers cannot both win).
    bool commit (juce::String& error, bool replace = true);

    const juce::File& temporary() const noexcept { return temp; }

    // Once the stream is gone: why writing failed, as the system said it; empty when it did not.
    juce::String failure() const;

    ReplacingFile (const ReplacingFile&) = delete;
    ReplacingFile& operator= (const ReplacingFile&) = delete;

    // The first failure (errno) of any write, seek, flush or close; 0 for none.
    struct Outcome
    {
        int error = 0;
        bool closed = false;
    };

private:
    juce::File target, temp;
    std::shared_ptr<Outcome> outcome;
    bool created = false, committed = false;
};

// Moves `from` to `to` only while no file has the name `to`, checked and
// moved in one step where the file system can (a rename that may not
// replace, or else a hard link); on file systems that have neither (vfat) a
// check just before the move. False with the system's reason, or "a file of
// that name exists".
bool moveWithoutReplacing (const juce::File& from, const juce::File& to, juce::String& error);

