// The renderer's --key: a keyed gate opened by a file of bursts, and the
// key's own mistakes refused in one line.

#include "RenderFixture.h"

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace
{
void writeBuffer (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& b, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        file.createOutputStream().release(), rate, (unsigned) b.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}

constexpr double rate = 48000.0;
// Long enough for a gate 60 dB deep, open as it starts, to close before the burst.
constexpr int length = 124800;
constexpr int onset = 57600;
} // namespace

TEST_F (Renderer, AKeyFileOpensAKeyedGateOnlyAroundItsBursts)
{
    // The main input: a steady -20 dBFS tone; the key: a short burst (mono),
    // ending long before the input does.
    juce::AudioBuffer<float> main (2, length), key (1, 70000);
    key.clear();
    for (int i = 0; i < length; ++i)
        main.setSample (0, i, 0.1f * (float) std::sin (2.0 * M_PI * 440.0 * i / rate));
    main.copyFrom (1, 0, main, 0, 0, length);
    for (int i = onset; i < onset + 480; ++i)
        key.setSample (0, i, 0.5f * (float) std::sin (2.0 * M_PI * 2000.0 * (i - onset) / rate));
    writeBuffer (wav, file ("main.wav"), main, rate);
    writeBuffer (wav, file ("key.wav"), key, rate);

    const juce::StringArray common { "--seed", "7", "drift=0", "crosstalk=0", "gate_on=on", "gate_thresh=-30",
                                     "gate_range=60", "--bits", "32f" };
    auto args = juce::StringArray { path ("main.wav"), "-o", path ("keyed.wav"), "--key", path ("key.wav"),
                                    "gate_key=on" };
    args.addArray (common);
    const auto keyed = runRenderer (args);
    ASSERT_EQ (keyed.exitCode, 0) << keyed.output;
    EXPECT_TRUE (keyed.output.contains ("key key.wav")) << keyed.output;

    args = { path ("main.wav"), "-o", path ("open.wav") };
    args.addArray (common);
    args.add ("gate_on=off");
    ASSERT_EQ (runRenderer (args).exitCode, 0);

    const auto out = readAudio (file ("keyed.wav"));
    const auto ref = readAudio (file ("open.wav"));
    ASSERT_EQ (out.samples.getNumSamples(), length);
    auto gainAt = [&] (int i)
    {
        for (int j = i; j < i + 40; ++j)
            if (std::fabs (ref.samples.getSample (0, j)) > 0.03f)
                return std::fabs (out.samples.getSample (0, j) / ref.samples.getSample (0, j));
        return -1.0f;
    };
    // The output lines up with the input, so the gate opens at the key's onset, within a millisecond.
    EXPECT_LT (gainAt (onset - 96), 0.002f);
    EXPECT_GT (gainAt (onset + 48), 0.5f);
    EXPECT_GT (gainAt (onset + 1400), 0.99f);
    // After the key file's end, silence: the gate is shut again.
    EXPECT_LT (gainAt (length - 2000), 0.002f);

    // A key longer than the input is cut at the input's end: the same key with
    // a loud stretch after that end renders bit for bit as the key alone.
    juce::AudioBuffer<float> longKey (1, 2 * length);
    longKey.clear();
    longKey.copyFrom (0, 0, key, 0, 0, key.getNumSamples());
    for (int i = length; i < 2 * length; ++i)
        longKey.setSample (0, i, 0.5f * (float) std::sin (2.0 * M_PI * 2000.0 * i / rate));
    writeBuffer (wav, file ("long-key.wav"), longKey, rate);
    args = { path ("main.wav"), "-o", path ("long.wav"), "--key", path ("long-key.wav"), "gate_key=on" };
    args.addArray (common);
    ASSERT_EQ (runRenderer (args).exitCode, 0);
    juce::MemoryBlock fromLong, fromKey;
    ASSERT_TRUE (file ("long.wav").loadFileAsData (fromLong));
    ASSERT_TRUE (file ("keyed.wav").loadFileAsData (fromKey));
    EXPECT_TRUE (fromLong == fromKey);

    // The key switch off: the same render as with no key file at all.
    args = { path ("main.wav"), "-o", path ("unkeyed.wav"), "--key", path ("key.wav") };
    args.addArray (common);
    ASSERT_EQ (runRenderer (args).exitCode, 0);
    args = { path ("main.wav"), "-o", path ("nokey.wav") };
    args.addArray (common);
    ASSERT_EQ (runRenderer (args).exitCode, 0);
    juce::MemoryBlock unkeyed, nokey;
    ASSERT_TRUE (file ("unkeyed.wav").loadFileAsData (unkeyed));
    ASSERT_TRUE (file ("nokey.wav").loadFileAsData (nokey));
    EXPECT_TRUE (unkeyed == nokey);
}

