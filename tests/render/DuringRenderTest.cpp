// What other programs may do to a render's files while it runs: cut the
// input short or write over it, create the output's name, read the output
// before it is done. Rendered in this process, so that the change comes
// between two blocks, always the same ones.

#include "RenderFixture.h"

#include "Batch.h"
#include "ConsoleProcessor.h"
#include "FileRenderer.h"
#include "FreshRender.h"

#include <functional>
#include <utility>

#include <sys/stat.h>

namespace
{
// Renders `in` to `out` as the command line would, doing `meanwhile` once,
// after the first block, as another program might.
bool renderWhile (const RenderOptions& options, const juce::File& in, const juce::File& out,
                  const std::function<void()>& meanwhile, juce::String& error)
{
    ConsoleProcessor processor;
    processor.setOfflineOnly (true);
    RenderReport report;
    int blocks = 0;
    return renderFile (processor, options, in, out, report, error,
                       [&] (RenderReport&)
                       {
                           if (blocks++ == 0)
                               meanwhile();
                       });
}

void cutTo (const juce::File& f, juce::int64 bytes)
{
    ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) bytes), 0);
}

// Where the samples start: after the "data" tag and its size (WAV), or after
// the "SSND" tag, its size, offset and block size (AIFF).
juce::int64 dataStart (const juce::File& f, const char* tag, int after)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    const std::string head (static_cast<const char*> (bytes.getData()), juce::jmin<size_t> (bytes.getSize(), 512));
    const auto at = head.find (tag);
    EXPECT_NE (at, std::string::npos);
    return (juce::int64) at + after;
}

// Every name in `folder`, hidden ones too, sorted.
juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names.joinIntoString ("|");
}

const juce::String earlier ("an earlier render");
} // namespace

