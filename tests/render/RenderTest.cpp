#include "ConsoleProcessor.h"
#include "RenderFixture.h"
#include "../StateBlocks.h"
#include "../engine/BinLines.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

TEST_F (Renderer, MonoFileBecomesAStereoWavAtItsOwnRate)
{
    writeTone (wav, file ("in.wav"), 1, 44100.0, 16, 10000);
    const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "mix=0", "output=-6", "--bits", "24" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto in = readAudio (file ("in.wav"));
    const auto out = readAudio (file ("out.wav"));
    EXPECT_EQ (out.rate, 44100.0);
    EXPECT_EQ (out.bits, 24);
    ASSERT_EQ (out.samples.getNumChannels(), 2);
    ASSERT_EQ (out.samples.getNumSamples(), 10000);

    // The dry signal, lined up with the input to well within a sample (one
    // sample at 220 Hz would be 0.0078 here).
    const float gain = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 10000; i += 7)
    {
        ASSERT_NEAR (out.samples.getSample (0, i), in.samples.getSample (0, i) * gain, 0.004f) << i;
        ASSERT_NEAR (out.samples.getSample (1, i), in.samples.getSample (0, i) * gain, 0.004f) << i;
    }
}

// As a host's export does, the renderer takes the plug-in's latency out: on
// every desk and at every quality (the real-time one, or the offline one
// that a render takes) each output has its input's length and a tone comes
// out on time.
TEST_F (Renderer, OutputsLineUpWithTheirInputs)
{
    const double rate = 48000.0;
    const int n = 24000;
    {
        juce::AudioBuffer<float> b (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file ("tone.wav").createOutputStream().release(), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (b, 0, n);
    }
    const auto in = readAudio (file ("tone.wav"));

    const char* const qualities[] = { "quality=0", "quality=High", "quality=8x", "render_quality=clean" };
    for (int desk = 0; desk < 6; ++desk)
        for (const char* quality : qualities)
    {
        SCOPED_TRACE (juce::String (desk) + " " + quality);
        const auto run = runRenderer ({ path ("tone.wav"), "-o", path ("out.wav"), "--desk", juce::String (desk),
                                        "--bits", "32f", "drift=0", quality });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = readAudio (file ("out.wav"));
        ASSERT_EQ (out.samples.getNumSamples(), n);

        // Phase of the tone in and out over whole cycles of the second half.
        double inRe = 0, inIm = 0, outRe = 0, outIm = 0;
        for (int i = n / 2; i < n; ++i)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate;
            inRe += in.samples.getSample (0, i) * std::cos (w);
            inIm -= in.samples.getSample (0, i) * std::sin (w);
            outRe += out.samples.getSample (0, i) * std::cos (w);
            outIm -= out.samples.getSample (0, i) * std::sin (w);
        }
        double phase = std::atan2 (outIm, outRe) - std::atan2 (inIm, inRe);
        phase = std::remainder (phase, 2.0 * juce::MathConstants<double>::pi);
        const double delay = -phase / (2.0 * juce::MathConstants<double>::pi * 1000.0 / rate);
        EXPECT_NEAR (delay, 0.0, 0.5);
    }
}

TEST_F (Renderer, ReadsAiffAndFlacAndKeepsMonoWhenAsked)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeTone (aiff, file ("in.aiff"), 2, 48000.0, 24, 3000);
    writeTone (flac, file ("in.flac"), 1, 96000.0, 16, 3000);

    auto run = runRenderer ({ path ("in.aiff"), path ("a.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudio (file ("a.wav")).samples.getNumChannels(), 2);

    run = runRenderer ({ "--mono", path ("in.flac"), path ("f.wav"), "--block", "100" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = readAudio (file ("f.wav"));
    EXPECT_EQ (out.samples.getNumChannels(), 1);
    EXPECT_EQ (out.samples.getNumSamples(), 3000);
    EXPECT_EQ (out.rate, 96000.0);
}

TEST_F (Renderer, BadInputFailsWithOneClearLineAndTouchesNoFile)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 2000);
    file ("notes.wav").replaceWithText ("this is not audio");
    file ("keep.wav").replaceWithText ("an earlier render");
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), true));
    juce::MemoryBlock inBefore;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (inBefore));

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    } cases[] = {
        { {}, 2, "no input file given" },
        { { "--frobnicate", path ("in.wav"), "-o", path ("keep.wav") }, 2, "unknown option '--frobnicate'" },
        { { path ("missing.wav"), "-o", path ("keep.wav") }, 1, "does not exist" },
        { { path ("notes.wav"), "-o", path ("keep.wav") }, 1, "not a WAV, AIFF or FLAC" },
        { { dir.getFullPathName(), "-o", path ("keep.wav") }, 1, "is a folder" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "bogus=1" }, 2, "unknown parameter 'bogus'; valid IDs: desk, drive" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "drive=30" }, 2, "outside its range -12 .. 24" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "lmf_freq=2000" }, 2, "as the desk shows it: lmf_freq=\"2 kHz\"" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "drive=loud" }, 2, "cannot read 'loud' for 'drive'" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "hpf=Off", "desk=2" }, 2, "cannot read 'Off' for 'hpf' on AutoPro 550: that desk has no knob for High-Pass (it shows '-')" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "lmf_freq=2 kHz", "desk=5" }, 2, "cannot read '2 kHz' for 'lmf_freq' on Sol 69: that desk has no knob for LMF Freq" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "lmf_q=Q 2", "desk=3" }, 2, "no knob for LMF Width (it shows 'Fixed')" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "lmf_freq=lots" }, 2, "for 'lmf_freq' on Solid 4E (give a number" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "comp_on=maybe" }, 2, "is a switch" },
        { { path ("in.wav"), path ("keep.wav"), "stray" }, 2, "several inputs need --out-dir" },
        { { path ("in.wav"), path ("in.wav") }, 2, "is an input and would be overwritten" },
        { { path ("in.wav"), path ("link.wav") }, 2, "is an input and would be overwritten" },
        { { "--mono", path ("in.wav"), "-o", path ("keep.wav") }, 1, "needs a mono input" },
        { { path ("in.wav"), path ("no-such-folder/out.wav") }, 1, "folder does not exist" },
        { { "--block", "0", path ("in.wav"), "-o", path ("keep.wav") }, 2, "--block needs" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_TRUE (run.output.startsWith ("vuvezed-render: ")) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;

        EXPECT_EQ (file ("keep.wav").loadFileAsString(), "an earlier render");
        juce::MemoryBlock inNow;
        file ("in.wav").loadFileAsData (inNow);
        EXPECT_TRUE (inNow == inBefore);
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4) << "no partial files left";
    }
}

TEST_F (Renderer, ASuccessfulRenderReplacesAnEarlierOutputWhole)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 4000);
    file ("out.wav").replaceWithText ("an earlier render");

    const auto run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav"), "desk=2", "comp_on=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudio (file ("out.wav")).samples.getNumSamples(), 4000);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