TEST_F (Renderer, AKeyThatDoesNotFitIsRefusedInOneLine)
{
    ASSERT_EQ (mkfifo (path ("pipe.wav").toRawUTF8(), 0600), 0);
    writeTone (wav, file ("main.wav"), 2, 48000.0, 24, 4800);
    writeTone (wav, file ("other.wav"), 2, 48000.0, 24, 4800);
    writeTone (wav, file ("key44.wav"), 1, 44100.0, 24, 4410);
    writeTone (wav, file ("key.wav"), 2, 48000.0, 24, 4800);
    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { path ("main.wav"), "-o", path ("out.wav"), "--key", path ("key44.wav") }, "Hz but the input" },
        { { path ("main.wav"), "-o", path ("out.wav"), "--key", path ("missing.wav") }, "key '" },
        { { path ("main.wav"), path ("other.wav"), "--out-dir", path ("dir"), "--key", path ("key.wav") },
          "one key for one input" },
        { { "--key", path ("key.wav"), "--save-state", path ("state.bin") }, "--key needs an input" },
        { { path ("main.wav"), "-o", path ("out.wav"), "--key" }, "--key needs a value" },
        // A pipe would block the read for ever.
        { { path ("main.wav"), "-o", path ("out.wav"), "--key", path ("pipe.wav") },
          "pipe.wav' is a pipe (FIFO), not a file that can be read" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

// The key is read, never written: no output of the run may replace it.
TEST_F (Renderer, NothingTheRunWritesReplacesTheKey)
{
    writeTone (wav, file ("main.wav"), 2, 48000.0, 24, 4800);
    writeTone (wav, file ("key.wav"), 1, 48000.0, 24, 4800);
    juce::MemoryBlock before;
    ASSERT_TRUE (file ("key.wav").loadFileAsData (before));
    const juce::StringArray cases[] = {
        { path ("main.wav"), "-o", path ("key.wav"), "--key", path ("key.wav"), "gate_key=on" },
        { path ("main.wav"), "-o", path ("out.wav"), "--key", path ("key.wav"), "--save-state", path ("key.wav") },
        { path ("main.wav"), "-o", path ("out.wav"), "--key", path ("key.wav"), "--plot", dir.getFullPathName() + "/./key.wav" },
    };
    for (const auto& args : cases)
    {
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("is the key read by --key and would be overwritten by")) << run.output;
        juce::MemoryBlock after;
        ASSERT_TRUE (file ("key.wav").loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

// A key no switch listens to changes nothing, and the run says so instead of
// reporting it used.
TEST_F (Renderer, AKeyNothingListensToIsReportedUnheard)
{
    writeTone (wav, file ("main.wav"), 2, 48000.0, 24, 4800);
    writeTone (wav, file ("trigger.wav"), 1, 48000.0, 24, 4800);
    const struct
    {
        const char* setting;
        bool heard;
    } cases[] = { { "gate_key=on", true }, { "comp_key=on", true }, { "key_listen=on", true }, { "gate_on=on", false } };
    for (const auto& c : cases)
    {
        const auto run = runRenderer ({ path ("main.wav"), "-o", path ("out.wav"), "--key", path ("trigger.wav"), c.setting });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output.contains ("key trigger.wav"), c.heard) << c.setting << "\n" << run.output;
        EXPECT_EQ (run.output.contains ("trigger.wav' was not heard: give comp_key=on or gate_key=on"), ! c.heard)
            << c.setting << "\n" << run.output;
        file ("out.wav").deleteFile();
    }
}

// A detector keyed to a key that is not there hears silence: a shut gate, no
// compression, a silent LISTEN. The run says so, also when the switch came
// from a stored state, and says nothing when the key is given or the keyed
// section is out.
TEST_F (Renderer, AKeyedDetectorWithoutAKeyWarns)
{
    writeTone (wav, file ("main.wav"), 2, rate, 24, 4800);
    writeTone (wav, file ("trigger.wav"), 1, rate, 24, 4800);
    ASSERT_EQ (runRenderer ({ "--save-state", path ("keyed.state"), "gate_on=on", "gate_key=on" }).exitCode, 0);
    const juce::String gate = "the gate listens to the key input (gate_key=on) but no --key was given: it hears "
                              "silence, so it stays shut";
    const juce::String comp = "the compressor listens to the key input (comp_key=on) but no --key was given";
    const juce::String listen = "key_listen=on plays what the compressor hears, and it listens to the missing key";
    const struct
    {
        juce::StringArray settings;
        juce::StringArray warnings;
    } cases[] = {
        { { "gate_on=on", "gate_key=on" }, { gate } },
        { { "--state", path ("keyed.state") }, { gate } },
        { { "comp_on=on", "comp_key=on" }, { comp } },
        { { "comp_key=on", "key_listen=on" }, { listen } },
        { { "gate_on=on", "gate_key=on", "comp_on=on", "comp_key=on", "key_listen=on" }, { gate, comp, listen } },
        { { "gate_key=on", "comp_key=on" }, {} },              // both sections out: nothing changes
        { { "gate_on=on", "key_listen=on" }, {} },             // LISTEN hears the channel's own gate detector
        { { "gate_on=on", "gate_key=on", "--key", path ("trigger.wav") }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings.joinIntoString (" "));
        juce::StringArray args { path ("main.wav"), "-o", path ("out.wav") };
        args.addArray (c.settings);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::StringArray warnings;
        for (const auto& line : juce::StringArray::fromLines (run.output))
            if (line.startsWith ("vuvezed-render: warning: "))
                warnings.add (line);
        ASSERT_EQ (warnings.size(), c.warnings.size()) << run.output;
        for (int i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE (warnings[i].contains (c.warnings[i])) << warnings[i];
        file ("out.wav").deleteFile();
    }
}

// A keyed snare gate at 120 beats a minute over steady hi-hat bleed, which
// plays on for a second after the last hit and then stops. The report's gate
// figures say what the output holds: "gate max" the most the gate took from
// the bleed while it sounded (the silence after it, where the gate goes on
// closing, is not heard), and how deep it went before each hit opened it
// again. Both are checked against the output measured beside a render with
// the gate out.
TEST_F (Renderer, TheGateReportSaysWhatTheOutputHolds)
{
    const int n = (int) (4.0 * rate), sounding = (int) (3.0 * rate), beat = (int) (0.5 * rate);
    juce::AudioBuffer<float> main (1, n), key (1, n);
    main.clear();
    key.clear();
    juce::Random noise (99);
    for (int i = 0; i < sounding; ++i)
        main.setSample (0, i, 0.055f * (2.0f * noise.nextFloat() - 1.0f)); // about -30 dBFS RMS
    std::vector<int> hits;
    for (int at = 0; at <= (int) (2.0 * rate); at += beat)
    {
        hits.push_back (at);
        for (int i = at; i < at + (int) (0.004 * rate); ++i)
            key.setSample (0, i, 0.5f);
    }
    writeBuffer (wav, file ("bleed.wav"), main, rate);
    writeBuffer (wav, file ("trigger.wav"), key, rate);

    const juce::StringArray common { path ("bleed.wav"), "--key", path ("trigger.wav"), "--seed", "7", "drift=0",
                                     "crosstalk=0", "gate_key=on", "gate_thresh=-20", "gate_range=60", "--bits", "32f",
                                     "--json" };
    auto args = common;
    args.addArray ({ "-o", path ("gated.wav"), "gate_on=on" });
    const auto run = runRenderer (args, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    args = common;
    args.addArray ({ "-o", path ("open.wav"), "gate_on=off" });
    ASSERT_EQ (runRenderer (args).exitCode, 0);

    const auto gated = readAudio (file ("gated.wav")), open = readAudio (file ("open.wav"));
    auto attenuation = [&] (int from, int length)
    {
        double in = 0.0, out = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            in += juce::square ((double) open.samples.getSample (0, i));
            out += juce::square ((double) gated.samples.getSample (0, i));
        }
        return 10.0 * std::log10 (in / (out + 1e-30));
    };
    const int tenMs = (int) (0.01 * rate);
    double deepest = 0.0;
    for (int from = 0; from + tenMs <= sounding; from += tenMs)
        deepest = std::max (deepest, attenuation (from, tenMs));
    std::vector<double> beforeHits;
    for (size_t h = 1; h < hits.size(); ++h)
        beforeHits.push_back (attenuation (hits[h] - tenMs, tenMs));
    std::sort (beforeHits.begin(), beforeHits.end());

    const auto report = juce::JSON::parse (run.output);
    const double reportedMax = report["max_gate_db"], reportedBetween = report["gate_between_openings_db"];
    EXPECT_NEAR (reportedMax, deepest, 1.5) << run.output;
    EXPECT_LT (reportedMax, 58.0) << "the silence after the bleed is not what the gate took out";
    EXPECT_NEAR (reportedBetween, beforeHits[beforeHits.size() / 2], 1.5) << run.output;
    EXPECT_LT (reportedBetween, reportedMax - 15.0);
}

// A new instance's gate waits closed for its first hit; a song made before
// that (voicing 1) still plays the leak it always had.
TEST_F (Renderer, ANewInstancesGateStartsClosed)
{
    const int n = (int) (1.0 * rate), firstHit = (int) (0.5 * rate);
    juce::AudioBuffer<float> main (1, n), key (1, n);
    key.clear();
    for (int i = 0; i < n; ++i)
        main.setSample (0, i, 0.05f * (float) std::sin (2.0 * M_PI * 300.0 * i / rate));
    for (int i = firstHit; i < firstHit + (int) (0.004 * rate); ++i)
        key.setSample (0, i, 0.5f);
    writeBuffer (wav, file ("tone.wav"), main, rate);
    writeBuffer (wav, file ("hit.wav"), key, rate);

    auto leakDb = [&] (const char* voicing)
    {
        const auto out = file ((juce::String ("v") + voicing + ".wav").toRawUTF8());
        const juce::StringArray args { path ("tone.wav"), "--key", path ("hit.wav"), "-o", out.getFullPathName(),
                                       "--seed", "7", "gate_on=on", "gate_key=on", "gate_thresh=-20",
                                       "gate_range=60", "--bits", "32f", "--voicing", voicing };
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto audio = readAudio (out);
        double peak = 0.0;
        for (int i = 0; i < (int) (0.05 * rate); ++i) // the first 50 ms
            peak = std::max (peak, (double) std::fabs (audio.samples.getSample (0, i)));
        return 20.0 * std::log10 (peak / 0.05 + 1e-12);
    };
    EXPECT_LT (leakDb ("latest"), -55.0);
    EXPECT_GT (leakDb ("1"), -3.0);
}

// The gate's figures come from the gate sample by sample: a drum-like file
// through a fast gate reports the same at any block size, as its audio is.
TEST_F (Renderer, TheGateFiguresDoNotDependOnTheBlockSize)
{
    const int n = (int) (3.0 * rate), beat = (int) (0.25 * rate);
    juce::AudioBuffer<float> hits (1, n);
    juce::Random noise (5);
    for (int i = 0; i < n; ++i)
    {
        const double sinceHit = (double) (i % beat) / rate;
        hits.setSample (0, i, (float) (0.5 * std::exp (-sinceHit / 0.04) * (2.0 * noise.nextFloat() - 1.0)));
    }
    writeBuffer (wav, file ("hits.wav"), hits, rate);
    juce::String first;
    for (const char* block : { "512", "16", "100", "4096" })
    {
        const auto run = runRenderer ({ path ("hits.wav"), "-o", path ("gated.wav"), "--seed", "3", "--block", block,
                                        "gate_on=on", "gate_thresh=-30", "gate_range=60", "gate_release=5",
                                        "gate_hold=0", "--json" },
                                      juce::ChildProcess::wantStdOut);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto report = juce::JSON::parse (run.output);
        const auto figures = report["max_gate_db"].toString() + " " + report["gate_between_openings_db"].toString();
        if (first.isEmpty())
        {
            first = figures;
            EXPECT_GT ((double) report["gate_between_openings_db"], 20.0) << "the gate closes between the hits";
        }
        EXPECT_EQ (figures, first) << "--block " << block;
    }
}
