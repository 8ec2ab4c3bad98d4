// The renderer's --at: a setting changed during the render as a host's
// automation changes it, from the sample it names, whatever the block size.

#include "ConsoleProcessor.h"
#include "RenderFixture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 24000; // half a second

// A change made by hand: from `sample` on, `id` has the plain value `value`.
struct HandChange
{
    juce::int64 sample;
    const char* id;
    float value;
};

// What a host does with the processor, written out here: the state the
// render started from, the offline quality, blocks of `block` samples split
// where a change falls, the change made between the two parts with no
// gesture, and the latency taken out of the output.
juce::AudioBuffer<float> processByHand (const juce::File& state, const juce::AudioBuffer<float>& input, int block,
                                        const std::vector<HandChange>& changes)
{
    ConsoleProcessor processor;
    juce::MemoryBlock data;
    state.loadFileAsData (data);
    processor.setStateInformation (data.getData(), (int) data.getSize());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    processor.setBusesLayout (layout);
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, block);

    const int total = input.getNumSamples();
    const int latency = processor.getLatencySamples();
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> work (2, block);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int pos = 0, n = 0; pos < total + latency; pos += n)
    {
        for (; next < changes.size() && changes[next].sample == pos; ++next)
        {
            auto* param = processor.apvts.getParameter (changes[next].id);
            param->setValueNotifyingHost (param->convertTo0to1 (changes[next].value));
        }
        n = std::min (block, total + latency - pos);
        if (next < changes.size())
            n = std::min (n, (int) changes[next].sample - pos);
        work.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n && pos + i < total; ++i)
                work.setSample (c, i, input.getSample (c, pos + i));
        juce::AudioBuffer<float> part (work.getArrayOfWritePointers(), 2, n);
        processor.processBlock (part, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                if (pos + i >= latency)
                    out.setSample (c, pos + i - latency, part.getSample (c, i));
    }
    return out;
}

// The first sample at which the two differ on either side; -1 when they are the same.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return 0;
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (a.getSample (c, i) != b.getSample (c, i))
                return i;
    return -1;
}

int latencyAtStart (const juce::File& state)
{
    ConsoleProcessor processor;
    juce::MemoryBlock data;
    state.loadFileAsData (data);
    processor.setStateInformation (data.getData(), (int) data.getSize());
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, 512);
    return processor.getLatencySamples();
}
} // namespace

class Automation : public Renderer
{
protected:
    void SetUp() override
    {
        Renderer::SetUp();
        writeTone (wav, file ("in.wav"), 2, rate, 32, length);
    }

    // Renders in.wav to out.wav as 32-bit floats on a fixed channel, with `args` after.
    renderTest::Run render (const juce::StringArray& args, const char* out = "out.wav")
    {
        juce::StringArray all { path ("in.wav"), "-o", path (out), "--bits", "32f", "--seed", "77", "--json" };
        all.addArray (args);
        return runRenderer (all);
    }
};

// A change lands on its sample exactly as a host's automation would put it
// there: the render is, bit for bit, the processor driven by hand with the
// change made between the two parts of the block it falls in.
TEST_F (Automation, AChangePlaysFromItsSampleAsAHostWouldMakeIt)
{
    const struct
    {
        const char* at;
        const char* setting;
        HandChange change;
        int block;
    } cases[] = {
        { "0.25", "output=-12", { 12000, "output", -12.0f }, 512 },
        { "7001smp", "comp_on=on", { 7001, "comp_on", 1.0f }, 512 },
        { "0.1", "desk=4", { 4800, "desk", 4.0f }, 100 },
        { "3333smp", "lf_gain=+6 dB", { 3333, "lf_gain", 6.0f }, 64 },
        { "0", "drive=12", { 0, "drive", 12.0f }, 512 },
        { "1smp", "mix=40", { 1, "mix", 40.0f }, 37 },
        { "23999smp", "polarity=on", { 23999, "polarity", 1.0f }, 512 },
        { "5000smp", "render_quality=standard", { 5000, "render_quality", 1.0f }, 256 },
    };
    const auto input = readAudio (file ("in.wav")).samples;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.at) + " " + c.setting);
        const auto run = render ({ "comp_thresh=-30", "--block", juce::String (c.block), "--save-state", path ("start.state"),
                                   "--at", c.at, c.setting });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (file ("out.wav")).samples;
        const auto byHand = processByHand (file ("start.state"), input, c.block, { c.change });
        EXPECT_EQ (firstDifference (rendered, byHand), -1);
        // And the change is heard: without it the output is another.
        EXPECT_GE (firstDifference (rendered, processByHand (file ("start.state"), input, c.block, {})), 0);
    }
}

