// The renderer's --voicing: a song renders with the voicing it was made with
// unless told otherwise, and the option takes nothing but a voicing.

#include "ConsoleProcessor.h"
#include "RenderFixture.h"
#include "Voicing.h"
#include "../StateBlocks.h"

namespace
{
// An old song (no voicing: saved before voicings existed), or one saved on
// `voicing`, with drive: voicing 1 sounds different only when driven.
void writeSong (const juce::File& file, const char* voicing = nullptr)
{
    // A null voicing leaves the attribute out altogether, while "1" gives voicing="1" with a
    // leading space to part it from the seed.
    const std::string attribute = voicing != nullptr ? std::string (" voicing=\"") + voicing + "\"" : std::string();
    const auto block = stateBlocks::around ("<TAMSELConsoleState seed=\"77\"" + attribute
                                            + "><PARAM id=\"desk\" value=\"5\"/><PARAM id=\"drift\" value=\"0\"/>"
                                              "<PARAM id=\"drive\" value=\"18\"/></TAMSELConsoleState>");
    // A fatal assertion only returns from this helper, so after a failed write the calling test
    // still runs on.
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

// Reads the voicing back through a fresh processor rather than by searching the file's text. An
// unreadable file gives -1, which lies outside the 0 to latestVoicing that the option takes.
int32_t voicingOfState (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return -1;
    ConsoleProcessor processor;
    processor.setVoicing (cs::latestVoicing); // so that a state saying nothing shows as 0
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return processor.voicing();
}

// A failed read is not reported but comes back as an empty block, so two missing files would
// compare as equal. Callers have to check the size first.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST_F (Renderer, TheVoicingComesFromTheStateUnlessTheOptionGivesOne)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 4800);
    writeSong (file ("old.state"));
    writeSong (file ("newer.state"), "1");
    const auto old = path ("old.state"), newer = path ("newer.state");
    // The first three cases give no option and show where the default comes from; the others
    // override it, both upwards and downwards from what the state holds.
    const struct
    {
        juce::StringArray args;
        int32_t voicing;
    } cases[] = {
        { { "--state", old }, 0 },
        { { "--state", newer }, 1 },
        { {}, cs::voicingForNewInstances },
        { { "--state", old, "--voicing", "latest" }, cs::latestVoicing },
        { { "--state", old, "--voicing=1" }, 1 },
        { { "--state", newer, "--voicing", "0" }, 0 },
        { { "--voicing", "LATEST" }, cs::latestVoicing },
        { { "--voicing", "0" }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // Without this, a run that saved nothing would be judged by the state the case before it
        // left behind.
        file ("saved.state").deleteFile();
        auto args = c.args;
        args.addArray ({ path ("in.wav"), "-o", path ("out.wav"), "--json", "--save-state", path ("saved.state") });
        // Only standard output is captured, since anything printed to standard error would get
        // into the text parsed as JSON below.
        const auto run = runRenderer (args, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto report = juce::JSON::parse (run.output.trim());
        EXPECT_EQ ((int) report.getProperty ("voicing", -1), c.voicing) << run.output;
        EXPECT_EQ (voicingOfState (file ("saved.state")), c.voicing) << "--save-state saves the voicing used";

        // The same case runs again without --json, because the voicing must also appear in the
        // plain report line.
        auto plain = c.args;
        plain.addArray ({ path ("in.wav"), "-o", path ("plain.wav") });
        const auto line = runRenderer (plain, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (line.exitCode, 0) << line.output;
        // The text on both sides pins the whole number: looking for "voicing 1" alone would also
        // accept "voicing 10".
        EXPECT_TRUE (line.output.contains (" dB, voicing " + juce::String (c.voicing) + ", seed ")) << line.output;
    }
}

// Voicing 1 sounds different from 0 with drive, so an old song rendered
// with --voicing latest is another sound, and with --voicing 0 its own.
TEST_F (Renderer, AnOldSongRendersAsItWasMadeUntilGivenTheLatestVoicing)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 24000);
    writeSong (file ("old.state"));
    const auto render = [this] (const char* out, const juce::StringArray& more)
    {
        juce::StringArray args { "--state", path ("old.state"), path ("in.wav"), "-o", path (out), "--bits", "32f" };
        args.addArray (more);
        const auto run = runRenderer (args);
        // The lambda returns a value, so a fatal ASSERT cannot be used here.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return contentOf (file (out));
    };
    const auto asMade = render ("as-made.wav", {});
    // Rules out an empty result, against which a second failed render would pass as identical.
    ASSERT_GT (asMade.getSize(), 0u);
    EXPECT_TRUE (render ("zero.wav", { "--voicing", "0" }) == asMade) << "voicing 0 is the old song's own";
    EXPECT_FALSE (render ("latest.wav", { "--voicing", "latest" }) == asMade) << "the latest voicing is heard";
}

TEST_F (Renderer, AVoicingThisBuildDoesNotKnowIsRefusedInOneLine)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 1000);
    // Worked out from the latest voicing, so it stays the first number out of range when a voicing
    // is added.
    const auto beyond = juce::String (cs::latestVoicing + 1);
    const struct
    {
        juce::StringArray args;
        juce::String says;
    } cases[] = {
        { { "--voicing", beyond }, "--voicing takes a whole number from 0 to " + juce::String (cs::latestVoicing)
                                       + ", or latest, not '" + beyond + "'" },
        { { "--voicing", "-1" }, "not '-1'" },
        { { "--voicing", "one" }, "not 'one'" },
        { { "--voicing", "1.5" }, "not '1.5'" },
        { { "--voicing", "newest" }, "not 'newest'" },
        { { "--voicing", "99999" }, "not '99999'" },
        { { "--voicing=" }, "--voicing needs a value" },
        { { "--voicing" }, "--voicing needs a value" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::StringArray args { path ("in.wav"), "-o", path ("out.wav") };
        // The case's arguments go last, so that a bare --voicing ends the command line with
        // nothing after it to be taken as its value.
        args.addArray (c.args);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        // The output is not deleted between cases, so one wrongly accepted value makes the later
        // cases fail here too.
        EXPECT_FALSE (file ("out.wav").exists());
    }
}