// An input cut short or written over while it renders stops the render:
// one line saying where the file now ends (or that it changed), and no
// output, not even a partial one; an earlier output stays as it was.
TEST_F (Renderer, AnInputThatChangesWhileItRendersFailsTheRender)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const juce::int64 frames = 48000;
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, (int) frames);
    writeTone (aiff, file ("in.aiff"), 1, 48000.0, 16, (int) frames);
    writeTone (flac, file ("in.flac"), 2, 48000.0, 24, (int) frames);
    writeTone (wav, file ("key.wav"), 1, 48000.0, 16, (int) frames);
    const auto wavData = dataStart (file ("in.wav"), "data", 8);
    const auto aiffData = dataStart (file ("in.aiff"), "SSND", 16);
    const auto flacSize = file ("in.flac").getSize();

    const auto endsAt = [frames] (const juce::String& role, const juce::File& f, juce::int64 frame)
    {
        return role + " '" + f.getFullPathName() + "' ends at frame " + juce::String (frame) + " of "
               + juce::String (frames) + ": it was cut short during the render; nothing written";
    };
    const struct
    {
        const char* name;
        juce::File changed;      // the file another program changes
        std::function<void()> change;
        juce::String says;       // empty: checked apart (the FLAC's frame)
        bool outputExists;       // -o over an earlier render
    } cases[] = {
        // 1000 frames and half of the next one are left.
        { "wav cut", file ("in.wav"), [&] { cutTo (file ("in.wav"), wavData + 1000 * 6 + 3); },
          endsAt ("input", file ("in.wav"), 1000), false },
        { "wav cut, earlier output", file ("in.wav"), [&] { cutTo (file ("in.wav"), wavData + 30000 * 6); },
          endsAt ("input", file ("in.wav"), 30000), true },
        // Emptied, as a program does that writes it again.
        { "wav emptied", file ("in.wav"), [&] { cutTo (file ("in.wav"), 0); }, endsAt ("input", file ("in.wav"), 0),
          false },
        { "aiff cut", file ("in.aiff"), [&] { cutTo (file ("in.aiff"), aiffData + 20000 * 2); },
          endsAt ("input", file ("in.aiff"), 20000), false },
        { "flac cut", file ("in.flac"), [&] { cutTo (file ("in.flac"), flacSize / 2); }, {}, false },
        // Written over in place with other samples: as long as it was.
        { "wav written over", file ("in.wav"),
          [&]
          {
              juce::FileOutputStream out (file ("in.wav"));
              ASSERT_TRUE (out.openedOk());
              out.setPosition (wavData + 6000);
              for (int i = 0; i < 6000; ++i)
                  out.writeByte ((char) i);
          },
          "input '" + path ("in.wav") + "' changed during the render; nothing written", false },
        { "key cut", file ("key.wav"),
          [&] { cutTo (file ("key.wav"), dataStart (file ("key.wav"), "data", 8) + 700 * 2); },
          endsAt ("key", file ("key.wav"), 700), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from whole files.
        const juce::File kept = file ("whole");
        ASSERT_TRUE (c.changed.copyFileTo (kept));
        const auto out = file ("out.wav");
        if (c.outputExists)
            out.replaceWithText (earlier);

        // Written a while ago, so that a change now is a change of its time even on a coarse clock.
        ASSERT_TRUE (c.changed.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

        RenderOptions options;
        options.output = out;
        if (c.changed == file ("key.wav"))
            options.key = file ("key.wav");
        const auto input = c.changed == file ("key.wav") ? file ("in.wav") : c.changed;
        juce::String error;
        EXPECT_FALSE (renderWhile (options, input, out, c.change, error));
        if (c.says.isNotEmpty())
            EXPECT_EQ (error, c.says);
        else
        {
            // What can still be decoded of half the stream: the whole blocks of 4096
            // frames in it, short of half the frames by the headers and the block cut.
            const auto prefix = "input '" + path ("in.flac") + "' ends at frame ";
            EXPECT_TRUE (error.startsWith (prefix)) << error;
            EXPECT_TRUE (error.endsWith (" of 48000: it was cut short during the render; nothing written")) << error;
            const auto frame = error.substring (prefix.length()).getLargeIntValue();
            EXPECT_LE (frame, frames / 2) << error;
            EXPECT_GE (frame, frames / 2 - 2 * 4096) << error;
        }
        if (c.outputExists)
            EXPECT_EQ (out.loadFileAsString(), earlier);
        else
            EXPECT_FALSE (out.exists());
        EXPECT_EQ (namesIn (dir), juce::String ("in.aiff|in.flac|in.wav|key.wav|") + (c.outputExists ? "out.wav|" : "")
                                      + "whole")
            << "a partial or temporary file is left";

        out.deleteFile();
        ASSERT_TRUE (kept.moveFileTo (c.changed));
    }
}

// A batch fails the file whose input changed as it fails any other, and
// renders the rest.
TEST_F (Renderer, ABatchFailsTheFileWhoseInputChanged)
{
    const char* names[] = { "a.wav", "b.wav", "c.wav" };
    for (const char* name : names)
        writeTone (wav, file (name), 2, 48000.0, 16, 24000);
    const auto cutAt = dataStart (file ("b.wav"), "data", 8) + 5000 * 4;
    ASSERT_TRUE (file ("out").createDirectory());

    RenderOptions options;
    options.outDir = file ("out");
    for (const char* name : names)
        options.inputs.push_back (file (name));
    juce::MemoryBlock settings;
    ConsoleProcessor().getStateInformation (settings);

    std::vector<BatchResult> results (3);
    BatchRun run;
    run.render = [&] (size_t index, const std::function<void (double)>& progress)
    {
        bool cut = false;
        return renderWithFreshInstance (options, settings, options.inputs[index],
                                        [&] (double fraction)
                                        {
                                            progress (fraction);
                                            if (index == 1 && ! std::exchange (cut, true))
                                                cutTo (file ("b.wav"), cutAt);
                                        },
                                        nullptr);
    };
    run.finished = [&] (size_t index, const BatchResult& result) { results[index] = result; };
    const std::atomic<bool> interrupted { false };
    EXPECT_EQ (renderBatch (options.inputs, 2, run, interrupted), 1);

    EXPECT_TRUE (results[0].ok) << results[0].error;
    EXPECT_FALSE (results[1].ok);
    EXPECT_EQ (results[1].error,
               "input '" + path ("b.wav")
                   + "' ends at frame 5000 of 24000: it was cut short during the render; nothing written");
    EXPECT_TRUE (results[2].ok) << results[2].error;
    EXPECT_EQ (namesIn (file ("out")), juce::String ("a.wav|c.wav"));
    for (const char* name : { "out/a.wav", "out/c.wav" })
        EXPECT_EQ (readAudio (file (name)).samples.getNumSamples(), 24000) << name;
}

// INPUT OUTPUT never replaces a file: not one that appears while it renders
// either. The file that appeared stays as it is, the render is removed, and
// the line says why. With -o the file is replaced, as asked.
TEST_F (Renderer, TheTwoNameFormNeverReplacesAFileThatAppearedDuringTheRender)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 24000);
    const juce::String theirs ("someone else's file");
    for (const bool twoNames : { true, false })
    {
        SCOPED_TRACE (twoNames ? "INPUT OUTPUT" : "-o");
        const auto out = file ("out.wav");
        RenderOptions options;
        options.output = out;
        options.keepsExistingOutput = twoNames;
        juce::String error;
        const bool ok = renderWhile (options, file ("in.wav"), out, [&] { out.replaceWithText (theirs); }, error);
        if (twoNames)
        {
            EXPECT_FALSE (ok);
            EXPECT_EQ (error, "cannot write '" + out.getFullPathName()
                                  + "': a file of that name appeared during the render, and INPUT OUTPUT never replaces"
                                    " a file; it is kept and nothing written (give -o to replace it on purpose)");
            EXPECT_EQ (out.loadFileAsString(), theirs);
        }
        else
        {
            EXPECT_TRUE (ok) << error;
            EXPECT_EQ (readAudio (out).samples.getNumSamples(), 24000);
        }
        EXPECT_EQ (namesIn (dir), juce::String ("in.wav|out.wav")) << "the temporary file is left";
        out.deleteFile();
    }
}

