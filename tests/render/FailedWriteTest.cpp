// A write that fails (a full disk, a file size limit) fails the run: exit 1,
// a line that says why, the earlier file kept, no temporary file left. And
// what a successful write must keep: the replaced file's permissions, and
// names up to the system's limit.

#include "RenderFixture.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

namespace
{
const char* const earlier = "an earlier render";

// The renderer run under a file size limit of `blocks` 512-byte blocks, as
// `ulimit -f` sets it: every write past it fails as on a full disk.
Run runLimited (juce::int64 blocks, const juce::StringArray& args)
{
    juce::StringArray shell { "/bin/sh", "-c", "ulimit -f " + juce::String (blocks) + " && exec \"$@\"", "sh",
                              VUVEZED_RENDER_PATH };
    shell.addArray (args);
    juce::ChildProcess child;
    if (! child.start (shell, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start the shell" };
    auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return { (int) child.getExitCode(), text };
}

// Every name in `folder`, hidden ones too.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST_F (Renderer, AWriteCutShortFailsAndKeepsTheEarlierFile)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 48000);
    for (const char* format : { "wav", "flac" })
    {
        SCOPED_TRACE (format);
        const juce::String name = juce::String ("out.") + format;
        // How large the whole file is (the seed fixed, so that every render is this one).
        const auto probe = runRenderer ({ path ("in.wav"), "-o", dir.getChildFile (name).getFullPathName(), "--seed", "7" });
        ASSERT_EQ (probe.exitCode, 0) << probe.output;
        const auto whole = dir.getChildFile (name).getSize();
        ASSERT_GT (whole, 30000);

        // No room at all; room for half; room for all but the last block (the final flush and the header).
        for (const juce::int64 blocks : { (juce::int64) 0, whole / 1024, (whole - 1) / 512 })
        {
            SCOPED_TRACE (blocks);
            dir.getChildFile (name).replaceWithText (earlier);
            ASSERT_TRUE (dir.getChildFile (name).setReadOnly (false));
            const auto run = runLimited (blocks, { path ("in.wav"), "-o", dir.getChildFile (name).getFullPathName(), "--seed", "7" });
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.contains ("cannot write '" + dir.getChildFile (name).getFullPathName()
                                              + "': File too large; the earlier file is kept"))
                << run.output;
            EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
            EXPECT_EQ (dir.getChildFile (name).loadFileAsString(), earlier);
            EXPECT_EQ (namesIn (dir).joinIntoString ("|"), "in.wav|" + name) << "a partial file is left";
        }
        dir.getChildFile (name).deleteFile();
    }
}

// The same on a real, small, full file system, where this user may mount one.
TEST_F (Renderer, AFullDiskFailsTheWriteAndKeepsTheEarlierFile)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 48000);
    const auto disk = file ("disk");
    ASSERT_TRUE (disk.createDirectory());
    for (const char* format : { "wav", "flac" })
    {
        SCOPED_TRACE (format);
        const juce::String name = juce::String ("out.") + format;
        ASSERT_EQ (runRenderer ({ path ("in.wav"), "-o", dir.getChildFile (name).getFullPathName(), "--seed", "7" }).exitCode, 0);
        const auto whole = dir.getChildFile (name).getSize();

        // Half the room the file needs; all but its last page.
        for (const juce::int64 room : { whole / 2, (whole / 4096) * 4096 })
        {
            SCOPED_TRACE (room);
            const auto options = "size=" + juce::String (room + 4096); // one page for the earlier file
            if (::mount ("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) != 0)
                GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror (errno)
                             << "); the full-disk case is covered only by the file size limit";
            const auto target = disk.getChildFile (name);
            target.replaceWithText (earlier);
            const auto run = runRenderer ({ path ("in.wav"), "-o", target.getFullPathName(), "--seed", "7" });
            const auto left = namesIn (disk);
            const auto kept = target.loadFileAsString();
            ::umount2 (disk.getFullPathName().toRawUTF8(), MNT_DETACH);

            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.contains ("cannot write '" + target.getFullPathName()
                                              + "': No space left on device; the earlier file is kept"))
                << run.output;
            EXPECT_EQ (kept, earlier);
            EXPECT_EQ (left.joinIntoString ("|"), name) << "a partial file is left";
        }
    }
}

TEST_F (Renderer, AReplacedOutputKeepsItsPermissions)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    for (const mode_t mode : { (mode_t) 0600, (mode_t) 0640, (mode_t) 0444 })
    {
        file ("out.wav").replaceWithText (earlier);
        ASSERT_EQ (::chmod (path ("out.wav").toRawUTF8(), mode), 0);
        const auto run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        struct stat st {};
        ASSERT_EQ (::stat (path ("out.wav").toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_mode & 07777, mode);
        EXPECT_EQ (readAudio (file ("out.wav")).samples.getNumSamples(), 1000);
        ::chmod (path ("out.wav").toRawUTF8(), 0644);
    }
}

// The temporary file beside an output must fit the 255-byte limit on a name too.
TEST_F (Renderer, OutputNamesUpToTheSystemsLimitWork)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    for (const int bytes : { 242, 250, 255 })
    {
        SCOPED_TRACE (bytes);
        // Two-byte letters too, so that a cut name could fall inside one.
        const auto stem = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), (bytes - 4) / 2)
                          + juce::String::repeatedString ("x", (bytes - 4) % 2);
        const auto out = dir.getChildFile (stem + ".wav");
        ASSERT_EQ ((int) out.getFileName().getNumBytesAsUTF8(), bytes);
        for (const char* replaceOrNew : { "new", "replace" })
        {
            const auto run = runRenderer ({ path ("in.wav"), "-o", out.getFullPathName() });
            EXPECT_EQ (run.exitCode, 0) << replaceOrNew << ": " << run.output;
            EXPECT_EQ (readAudio (out).samples.getNumSamples(), 1000) << replaceOrNew;
        }
        EXPECT_EQ (namesIn (dir).joinIntoString ("|"), "in.wav|" + out.getFileName());
        out.deleteFile();
    }
}