// A step of Output glides from the very sample it names: up to there the
// output is the unchanged render's to the bit, from there on it is that
// output times a gain that falls in equal steps to -12 dB and stays there.
TEST_F (Automation, AnOutputStepStartsItsGlideAtItsSample)
{
    const juce::int64 at = 9000;
    ASSERT_EQ (render ({ "--save-state", path ("start.state") }, "plain.wav").exitCode, 0);
    const auto run = render ({ "--at", juce::String (at) + "smp", "output=-12" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto plain = readAudio (file ("plain.wav")).samples;
    const auto stepped = readAudio (file ("out.wav")).samples;

    // The change goes in with the input's sample `at`; the output, its latency taken out, is that much ahead.
    const int first = (int) at - latencyAtStart (file ("start.state"));
    ASSERT_EQ (firstDifference (plain, stepped), first);

    const double target = std::pow (10.0, -12.0 / 20.0);
    std::vector<double> gains;
    for (int i = first; i < length; ++i)
    {
        const float x = plain.getSample (0, i);
        gains.push_back (std::abs (x) > 0.01f ? (double) stepped.getSample (0, i) / x : std::nan (""));
    }
    // The glide's length: the first sample from which the gain stays at its target.
    int steps = -1;
    for (int k = 0; k < (int) gains.size() && steps < 0; ++k)
        if (! std::isnan (gains[(size_t) k]) && std::abs (gains[(size_t) k] - target) < 1e-5)
        {
            bool stays = true;
            for (size_t j = (size_t) k; j < gains.size(); ++j)
                stays = stays && (std::isnan (gains[j]) || std::abs (gains[j] - target) < 1e-5);
            steps = stays ? k + 1 : -1;
        }
    ASSERT_GT (steps, 10);
    ASSERT_LT (steps, length / 2);
    for (int k = 0; k < steps - 1; ++k)
    {
        if (! std::isnan (gains[(size_t) k]))
        {
            ASSERT_NEAR (gains[(size_t) k], 1.0 + (target - 1.0) * (k + 1) / steps, 1e-4) << k;
        }
    }
}

// Seconds become the nearest sample of the input's rate: the same change
// given either way renders the same file.
TEST_F (Automation, TimesInSecondsAndInSamplesAgree)
{
    writeTone (wav, file ("in44.wav"), 2, 44100.0, 32, 22050);
    const struct
    {
        const char* input;
        const char* seconds;
        const char* samples;
    } cases[] = {
        { "in.wav", "0.25", "12000smp" },
        { "in.wav", ".0625", "3000smp" },
        { "in44.wav", "0.1", "4410smp" },        // 4410.000000000001 exactly
        { "in44.wav", "0.00001134", "1smp" },  // half a sample and a little: up
        { "in44.wav", "0.00001133", "0smp" },  // a little under half a sample: down
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " " + c.seconds + " " + c.samples);
        for (const auto& [time, out] : { std::pair { c.seconds, "seconds.wav" }, std::pair { c.samples, "samples.wav" } })
        {
            const auto run = runRenderer ({ path (c.input), "-o", path (out), "--bits", "32f", "--seed", "3", "--at", time,
                                            "output=-20", "--at", "0", "output=10" });
            ASSERT_EQ (run.exitCode, 0) << run.output;
        }
        const auto seconds = readAudio (file ("seconds.wav")).samples;
        EXPECT_EQ (firstDifference (seconds, readAudio (file ("samples.wav")).samples), -1);
    }
}

// Splitting the block at each change makes the render the same for any
// --block: several changes, two of them at one sample, at block sizes that
// put them anywhere in a block.
TEST_F (Automation, TheRenderDoesNotDependOnTheBlockSize)
{
    // At the standard quality: at "Clean (8x)" a block of a single sample can
    // round the last bit of a sample otherwise, with or without a script.
    const juce::StringArray script { "render_quality=standard", "--at", "0.05", "comp_on=on", "--at", "0.1", "output=-9", "--at", "7001smp", "desk=3",
                                     "--at", "7001smp", "lmf_gain=5", "--at", "0.3", "mix=60", "--at", "0.31", "drive=9",
                                     "--at", "0.4", "eq_on=off" };
    auto args = script;
    args.addArray ({ "--block", "512" });
    ASSERT_EQ (render (args, "512.wav").exitCode, 0);
    const auto reference = readAudio (file ("512.wav")).samples;
    for (const int block : { 1, 37, 64, 100, 4096 })
    {
        SCOPED_TRACE (block);
        args = script;
        args.addArray ({ "--block", juce::String (block) });
        const auto run = render (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto got = readAudio (file ("out.wav")).samples;
        EXPECT_EQ (firstDifference (reference, got), -1);
    }
}

// Points play in the order of their times, wherever they stand on the
// command line; two at one time in the order given, so a desk changed first
// reads the next value on that desk.
TEST_F (Automation, PointsPlayByTimeAndAtOneTimeInTheOrderGiven)
{
    ASSERT_EQ (render ({ "--at", "0.3", "drive=6", "--at", "0.1", "comp_on=on", "--at", "2000smp", "output=-3" }, "a.wav").exitCode, 0);
    ASSERT_EQ (render ({ "--at", "2000smp", "output=-3", "--at", "0.1", "comp_on=on", "--at", "0.3", "drive=6" }, "b.wav").exitCode, 0);
    EXPECT_EQ (firstDifference (readAudio (file ("a.wav")).samples, readAudio (file ("b.wav")).samples), -1);

    // Desk 3's LMF stops at 1 kHz; the first desk's reaches 2 kHz.
    const auto plainValueOf = [] (const juce::String& json, const juce::String& id)
    {
        const auto report = juce::JSON::parse (json.upToFirstOccurrenceOf ("\n", false, false));
        if (const auto* changes = report["scripted"].getArray())
            for (const auto& change : *changes)
                if (change["id"].toString() == id)
                    return (double) change["plain_value"];
        return -1.0;
    };
    const auto deskFirst = render ({ "--at", "0.2", "desk=3", "--at", "0.2", "lmf_freq=2 kHz" });
    ASSERT_EQ (deskFirst.exitCode, 0) << deskFirst.output;
    EXPECT_EQ (plainValueOf (deskFirst.output, "lmf_freq"), 1.0);
    const auto deskAfter = render ({ "--at", "0.2", "lmf_freq=2 kHz", "--at", "0.2", "desk=3" });
    ASSERT_EQ (deskAfter.exitCode, 0) << deskAfter.output;
    const double onFirstDesk = plainValueOf (deskAfter.output, "lmf_freq");
    EXPECT_GT (onFirstDesk, 0.5);
    EXPECT_LT (onFirstDesk, 1.0);
}

// The report says what was scripted, where it played, in both units.
TEST_F (Automation, TheReportListsTheChanges)
{
    auto run = render ({ "--at", "0.25", "comp_on=on", "--at", "100smp", "comp_ratio=4:1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto report = juce::JSON::parse (run.output.upToFirstOccurrenceOf ("\n", false, false));
    const auto* changes = report["scripted"].getArray();
    ASSERT_NE (changes, nullptr);
    ASSERT_EQ (changes->size(), 2);
    EXPECT_EQ ((*changes)[0]["id"].toString(), "comp_ratio");
    EXPECT_EQ ((*changes)[0]["value"].toString(), "4:1");
    EXPECT_EQ ((juce::int64) (*changes)[0]["sample"], 100);
    EXPECT_EQ ((*changes)[1]["id"].toString(), "comp_on");
    EXPECT_EQ ((juce::int64) (*changes)[1]["sample"], 12000);
    EXPECT_DOUBLE_EQ ((double) (*changes)[1]["seconds"], 0.25);
    EXPECT_DOUBLE_EQ ((double) (*changes)[1]["plain_value"], 1.0);

    run = runRenderer ({ path ("in.wav"), "-o", path ("out.wav"), "--at", "0.25", "comp_on=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (", scripted comp_on=on at 0.250 s (12000smp)")) << run.output;

    // A render without a script reports as it always did.
    run = render ({});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (juce::JSON::parse (run.output.upToFirstOccurrenceOf ("\n", false, false)).hasProperty ("scripted"));
}

// A quality changed on the way changes the latency, and only the first one
// is taken out: the run says so.
TEST_F (Automation, AChangeOfLatencyIsWarnedOf)
{
    const auto run = render ({ "--at", "0.1", "render_quality=standard" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("--at 0.1 render_quality=standard changes the latency to")) << run.output;
    EXPECT_TRUE (run.output.contains ("samples earlier than the input")) << run.output;
    EXPECT_FALSE (render ({ "--at", "0.1", "comp_on=on" }).output.contains ("latency"));
}

// Every mistake is refused with one line saying what is wrong, and nothing is written.
TEST_F (Automation, MistakesAreRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    } cases[] = {
        { { "--at" }, 2, "--at needs a time and a setting" },
        { { "--at", "0.1" }, 2, "--at 0.1 needs a setting after the time" },
        { { "--at", "0.1", "--json" }, 2, "--at 0.1 needs a setting after the time, e.g. --at 0.1 comp_on=on, not '--json'" },
        { { "--at", "comp_on=on" }, 2, "--at takes a time in seconds (2.5) or in samples of the input's rate (96000smp), then a setting, not 'comp_on=on'" },
        { { "--at", "-0.5", "drive=3" }, 2, "--at -0.5: a time cannot be negative" },
        { { "--at", "-10smp", "drive=3" }, 2, "--at -10smp: a time cannot be negative" },
        { { "--at", "1,5", "drive=3" }, 2, "not '1,5'" },
        { { "--at", "1.5s", "drive=3" }, 2, "not '1.5s'" },
        { { "--at", "2.5smp", "drive=3" }, 2, "not '2.5smp'" },
        { { "--at", "nan", "drive=3" }, 2, "not 'nan'" },
        { { "--at", "0.1", "Drive=3" }, 2, "--at 0.1 Drive=3: unknown parameter 'Drive'; did you mean 'drive'?" },
        { { "--at", "0.1", "lf_gain=30" }, 2, "--at 0.1 lf_gain=30: value 30 for 'lf_gain' is outside its range -18 .. 18 dB" },
        { { "--at", "0.1", "lf_gain=+30 dB" }, 2, "--at 0.1 lf_gain=+30 dB: value +30 dB for 'lf_gain' is outside its range" },
        { { "--at", "0.1", "comp_on=maybe" }, 2, "'comp_on' is a switch: give 0/1, on/off or true/false, not 'maybe'" },
        { { "--at", "0.1", "desk=Nowhere" }, 2, "--at 0.1 desk=Nowhere: cannot read 'Nowhere' for 'desk'" },
        { { "--at", "0.5", "drive=3" }, 1, "--at 0.5 drive=3 is past the end of '" },
        { { "--at", "24000smp", "drive=3" }, 1, "which lasts 0.500 s (24000 samples at 48000 Hz); the latest time is 23999smp" },
        { { "--at", "99999999999999999999smp", "drive=3" }, 1, "is past the end" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = render (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
    // Without an input there is nothing to script.
    const auto run = runRenderer ({ "--save-state", path ("s.state"), "--at", "0.1", "drive=3" });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("--at changes a setting during a render, but no input was given")) << run.output;
    EXPECT_FALSE (file ("s.state").exists());
}