// While it renders, the file that will replace an output is open to nobody
// the output is not open to; a new output gets the mode the umask gives.
TEST_F (Renderer, ARenderIsNoMoreOpenThanTheFileItWillReplace)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 24000);
    const mode_t umaskNow = ::umask (022);
    ::umask (umaskNow);
    for (const int existing : { 0600, 0640, 0400, -1 }) // -1: no output yet
    {
        SCOPED_TRACE (::testing::Message() << std::oct << existing);
        const auto out = file ("out.wav");
        if (existing >= 0)
        {
            out.replaceWithText (earlier);
            ASSERT_EQ (::chmod (out.getFullPathName().toRawUTF8(), (mode_t) existing), 0);
        }
        RenderOptions options;
        options.output = out;
        mode_t seen = 07777;
        const auto lookAtTheTemporary = [&]
        {
            const auto hidden = dir.findChildFiles (juce::File::findFiles, false, ".*");
            ASSERT_EQ (hidden.size(), 1);
            struct stat st {};
            ASSERT_EQ (::stat (hidden[0].getFullPathName().toRawUTF8(), &st), 0);
            seen = st.st_mode & 07777;
        };
        juce::String error;
        EXPECT_TRUE (renderWhile (options, file ("in.wav"), out, lookAtTheTemporary, error)) << error;
        struct stat st {};
        ASSERT_EQ (::stat (out.getFullPathName().toRawUTF8(), &st), 0);
        if (existing >= 0)
        {
            EXPECT_EQ (seen & ~(mode_t) existing, 0u) << std::oct << seen << " while rendering";
            EXPECT_EQ (st.st_mode & 07777, (mode_t) existing);
        }
        else
        {
            EXPECT_EQ (seen, 0666 & ~umaskNow) << std::oct << seen;
            EXPECT_EQ (st.st_mode & 07777, 0666 & ~umaskNow);
        }
        EXPECT_EQ (readAudio (out).samples.getNumSamples(), 24000);
        ::chmod (out.getFullPathName().toRawUTF8(), 0644);
        out.deleteFile();
    }
}