namespace
{
// What the Standalone's "Save current state" writes: the processor's state block as it is.
void writeStateFile (const juce::File& file, const std::function<void (ConsoleProcessor&)>& setUp)
{
    ConsoleProcessor processor;
    setUp (processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

void set (ConsoleProcessor& processor, const char* id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

TEST_F (Renderer, AStateFileRendersExactlyLikeTheSameSettingsAndSeed)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 24000);
    writeStateFile (file ("song.state"),
                    [] (ConsoleProcessor& p)
                    {
                        set (p, "desk", 3);
                        set (p, "drive", 8);
                        set (p, "lf_gain", 4);
                        set (p, "comp_on", 1);
                        set (p, "drift", 70);
                        set (p, "noise", 1);
                        p.setSeed (12345);
                    });

    const auto fromState = runRenderer ({ "--state", path ("song.state"), path ("in.wav"), path ("a.wav") });
    ASSERT_EQ (fromState.exitCode, 0) << fromState.output;
    EXPECT_TRUE (fromState.output.trimEnd().endsWith ("seed 12345")) << fromState.output;

    const auto fromSettings = runRenderer ({ path ("in.wav"), path ("b.wav"), "desk=3", "drive=8", "lf_gain=4",
                                             "comp_on=1", "drift=70", "noise=1", "--seed", "12345" });
    ASSERT_EQ (fromSettings.exitCode, 0) << fromSettings.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (file ("b.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b) << "bit-identical renders";

    // Another seed is another channel.
    runRenderer ({ path ("in.wav"), path ("c.wav"), "desk=3", "drive=8", "lf_gain=4", "comp_on=1", "drift=70",
                   "noise=1", "--seed", "54321" });
    juce::MemoryBlock c;
    ASSERT_TRUE (file ("c.wav").loadFileAsData (c));
    EXPECT_FALSE (a == c);
}

// A seed no instance draws (a hand-edited or foreign state) is not taken: the
// seed the report prints is the instance's own, and giving it back with
// --seed renders the same bits.
TEST_F (Renderer, AStoredSeedOutOfRangeIsNotTakenAndThePrintedSeedGivesTheSameBits)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 4800);
    const auto song = stateBlocks::around ("<TAMSELConsoleState seed=\"2147483647\" voicing=\"1\"><PARAM id=\"drift\" value=\"100\"/>"
                                           "<PARAM id=\"noise\" value=\"1\"/></TAMSELConsoleState>");
    ASSERT_TRUE (file ("song.state").replaceWithData (song.getData(), song.getSize()));
    const auto run = runRenderer ({ "--state", path ("song.state"), path ("in.wav"), path ("a.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto seed = run.output.trimEnd().fromLastOccurrenceOf ("seed ", false, false).getLargeIntValue();
    EXPECT_GE (seed, 1);
    EXPECT_LE (seed, 2147483632);

    // The song holds no Offline Quality, so it renders as it plays in real time.
    const auto again = runRenderer ({ path ("in.wav"), path ("b.wav"), "drift=100", "noise=1", "render_quality=0",
                                      "--seed", juce::String (seed) });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (file ("b.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b);
}

// A song a later version saved, holding parameters this build does not know,
// renders its own settings (and the command line's on top), never the
// defaults; a damaged value is named and plays its default.
TEST_F (Renderer, ALaterVersionsSongRendersItsSettingsAndDamagedValuesAreNamed)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 9600);
    std::string later;
    for (int i = 0; i < 250; ++i)
        later += "<PARAM id=\"later_" + std::to_string (i) + "\" value=\"1\"/>";
    const std::string own = "<PARAM id=\"lf_gain\" value=\"5\"/><PARAM id=\"mix\" value=\"70\"/>";
    const auto write = [this] (const char* name, const std::string& inside, const char* seed)
    {
        const auto block = stateBlocks::around ("<TAMSELConsoleState seed=\"" + std::string (seed) + "\" voicing=\"2\">" + inside
                                                + "</TAMSELConsoleState>");
        ASSERT_TRUE (file (name).replaceWithData (block.getData(), block.getSize()));
    };
    write ("later.state", own + later, "11");
    write ("ours.state", own, "11");
    write ("damaged.state", own + "<PARAM id=\"drive\" value=\"1e30\"/><PARAM id=\"output\" value=\"\"/>", "abc");

    const juce::StringArray settings { "--desk", "5", "drive=20", "comp_on=on", "--seed", "5" };
    auto args = [&] (const char* state, const char* out)
    {
        juce::StringArray a { "--state", path (state), path ("in.wav"), "-o", path (out) };
        a.addArray (settings);
        return a;
    };
    const auto fromLater = runRenderer (args ("later.state", "later.wav"));
    const auto fromOurs = runRenderer (args ("ours.state", "ours.wav"));
    ASSERT_EQ (fromLater.exitCode, 0) << fromLater.output;
    ASSERT_EQ (fromOurs.exitCode, 0) << fromOurs.output;
    EXPECT_FALSE (fromLater.output.contains ("warning")) << fromLater.output;
    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("later.wav").loadFileAsData (a));
    ASSERT_TRUE (file ("ours.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b) << "the later version's song renders as the same song without its new parameters";
    EXPECT_TRUE (fromLater.output.contains ("seed 5")) << fromLater.output;

    const auto damaged = runRenderer ({ "--state", path ("damaged.state"), path ("in.wav"), "-o", path ("d.wav") });
    ASSERT_EQ (damaged.exitCode, 0) << damaged.output;
    for (const char* named : { "damaged value drive (\"1e30\"): its default plays instead",
                               "damaged value output (\"\"): its default plays instead",
                               "damaged value seed (\"abc\"): the instance keeps a seed of its own" })
        EXPECT_TRUE (damaged.output.contains (named)) << named << " in " << damaged.output;
}

TEST_F (Renderer, PresetsApplyBeforeSettingsAndStatesCanBeSaved)
{
    auto run = runRenderer ({ "--preset", "drums: autopro drum smash", "mix=100", "--seed", "77", "--save-state",
                              path ("smash.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock block;
    ASSERT_TRUE (file ("smash.state").loadFileAsData (block));
    ConsoleProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.bank.current(), 13);
    EXPECT_EQ (processor.seed(), 77);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("mix")->load(), 100.0f) << "the override wins";
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("comp_makeup")->load(), 12.0f);

    run = runRenderer ({ "--preset", "8", "--save-state", path ("warm.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock warm; // loadFileAsData appends, so a fresh block
    ASSERT_TRUE (file ("warm.state").loadFileAsData (warm));
    processor.setStateInformation (warm.getData(), (int) warm.getSize());
    EXPECT_EQ (processor.bank.current(), 8);

    run = runRenderer ({ "--list-presets" }, juce::ChildProcess::wantStdOut);
    EXPECT_EQ (run.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    EXPECT_EQ (lines.size(), 24) << "the factory presets, and no user ones: " << run.output;
    EXPECT_TRUE (run.output.contains ("23  Synth: Solid Synth Bite"));
}

TEST_F (Renderer, BadPresetsStatesAndSeedsAreRefusedClearly)
{
    writeTone (wav, file ("in.wav"), 1, 48000.0, 16, 1000);
    file ("bogus.state").replaceWithText ("not a state");
    file ("keep.wav").replaceWithText ("an earlier render");
    // A damaged song's state nested 40000 elements deep: once a stack overflow.
    const auto deep = stateBlocks::around (stateBlocks::nested (40000));
    ASSERT_TRUE (file ("deep.state").replaceWithData (deep.getData(), deep.getSize()));

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    } cases[] = {
        { { "--preset", "Nope", path ("in.wav"), "-o", path ("keep.wav") }, 2, "unknown preset 'Nope'; give an index 0-23 or one of \"Default (Solid 4E, clean)\"" },
        { { "--preset", "Nope", path ("in.wav"), "-o", path ("keep.wav") }, 2, "or the name of a user preset in '" },
        { { "--preset", "Nope", path ("in.wav"), "-o", path ("keep.wav") }, 2, "(--list-presets lists them all)" },
        { { "--preset", "24", path ("in.wav"), "-o", path ("keep.wav") }, 2, "unknown preset '24'" },
        { { "--state", path ("bogus.state"), path ("in.wav"), "-o", path ("keep.wav") }, 1, "is not a TAMSEL Vuvezed state" },
        { { "--state", path ("none.state"), path ("in.wav"), "-o", path ("keep.wav") }, 1, "does not exist" },
        { { "--state", path ("deep.state"), path ("in.wav"), "-o", path ("keep.wav") }, 1, "is not a TAMSEL Vuvezed state: its elements are nested too deeply" },
        { { "--seed", "0", path ("in.wav"), "-o", path ("keep.wav") }, 2, "--seed needs a whole number" },
        { { "--seed", "2147483633", path ("in.wav"), "-o", path ("keep.wav") }, 2, "--seed needs a whole number" },
        { { "--seed", "12ab", path ("in.wav"), "-o", path ("keep.wav") }, 2, "--seed needs a whole number" },
        { { path ("in.wav"), "-o", path ("keep.wav"), "--preset" }, 2, "--preset needs a value" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_EQ (file ("keep.wav").loadFileAsString(), "an earlier render");
    }
}

TEST_F (Renderer, ABatchWithOneBadFileRendersTheOthersAndSaysSo)
{
    writeTone (wav, file ("a.wav"), 2, 48000.0, 24, 3000);
    writeTone (wav, file ("b.wav"), 1, 44100.0, 16, 3000);
    file ("bad.wav").replaceWithText ("not audio");
    const auto run = runRenderer ({ path ("a.wav"), path ("bad.wav"), path ("b.wav"), "--out-dir", path ("out"), "--seed", "9" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("not a WAV, AIFF or FLAC")) << run.output;
    EXPECT_TRUE (run.output.contains ("1 of 3 files failed")) << run.output;
    EXPECT_EQ (readAudio (file ("out/a.wav")).samples.getNumSamples(), 3000);
    EXPECT_EQ (readAudio (file ("out/b.wav")).rate, 44100.0);
    EXPECT_FALSE (file ("out/bad.wav").exists());
    EXPECT_EQ (file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no partial file";
}

// Files rendered at once come out as they do one after the other: the same
// bits, the same report lines, in the order the inputs were given.
TEST_F (Renderer, ABatchOnSeveralJobsWritesWhatOneJobWrites)
{
    const char* names[] = { "a.wav", "b.wav", "bad.wav", "c.wav", "d.wav" };
    writeTone (wav, file ("a.wav"), 2, 48000.0, 24, 40000);
    writeTone (wav, file ("b.wav"), 1, 44100.0, 16, 3000); // short: done first on its own
    file ("bad.wav").replaceWithText ("not audio");
    writeTone (wav, file ("c.wav"), 2, 96000.0, 24, 30000);
    writeTone (wav, file ("d.wav"), 2, 48000.0, 16, 20000);

    juce::String reports[2];
    const char* jobs[] = { "1", "3" };
    for (int run = 0; run < 2; ++run)
    {
        const juce::String out = juce::String ("out") + jobs[run];
        juce::StringArray args { "--jobs", jobs[run], "--out-dir", path (out.toRawUTF8()), "--preset", "13", "--seed", "4242",
                                 "noise=on" };
        for (const char* name : names)
            args.add (path (name));
        const auto result = runRenderer (args);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("1 of 5 files failed")) << result.output;
        reports[run] = result.output.replace (out, "OUT");
    }
    EXPECT_EQ (reports[0], reports[1]);

    // In input order, the bad file's line in its place.
    const int a = reports[1].indexOf ("a.wav:"), b = reports[1].indexOf ("b.wav:"), bad = reports[1].indexOf ("bad.wav"),
              c = reports[1].indexOf ("c.wav:"), d = reports[1].indexOf ("d.wav:");
    EXPECT_TRUE (a >= 0 && a < b && b < bad && bad < c && c < d) << reports[1];

    for (const char* name : { "a.wav", "b.wav", "c.wav", "d.wav" })
    {
        juce::MemoryBlock one, three;
        ASSERT_TRUE (dir.getChildFile ("out1").getChildFile (name).loadFileAsData (one)) << name;
        ASSERT_TRUE (dir.getChildFile ("out3").getChildFile (name).loadFileAsData (three)) << name;
        EXPECT_TRUE (one == three) << name;
    }

    // And as the file alone: nothing carries over from the files before it.
    const auto alone = runRenderer ({ path ("d.wav"), "-o", path ("alone.wav"), "--preset", "13", "--seed", "4242", "noise=on" });
    ASSERT_EQ (alone.exitCode, 0) << alone.output;
    juce::MemoryBlock inBatch, byItself;
    ASSERT_TRUE (dir.getChildFile ("out1/d.wav").loadFileAsData (inBatch));
    ASSERT_TRUE (file ("alone.wav").loadFileAsData (byItself));
    EXPECT_TRUE (inBatch == byItself);
}

// A render is offline: the offline quality applies, "Clean (8x)" unless the
// song says otherwise, and at "As in real time" the real-time one does; each
// at its own latency, so that a quality renders the same bits whatever the
// real-time one (the hiss and gain match follow where blocks fall).
TEST_F (Renderer, ARenderTakesTheOfflineQuality)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 20000);
    const struct
    {
        const char* name;
        std::vector<juce::String> settings;
    } renders[] = {
        { "default.wav", {} },
        { "standard.wav", { "render_quality=As in real time" } },
        { "clean.wav", { "quality=clean", "render_quality=0" } },
        { "offline-clean.wav", { "render_quality=Clean (8x)" } },
        { "offline-standard.wav", { "quality=clean", "render_quality=standard" } },
    };
    std::map<juce::String, juce::MemoryBlock> written;
    for (const auto& r : renders)
    {
        juce::StringArray args { path ("in.wav"), "-o", path (r.name), "--desk", "triton a", "drive=12",
                                 "noise=on", "gain_match=on", "--seed", "31337", "--bits", "32f" };
        for (const auto& setting : r.settings)
            args.add (setting);
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        ASSERT_TRUE (file (r.name).loadFileAsData (written[r.name]));
    }
    EXPECT_TRUE (written["default.wav"] == written["clean.wav"]);
    EXPECT_TRUE (written["offline-clean.wav"] == written["clean.wav"]);
    EXPECT_TRUE (written["offline-standard.wav"] == written["standard.wav"]);
    EXPECT_FALSE (written["clean.wav"] == written["standard.wav"]);
}

// A bounce is clean by default: a driven bright tone on "Triton A" leaves no
// line that is not one of its harmonics within 90 dB of it, 30 Hz to 20 kHz,
// where "As in real time" at the standard quality leaves one a few tens of dB down.
TEST_F (Renderer, ADefaultRenderKeepsADrivenDesksAliasingNinetyDbDown)
{
    constexpr double rate = 48000.0;
    constexpr int stretch = 1 << 14;
    for (const int tone : { 3072, 4437 }) // 9 kHz, 13 kHz
    {
        const double hz = tone * rate / stretch;
        SCOPED_TRACE (juce::String (hz) + " Hz");
        {
            juce::AudioBuffer<float> b (2, 5 * stretch);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * tone * (i % stretch) / stretch));
            file ("bright.wav").deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file ("bright.wav").createOutputStream().release(), rate, 2, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        }
        auto worstLineDb = [&] (const juce::StringArray& extra)
        {
            juce::StringArray args { path ("bright.wav"), "-o", path ("out.wav"), "--desk", "Triton A", "drive=12",
                                     "--seed", "31337", "--bits", "32f" };
            args.addArray (extra);
            file ("out.wav").deleteFile();
            const auto run = runRenderer (args);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            const auto out = readAudio (file ("out.wav"));
            if (out.samples.getNumSamples() < stretch * 3)
                return 0.0;
            // The fourth stretch: settled, and whole cycles of every line.
            const auto lines = binLines (out.samples.getReadPointer (0, 3 * stretch), stretch);
            double worst = 0.0;
            for (int k = 1; k < stretch / 2; ++k)
            {
                const double f = k * rate / stretch;
                if (f >= 30.0 && f <= 20000.0 && k % tone != 0)
                    worst = std::max (worst, std::abs (lines[(size_t) k]));
            }
            return 20.0 * std::log10 (worst / std::abs (lines[(size_t) tone]) + 1e-30);
        };
        const double byDefault = worstLineDb ({});
        const double asInRealTime = worstLineDb ({ "render_quality=As in real time" });
        std::cout << "[          ] " << hz << " Hz: strongest other line " << byDefault << " dB by default, "
                  << asInRealTime << " dB as in real time\n";
        EXPECT_LT (byDefault, -90.0);
        EXPECT_GT (asInRealTime, -40.0);
    }
}

TEST_F (Renderer, SameSeedAndSettingsGiveTheSameBits)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 20000);
    for (const char* name : { "one.wav", "two.wav" })
    {
        const auto run = runRenderer ({ path ("in.wav"), "-o", path (name), "--desk", "sol 69", "drive=12", "noise=on",
                                        "--seed", "31337" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    juce::MemoryBlock one, two;
    ASSERT_TRUE (file ("one.wav").loadFileAsData (one));
    ASSERT_TRUE (file ("two.wav").loadFileAsData (two));
    EXPECT_TRUE (one == two);
}

TEST_F (Renderer, FormatsAndBitDepthsReadBack)
{
    writeTone (wav, file ("in16.wav"), 2, 48000.0, 16, 4000);
    const struct
    {
        juce::StringArray extra;
        const char* out;
        int bits;
        bool isFloat;
    } cases[] = {
        { {}, "default.wav", 16, false },                      // the input's depth
        { { "--bits", "24" }, "b24.wav", 24, false },
        { { "--bits", "32f" }, "f32.wav", 32, true },
        { {}, "default.flac", 24, false },                     // FLAC defaults to 24
        { { "--format", "flac", "--bits", "16" }, "b16.flac", 16, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        juce::StringArray args { path ("in16.wav"), "-o", path (c.out) };
        args.addArray (c.extra);
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (c.out)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.isFloat);
        EXPECT_EQ (reader->lengthInSamples, 4000);
        EXPECT_EQ (juce::String (reader->getFormatName()).containsIgnoreCase ("flac"), juce::String (c.out).endsWith ("flac"));
    }
    const auto run = runRenderer ({ path ("in16.wav"), "-o", path ("x.flac"), "--bits", "32f" });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("not possible in FLAC")) << run.output;
}

TEST_F (Renderer, ReportsLevelsAndLoudnessAsJson)
{
    writeTone (wav, file ("in.wav"), 1, 48000.0, 24, 96000); // 2 s of 220 Hz at -6 dBFS peak
    const auto run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav"), "--json", "mix=0", "output=-6" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output.trim());
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_NEAR ((double) json["seconds"], 2.0, 0.01);
    EXPECT_EQ ((double) json["sample_rate"], 48000.0);
    EXPECT_NEAR ((double) json["input_peak_dbfs"], -6.02, 0.05);
    EXPECT_NEAR ((double) json["output_peak_dbfs"], -12.04, 0.05);
    // Mono in, stereo out: both heard from two speakers, so only the 6 dB less output tells.
    EXPECT_NEAR ((double) json["output_lufs"] - (double) json["input_lufs"], -6.0, 0.1);
    EXPECT_EQ ((double) json["max_gain_reduction_db"], 0.0);

    writeTone (wav, file ("silence.wav"), 1, 48000.0, 24, 0);
    const auto quiet = runRenderer ({ path ("silence.wav"), "-o", path ("s.wav"), "--json" });
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_TRUE (juce::JSON::parse (quiet.output.trim())["input_lufs"].isVoid()) << quiet.output;
}

// Loudness as a listener hears each file: a mono file counts as dual mono,
// both speakers playing it. A 1 kHz sine whose peaks reach -23 dBFS on both
// channels reads -23.0 LUFS (the loudness standard's own reference), and so
// does the same sine as a mono file, whatever the output becomes.
TEST_F (Renderer, MonoAndStereoAreMeasuredAsTheyAreHeard)
{
    const float peak = std::pow (10.0f, -23.0f / 20.0f);
    for (const int channels : { 1, 2 })
    {
        juce::AudioBuffer<float> tone (channels, 480000);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
        const auto name = juce::String (channels == 1 ? "mono" : "stereo") + ".wav";
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (dir.getChildFile (name).createOutputStream().release(), 48000.0, (unsigned) channels, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    const struct
    {
        const char* input;
        bool monoOut;
    } cases[] = { { "mono.wav", false }, { "mono.wav", true }, { "stereo.wav", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + (c.monoOut ? " to mono" : ""));
        juce::StringArray args { file (c.input).getFullPathName(), "-o", path ("out.wav"), "--json", "mix=0" };
        if (c.monoOut)
            args.add ("--mono");
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto json = juce::JSON::parse (run.output.trim());
        EXPECT_NEAR ((double) json["input_lufs"], -23.0, 0.05) << run.output;
        EXPECT_NEAR ((double) json["output_lufs"], -23.0, 0.05) << "the dry signal, as loud as the input";
        file ("out.wav").deleteFile();
    }
}

// The strip hears a NaN or infinite sample as silence and an absurd one at
// its limit (+100 dBFS); the report measures the input as it hears it: a
// number, the same as for a file that holds what the strip heard. Around a
// few silent samples the loudness standard's reference tone (1 kHz, -23 dBFS
// peaks on both channels) still reads -23.0 LUFS.
TEST_F (Renderer, AnInputsUnsoundSamplesAreMeasuredAsTheStripHearsThem)
{
    const float peak = std::pow (10.0f, -23.0f / 20.0f);
    const auto writeWith = [&] (const char* name, float unsound)
    {
        juce::AudioBuffer<float> tone (2, 96000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
        for (const int i : { 100, 30000, 70001 })
            tone.setSample (i % 2, i, unsound);
        // Byte by byte: JUCE's writer would limit the samples to full scale.
        juce::MemoryOutputStream out;
        const int dataBytes = tone.getNumSamples() * 2 * 4;
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (3); // IEEE float
        out.writeShort (2);
        out.writeInt (48000);
        out.writeInt (48000 * 2 * 4);
        out.writeShort (2 * 4);
        out.writeShort (32);
        out.write ("data", 4);
        out.writeInt (dataBytes);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                out.writeFloat (tone.getSample (c, i));
        ASSERT_TRUE (file (name).replaceWithData (out.getData(), out.getDataSize()));
    };
    const auto render = [this] (const char* in, const char* out)
    {
        const auto run = runRenderer ({ path (in), "-o", path (out), "--json", "--seed", "3", "--bits", "32f" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::JSON::parse (run.output.trim());
    };

    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float sample, heard;
    } cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { inf, 0.0f }, { -inf, 0.0f }, { 1.0e6f, 1.0e5f }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        writeWith ("unsound.wav", c.sample);
        writeWith ("heard.wav", c.heard);
        const auto unsound = render ("unsound.wav", "a.wav");
        const auto heard = render ("heard.wav", "b.wav");
        ASSERT_TRUE (unsound.isObject() && heard.isObject());
        for (const char* field : { "input_lufs", "input_peak_dbfs" })
        {
            EXPECT_TRUE (unsound[field].isDouble()) << field << ": " << juce::JSON::toString (unsound[field]);
            EXPECT_EQ ((double) unsound[field], (double) heard[field]) << field;
        }
        if (c.heard == 0.0f)
        {
            EXPECT_NEAR ((double) unsound["input_lufs"], -23.0, 0.05);
            EXPECT_NEAR ((double) unsound["input_peak_dbfs"], -23.0, 0.05);
        }
        else
            EXPECT_NEAR ((double) unsound["input_peak_dbfs"], 100.0, 0.01);
        // What the strip heard is the same, and so is what it played.
        EXPECT_TRUE (file ("a.wav").loadFileAsString() == file ("b.wav").loadFileAsString());
    }
}

TEST_F (Renderer, ListsAndPicturesNeedNoAudio)
{
    auto run = runRenderer ({ "--list-desks" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 6);
    EXPECT_TRUE (run.output.contains ("3  Triton A")) << run.output;

    run = runRenderer ({ "--list-params", "--desk", "autopro 550" });
    EXPECT_EQ (run.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    EXPECT_EQ (lines.size(), 43) << run.output; // a heading and 42 parameters
    EXPECT_TRUE (run.output.contains ("comp_key")) << run.output;
    EXPECT_TRUE (lines[0].contains ("AutoPro 550"));
    EXPECT_TRUE (run.output.contains ("lmf_q")) << run.output;
    EXPECT_TRUE (lines[14].contains ("Auto")) << lines[14]; // the LMF width on that desk

    // Values as the desk shows them, read on the desk given in the same line.
    run = runRenderer ({ "--list-params", "hpf=Off", "comp_ratio=5:1", "desk=Sol 69", "lf_gain=-6" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    auto shown = [&run] (const char* id)
    {
        for (const auto& line : juce::StringArray::fromLines (run.output))
            if (line.startsWith (juce::String (id) + " "))
                return line.fromLastOccurrenceOf ("  ", false, false).trim();
        return juce::String();
    };
    EXPECT_EQ (shown ("desk"), "Sol 69");
    EXPECT_EQ (shown ("hpf"), "Off");
    EXPECT_EQ (shown ("comp_ratio"), "4:1"); // the nearest of its steps 4, 8, 12, 20
    EXPECT_EQ (shown ("lf_gain"), "-6.0 dB");
    EXPECT_EQ (run.exitCode, 0);

    run = runRenderer ({ "--list-params", "hmf_freq=2 kHz", "hpf=80 Hz", "comp_ratio=Limit", "comp_release=0.4 s" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (shown ("hmf_freq"), "2 kHz");
    EXPECT_EQ (shown ("hpf"), "80 Hz");
    EXPECT_EQ (shown ("comp_ratio"), "Limit");
    EXPECT_EQ (shown ("comp_release"), "400 ms");

    run = runRenderer ({ "--plot", path ("curve.png"), "--preset", "7" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto plot = juce::ImageFileFormat::loadFrom (file ("curve.png"));
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 420);

    run = runRenderer ({ "--snapshot", path ("editor.png"), "--scale", "2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto snapshot = juce::ImageFileFormat::loadFrom (file ("editor.png"));
    EXPECT_EQ (snapshot.getWidth(), 2944);
    EXPECT_EQ (snapshot.getHeight(), 1580);
}

TEST_F (Renderer, MoreUsageErrorsNameWhatIsWrong)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 1000);
    file ("afile").replaceWithText ("x");
    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    } cases[] = {
        { { path ("in.wav"), "-o", path ("o.wav"), "--desk", "Neve" }, 2, "unknown desk 'Neve'; the desks are 0 \"Solid 4E\"" },
        { { path ("in.wav"), path ("in.wav"), "-o", path ("o.wav") }, 2, "-o names one output, but 2 inputs" },
        { { path ("in.wav"), "--out-dir", path ("afile/sub") }, 1, "cannot create the output folder" },
        { { path ("in.wav") }, 2, "give -o OUT or --out-dir DIR" },
        { { path ("in.wav"), "-o", path ("o.wav"), "--format", "mp3" }, 2, "--format takes wav or flac" },
        { { path ("in.wav"), "--out-dir", dir.getFullPathName() }, 2, "is an input and would be overwritten" },
        { { path ("in.wav"), "-o", path ("o.wav"), "--jobs", "0" }, 2, "--jobs needs a whole number of files at once from 1 to 256, not '0'" },
        { { path ("in.wav"), "-o", path ("o.wav"), "-j", "two" }, 2, "-j needs a whole number" },
        { { path ("in.wav"), path ("sub/in.wav"), "--out-dir", path ("out") }, 2, "would both be written to" },
        // A listing writes nothing, so what else was asked would be dropped.
        { { "--list-presets", "--list-params" }, 2, "give one of --list-presets and --list-params at a time" },
        { { "--list-params", "--save-preset", "Mine" }, 2,
          "--list-params only lists and writes nothing, so it cannot go with --save-preset; run them one after the other" },
        { { "--list-presets", path ("in.wav"), "-o", path ("o.wav") }, 2, "cannot go with an input file, -o;" },
        { { "--list-desks", "--snapshot", path ("e.png") }, 2, "--list-desks only lists and writes nothing, so it cannot go with --snapshot" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_FALSE (file ("o.wav").exists());
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "nothing left behind";
    }
}

namespace
{
// Runs the renderer from inside `dir`, so that relative names on its command
// line (a bare "Drive=6" above all) land in the test's own folder.
class InFolder
{
public:
    explicit InFolder (const juce::File& dir) : previous (juce::File::getCurrentWorkingDirectory())
    {
        dir.setAsCurrentWorkingDirectory();
    }
    ~InFolder() { previous.setAsCurrentWorkingDirectory(); }

private:
    juce::File previous;
};

// Every file and folder under `dir`, hidden ones too, as relative paths in order.
juce::StringArray everythingIn (const juce::File& dir)
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (dir));
    names.sort (false);
    return names;
}

// The JSON report lines of a run, and the other lines (warnings, errors).
struct Lines
{
    std::vector<juce::var> reports;
    juce::StringArray others;
};

juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}

Lines splitLines (const juce::String& output)
{
    Lines lines;
    for (const auto& line : juce::StringArray::fromLines (output.trimEnd()))
        if (line.startsWith ("{"))
            lines.reports.push_back (juce::JSON::parse (line));
        else if (line.isNotEmpty())
            lines.others.add (line);
    return lines;
}
} // namespace

// What a command line may write: a setting never becomes a file, an output is
// never written under a name that says another format, and nothing is left
// behind by a refused command line.
// Two takes given without --out-dir read as INPUT OUTPUT: the second take is
// never replaced; -o replaces a file on purpose.
TEST_F (Renderer, TheTwoNameFormNeverReplacesAFile)
{
    writeTone (wav, file ("take1.wav"), 2, 48000.0, 16, 1000);
    writeTone (wav, file ("take2.wav"), 2, 48000.0, 16, 2000);
    const auto before = file ("take2.wav").loadFileAsString();

    auto run = runRenderer ({ file ("take1.wav").getFullPathName(), file ("take2.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("exists, and INPUT OUTPUT never replaces a file")) << run.output;
    EXPECT_EQ (file ("take2.wav").loadFileAsString(), before);

    run = runRenderer ({ file ("take1.wav").getFullPathName(), "-o", file ("take2.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (file ("take2.wav").loadFileAsString(), before);

    run = runRenderer ({ file ("take1.wav").getFullPathName(), file ("new.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (file ("new.wav").existsAsFile());
}

// Only regular files are read and written: a pipe or a device at an output
// is refused and left as it is, a pipe as input is refused at once instead of
// blocking the run, and a file option does not take an option as its name.
TEST_F (Renderer, PipesDevicesAndOptionsAreNoFiles)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    ASSERT_EQ (mkfifo (path ("pipe.wav").toRawUTF8(), 0600), 0);
    const auto isPipe = [this] { struct stat st {}; return stat (path ("pipe.wav").toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode); };

    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { path ("in.wav"), "-o", path ("pipe.wav") }, "pipe.wav' is a pipe (FIFO), not a file the output of" },
        { { "--save-state", path ("pipe.wav") }, "is a pipe (FIFO), not a file the state written by --save-state can replace" },
        { { path ("pipe.wav"), "-o", path ("out.wav") }, "pipe.wav' is a pipe (FIFO), not a file that can be read" },
        { { path ("in.wav"), "-o", "/dev/null" }, "'/dev/null'" },
        { { path ("in.wav"), "-o", "--json" }, "-o needs a file name, but '--json' is an option" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_TRUE (isPipe());
        EXPECT_FALSE (file ("out.wav").exists());
    }
    struct stat null {};
    ASSERT_EQ (stat ("/dev/null", &null), 0);
    EXPECT_TRUE (S_ISCHR (null.st_mode)) << "the system's device is still a device";

    // A device named like an audio file, where this user may make one.
    if (mknod (path ("device.wav").toRawUTF8(), S_IFCHR | 0600, null.st_rdev) != 0)
    {
        std::cout << "[ SKIPPED  ] a device at an output: this user cannot make devices here" << std::endl;
        return;
    }
    const auto run = runRenderer ({ path ("in.wav"), "-o", path ("device.wav") });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("device.wav' is a device")) << run.output;
    struct stat device {};
    ASSERT_EQ (stat (path ("device.wav").toRawUTF8(), &device), 0);
    EXPECT_TRUE (S_ISCHR (device.st_mode)) << "replaced by a file";
}

// A side output named like an input (here through a second link to it) is
// refused before anything is written, and the recording stays as it was.
TEST_F (Renderer, ASideOutputNeverReplacesAnInput)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("same.wav"), true));
    const auto before = file ("in.wav").loadFileAsString();
    for (const char* option : { "--save-state", "--plot", "--snapshot" })
    {
        const auto run = runRenderer ({ file ("in.wav").getFullPathName(), "-o", file ("out.wav").getFullPathName(),
                                        option, file ("same.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << option;
        EXPECT_TRUE (run.output.contains ("is an input and would be overwritten")) << run.output;
        EXPECT_EQ (file ("in.wav").loadFileAsString(), before) << option;
        EXPECT_FALSE (file ("out.wav").exists()) << option;
    }
}

TEST_F (Renderer, CommandLinesWriteOnlyTheFilesTheyName)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 16, 1000);
    const InFolder inFolder (dir);

    const struct
    {
        juce::StringArray args;
        int exitCode;
        juce::StringArray written;    // audio files that must exist afterwards, each the input's length
        juce::StringArray notWritten; // files and folders that must not exist afterwards
        const char* says;
    } cases[] = {
        // Misspelt IDs, in every place a setting can stand.
        { { "in.wav", "Drive=6" }, 2, {}, { "Drive=6" }, "vuvezed-render: unknown parameter 'Drive'; did you mean 'drive'?" },
        { { "in.wav", "hf-gain=3" }, 2, {}, { "hf-gain=3" }, "unknown parameter 'hf-gain'; did you mean 'hf_gain'?" },
        { { "in.wav", "out.wav", "Drive=6" }, 2, {}, { "out.wav", "Drive=6" }, "unknown parameter 'Drive'; did you mean 'drive'?" },
        { { "in.wav", "--out-dir", "mixed", "Drive=6" }, 2, {}, { "mixed", "Drive=6" }, "did you mean 'drive'?" },
        { { "in.wav", "-o", "out.wav", "LF_Gain=3" }, 2, {}, { "out.wav" }, "unknown parameter 'LF_Gain'; did you mean 'lf_gain'?" },
        { { "in.wav", "-o", "out.wav", "comp-on=1" }, 2, {}, { "out.wav" }, "did you mean 'comp_on'?" },
        { { "in.wav", "-o", "out.wav", "driev=6" }, 2, {}, { "out.wav" }, "unknown parameter 'driev'; did you mean 'drive'?" },
        { { "in.wav", "-o", "out.wav", "gain=3" }, 2, {}, { "out.wav" }, "did you mean 'lf_gain', 'hf_gain', 'lmf_gain', 'hmf_gain' or 'gain_match'?" },
        { { "in.wav", "-o", "out.wav", "bogus=1" }, 2, {}, { "out.wav" }, "unknown parameter 'bogus'; valid IDs: desk, drive" },
        { { "in.wav", "-o", "drive=6" }, 2, {}, { "drive=6" }, "-o needs a file name, but 'drive=6' is a setting (a file of that name can be given as ./drive=6)" },
        { { "in.wav", "./take=2.wav" }, 0, { "take=2.wav" }, {}, "take=2.wav: " },

        // Output names: the extension says the format, and agrees with --format.
        { { "in.wav", "-o", "x.mp3" }, 2, {}, { "x.mp3" }, "x.mp3' ends in .mp3; only .wav and .flac files can be written" },
        { { "in.wav", "x.mp3" }, 2, {}, { "x.mp3" }, "ends in .mp3; only .wav and .flac" },
        { { "in.wav", "-o", "take2" }, 2, {}, { "take2" }, "take2' has no extension; end it in .wav or .flac" },
        { { "in.wav", "-o", "x.wav", "--format", "flac" }, 2, {}, { "x.wav" }, "x.wav' ends in .wav but --format is flac; make them agree" },
        { { "in.wav", "-o", "x.flac", "--format=wav" }, 2, {}, { "x.flac" }, "ends in .flac but --format is wav" },
        { { "in.wav", "-o", "x.flac", "--bits", "32f" }, 2, {}, { "x.flac" }, "--bits 32f is not possible in FLAC" },
        { { "in.wav", "x.flac", "--bits", "32f" }, 2, {}, { "x.flac" }, "--bits 32f is not possible in FLAC" },
        { { "in.wav", "-o", "mixed" }, 2, {}, { "mixed" }, "has no extension" },
        { { "in.wav", "-o", "X.FLAC", "--format", "flac" }, 0, { "X.FLAC" }, {}, "X.FLAC: " },

        // Values after '=' and glued to short options.
        { { "in.wav", "-o", "out.wav", "-j2" }, 0, { "out.wav" }, { "-j2" }, "out.wav: " },
        { { "in.wav", "-o", "out.wav", "--jobs=2" }, 0, { "out.wav" }, { "--jobs=2" }, "out.wav: " },
        { { "in.wav", "-oout.wav" }, 0, { "out.wav" }, { "-oout.wav" }, "out.wav: " },
        { { "in.wav", "--out-dir=mixed", "--format=flac", "--block=100", "--seed=5" }, 0, { "mixed/in.flac" }, {}, "seed 5" },
        { { "in.wav", "-o", "out.wav", "--jobs=0" }, 2, {}, { "out.wav" }, "--jobs needs a whole number of files at once from 1 to 256, not '0'" },
        { { "in.wav", "-o", "out.wav", "-jx" }, 2, {}, { "out.wav" }, "-j needs a whole number of files at once from 1 to 256, not 'x'" },
        { { "in.wav", "-o", "out.wav", "--jobs=" }, 2, {}, { "out.wav" }, "--jobs needs a value" },
        { { "in.wav", "-o", "out.wav", "--json=yes" }, 2, {}, { "out.wav" }, "--json takes no value, not 'yes'" },
        { { "in.wav", "--out-dir=drive=6" }, 2, {}, { "drive=6" }, "--out-dir needs a file name, but 'drive=6' is a setting" },

        // No file written is one read or another written, by the file, not only its name.
        { { "in.wav", "-o", "out.wav", "--save-state", "in.wav" }, 2, {}, { "out.wav" },
          "in.wav' is an input and would be overwritten by the state written by --save-state" },
        { { "in.wav", "-o", "out.wav", "--plot", "./in.wav" }, 2, {}, { "out.wav" },
          "is an input and would be overwritten by the plot" },
        { { "in.wav", "-o", "out.wav", "--snapshot", "out.wav" }, 2, {}, { "out.wav" },
          "out.wav' would be written twice, as the output of" },
        { { "--plot", "p.png", "--snapshot", "p.png" }, 2, {}, { "p.png" },
          "p.png' would be written twice, as the plot written by --plot and as the snapshot written by --snapshot" },
        { { "--state", "in.wav", "--save-state", "in.wav" }, 2, {}, {},
          "is the state read by --state and would be overwritten" },

        // One range for a value however it is written.
        { { "in.wav", "-o", "out.wav", "lf_gain=30" }, 2, {}, { "out.wav" }, "value 30 for 'lf_gain' is outside its range -18 .. 18 dB" },
        { { "in.wav", "-o", "out.wav", "lf_gain=+30 dB" }, 2, {}, { "out.wav" }, "value +30 dB for 'lf_gain' is outside its range -18 .. 18 dB" },
        { { "in.wav", "-o", "out.wav", "gate_release=3" }, 2, {}, { "out.wav" }, "value 3 for 'gate_release' is outside its range 5 .. 4000 ms" },
        { { "in.wav", "-o", "out.wav", "lf_gain=-30dB" }, 2, {}, { "out.wav" }, "value -30dB for 'lf_gain' is outside its range -18 .. 18 dB" },
        { { "in.wav", "-o", "out.wav", "mix=150%" }, 2, {}, { "out.wav" }, "value 150% for 'mix' is outside its range 0 .. 100%" },
        { { "in.wav", "-o", "out.wav", "drive=+30 dB" }, 2, {}, { "out.wav" }, "value +30 dB for 'drive' is outside its range -12 .. 24 dB" },
        { { "in.wav", "-o", "out.wav", "lf_gain=+16 dB" }, 0, { "out.wav" }, {}, "out.wav: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        if (c.exitCode != 0)
        {
            EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        }

        for (const auto& name : c.written)
            EXPECT_EQ (readAudio (dir.getChildFile (name)).samples.getNumSamples(), 1000) << name;
        for (const auto& name : c.notWritten)
            EXPECT_FALSE (dir.getChildFile (name).exists()) << name;

        // Nothing else either: no stray output, no folder, no partial file.
        juce::StringArray expected { "in.wav" };
        for (const auto& name : c.written)
        {
            expected.add (name);
            if (name.containsChar ('/'))
                expected.add (name.upToFirstOccurrenceOf ("/", false, false));
        }
        expected.sort (false);
        EXPECT_EQ (everythingIn (dir).joinIntoString (", "), expected.joinIntoString (", "));

        for (const auto& name : everythingIn (dir))
            if (name != "in.wav")
                dir.getChildFile (name).deleteRecursively();
    }
}

// Within a parameter's range the desk applies its own limits, for a number as
// for text: on Solid 4E, whose EQ stops at 15 dB, 16 dB plays as 15.
TEST_F (Renderer, WithinItsRangeAValuePlaysAsTheDeskLimitsIt)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 12000);
    juce::MemoryBlock rendered[3];
    const char* settings[] = { "lf_gain=15", "lf_gain=16", "lf_gain=+16 dB" };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (settings[i]);
        const auto run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav"), "--desk", "0", "--seed", "3", "--bits", "32f",
                                        settings[i] });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        ASSERT_TRUE (file ("out.wav").loadFileAsData (rendered[i]));
    }
    EXPECT_TRUE (rendered[1] == rendered[0]);
    EXPECT_TRUE (rendered[2] == rendered[0]);
}

// 16- and 24-bit files and FLAC stop at full scale: the renderer still writes
// them, clipped, but says so, with the count; a float file keeps every sample.
TEST_F (Renderer, AClippedFixedPointRenderWarnsWithTheCount)
{
    writeTone (wav, file ("in.wav"), 2, 48000.0, 24, 24000); // 0.5 peak
    const juce::StringArray loud { "mix=0", "output=12", "--seed", "8", "--json" }; // the dry signal four times over

    // The count to expect, from the float render itself.
    auto run = runRenderer (juce::StringArray { path ("in.wav"), "-o", path ("float.wav"), "--bits", "32f" } + loud);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto floatOut = readAudio (file ("float.wav"));
    juce::int64 beyond = 0;
    for (int c = 0; c < floatOut.samples.getNumChannels(); ++c)
        for (int i = 0; i < floatOut.samples.getNumSamples(); ++i)
            beyond += std::abs (floatOut.samples.getSample (c, i)) > 1.0f ? 1 : 0;
    ASSERT_GT (beyond, 1000);
    auto lines = splitLines (run.output);
    ASSERT_EQ (lines.reports.size(), 1u) << run.output;
    EXPECT_EQ ((juce::int64) lines.reports[0]["clipped_samples"], 0) << "a float file clips nothing";
    EXPECT_TRUE (lines.others.isEmpty()) << run.output;

    const struct
    {
        const char* out;
        juce::StringArray extra;
        const char* keep;
    } cases[] = {
        { "b24.wav", { "--bits", "24" }, "--bits 32f keeps them" },
        { "b16.wav", { "--bits", "16" }, "--bits 32f keeps them" },
        { "out.flac", {}, "FLAC cannot hold them: use WAV with --bits 32f to keep them" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        run = runRenderer (juce::StringArray { path ("in.wav"), "-o", path (c.out) } + c.extra + loud);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        lines = splitLines (run.output);
        ASSERT_EQ (lines.reports.size(), 1u) << run.output;
        EXPECT_EQ ((juce::int64) lines.reports[0]["clipped_samples"], beyond);
        ASSERT_EQ (lines.others.size(), 1) << run.output;
        EXPECT_TRUE (lines.others[0].startsWith ("vuvezed-render: warning: '" + path (c.out) + "': " + juce::String (beyond)
                                                 + " samples clipped at full scale"))
            << lines.others[0];
        EXPECT_TRUE (lines.others[0].contains (c.keep)) << lines.others[0];

        // Written, clipped, as before.
        const auto out = readAudio (file (c.out));
        ASSERT_EQ (out.samples.getNumSamples(), 24000);
        EXPECT_LE (out.samples.getMagnitude (0, 24000), 1.0f);
        EXPECT_GT (out.samples.getMagnitude (0, 24000), 0.999f);
    }

    // A render that stays below full scale says nothing and counts none.
    run = runRenderer ({ path ("in.wav"), "-o", path ("quiet.wav"), "--bits", "16", "mix=0", "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    lines = splitLines (run.output);
    ASSERT_EQ (lines.reports.size(), 1u) << run.output;
    EXPECT_EQ ((juce::int64) lines.reports[0]["clipped_samples"], 0);
    EXPECT_TRUE (lines.others.isEmpty()) << run.output;
}

// The colour in the report is the file's largest: a driven burst between
// stretches of silence reports what the burst alone does, not a quiet end
// (nor a quiet start).
TEST_F (Renderer, TheReportedColourIsTheLargestOverTheFile)
{
    const double rate = 48000.0;
    const int burst = 24000;
    auto writeBurst = [&] (const char* name, int before, int after)
    {
        juce::AudioBuffer<float> b (2, before + burst + after);
        b.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < burst; ++i)
                b.setSample (c, before + i,
                             0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file (name).createOutputStream().release(), rate, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    };
    writeBurst ("burst.wav", 0, 0);
    writeBurst ("burst-in-silence.wav", 48128, 96000); // the burst starts on a block boundary, as alone
    const juce::StringArray settings { "--out-dir", path ("out"), "--desk", "sol 69", "drive=24", "--seed", "2", "--bits", "32f" };
    auto colourOf = [&] (const char* name)
    {
        const auto run = runRenderer (juce::StringArray { path (name), "--json" } + settings);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return (double) juce::JSON::parse (run.output.trim())["colour_db"];
    };
    const double alone = colourOf ("burst.wav");
    const double inSilence = colourOf ("burst-in-silence.wav");
    EXPECT_GT (alone, -40.0);
    EXPECT_NEAR (inSilence, alone, 0.01);

    const auto line = runRenderer (juce::StringArray { path ("burst-in-silence.wav") } + settings).output;
    EXPECT_TRUE (line.contains ("colour max " + juce::String (inSilence, 1) + " dB")) << line;
}

TEST_F (Renderer, HelpStatesTheRulesItKeeps)
{
    const auto run = runRenderer ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    const auto help = run.output.replace ("\n", " ").replace ("                      ", "");
    for (const char* rule : { "always a setting, never a file", "must end in .wav or .flac", "a name without either is refused",
                              "must agree with the extension", "outside the parameter's range is refused, as a number or as text alike",
                              "--jobs=2", "-j2", "warning that counts the clipped samples", "largest gain reduction, gate attenuation and preamp colour",
                              "a factory preset wins over a user preset of its name, with a warning",
                              "refused when one of that name exists", "replacing a user preset of that name",
                              "$XDG_DATA_HOME/tamsel-vuvezed/presets", "~/.local/share/tamsel-vuvezed/presets",
                              "ID = value, in the units --list-params lists; after '#', a comment",
                              "a mono file counts as dual mono", "Without --key a keyed detector hears silence",
                              "for a factory preset's name or index", "Standard output holds nothing else",
                              "with a listing, the listing as one JSON document",
                              "keeps the voicing it was made with", "the voicing and the seed" })
        EXPECT_TRUE (help.contains (rule)) << rule << "\n" << run.output;
}
