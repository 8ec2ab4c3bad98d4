#include "DeskTable.h"
#include "ParameterTable.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"
#include "ValueText.h"

#include <map>
#include <string>
#include <vector>

namespace
{
struct TextCase
{
    // Index written straight to currentDesk before the text is read.
    int desk;
    const char* id;
    float value; // plain value in the parameter's own units
    const char* text;
};

// What the host shows for a value, desk by desk.
const TextCase cases[] = {
    // dB texts: a plus sign only from +0.05 up, and only where the text asks for it
    { solid, "drive", 0.0f, "0.0 dB" },
    { solid, "drive", 0.1f, "+0.1 dB" },
    { solid, "drive", -12.0f, "-12.0 dB" },
    { solid, "comp_makeup", 20.0f, "+20.0 dB" },
    { solid, "output", 3.0f, "3.0 dB" },
    { solid, "comp_thresh", -12.0f, "-12.0 dB" },
    { solid, "gate_thresh", -45.5f, "-45.5 dB" },
    { solid, "gate_range", 20.0f, "20 dB" },
    { solid, "drift", 50.0f, "50%" },
    { solid, "crosstalk", 33.3f, "33.3%" },
    { solid, "mix", 100.0f, "100%" },

    // high-pass and low-pass: "Off" ends, "-" where the desk has none
    { solid, "hpf", 0.0f, "Off" },
    { solid, "hpf", 0.02f, "16 Hz" },
    { solid, "hpf", 1.0f, "350 Hz" },
    { melbourn, "hpf", 0.02f, "50 Hz" },
    { melbourn, "hpf", 1.0f, "300 Hz" },
    { autopro, "hpf", 0.5f, "-" },
    { solid, "lpf", 1.0f, "Off" },
    { solid, "lpf", 0.98f, "22 kHz" },
    { solid, "lpf", 0.0f, "3 kHz" },
    { triton, "lpf", 0.5f, "14 kHz" },
    { melbourn, "lpf", 0.5f, "-" },

    // band gains: clamped to the desk's limit, snapped to stepped switches
    { autopro, "lf_gain", 1.0f, "0.0 dB" },
    { autopro, "lf_gain", -0.9f, "0.0 dB" }, // a cut to the 0 step has no minus sign
    { autopro, "lf_gain", 1.1f, "+2.0 dB" },
    { autopro, "lmf_gain", -7.4f, "-6.0 dB" },
    { autopro, "lmf_gain", -7.5f, "-6.0 dB" },
    { autopro, "hf_gain", 18.0f, "+12.0 dB" },
    { solid, "lf_gain", 18.0f, "+15.0 dB" },
    { solid, "hmf_gain", -3.3f, "-3.3 dB" },
    { sol, "lmf_gain", 3.0f, "-" },
    { sol, "hmf_gain", 12.0f, "+10.0 dB" },

    // band frequencies
    { solid, "lmf_freq", 0.5f, "707 Hz" },
    { autopro, "lf_freq", 0.5f, "200 Hz" },
    { autopro, "lmf_freq", 0.5f, "1.5 kHz" },
    { autopro, "hf_freq", 0.25f, "7 kHz" },
    { melbourn, "hf_freq", 0.0f, "12 kHz" },
    { melbourn, "hf_freq", 1.0f, "12 kHz" },
    { nashville, "hmf_freq", 0.0f, "800 Hz" },
    { sol, "lmf_freq", 0.5f, "-" },

    // band widths
    { solid, "lmf_q", 0.5f, "Q 1.1" },
    { nashville, "hmf_q", 1.0f, "Q 3.0" },
    { autopro, "lmf_q", 0.5f, "Auto" },
    { triton, "lmf_q", 0.5f, "Fixed" },
    { sol, "lmf_q", 0.5f, "-" },
    { melbourn, "hmf_q", 0.5f, "-" },

    // ratios
    { solid, "comp_ratio", 0.5f, "4:1" },
    { solid, "comp_ratio", 0.363f, "3:1" }, // 2.965 rounds to 3.0: whole, like 3.0 itself  // 4.47: whole numbers from 3:1 up
    { solid, "comp_ratio", 0.2f, "1.8:1" },
    { solid, "comp_ratio", 1.0f, "Limit" },
    { sol, "comp_ratio", 1.0f, "Limit" },
    { sol, "comp_ratio", 0.0f, "4:1" },
    { melbourn, "comp_ratio", 0.0f, "1.5:1" },
    { melbourn, "comp_ratio", 0.25f, "2.0:1" },

    // release times, with AUTO at the top of the knob where the desk has it
    { melbourn, "comp_release", 0.93f, "Auto" },
    { melbourn, "comp_release", 0.46f, "800 ms" },
    { melbourn, "comp_release", 0.92f, "1.5 s" },
    { melbourn, "comp_release", 0.0f, "100 ms" },
    { solid, "comp_release", 1.0f, "4.0 s" },
    { nashville, "comp_release", 1.0f, "Auto" },

    // the gate's times, the same on every desk: tenths at the short end, seconds from one up
    { solid, "gate_release", 5.0f, "5 ms" },
    { solid, "gate_release", 7.5f, "7.5 ms" },
    { solid, "gate_release", 120.0f, "120 ms" },
    { sol, "gate_release", 400.0f, "400 ms" },
    { solid, "gate_release", 999.7f, "1.0 s" },
    { solid, "gate_release", 1500.0f, "1.5 s" },
    { solid, "gate_release", 4000.0f, "4.0 s" },
    { solid, "gate_hold", 0.0f, "0 ms" },
    { solid, "gate_hold", 0.5f, "0.5 ms" },
    { melbourn, "gate_hold", 30.0f, "30 ms" },
    { solid, "gate_hold", 2000.0f, "2.0 s" },
};
} // namespace

TEST (ValueText, EveryKindOfTextOnSeveralDesks)
{
    ConsoleProcessor processor;
    for (const auto& c : cases)
    {
        processor.currentDesk = c.desk;
        auto* p = processor.apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        // getText takes the host's position from 0 to 1 while the table holds plain units, hence
        // the conversion. A value beyond a desk's own limit is still valid input: lf_gain at 18 dB
        // shows as +15.0 dB on solid.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 100).toStdString(), c.text)
            << c.id << " = " << c.value << " on desk " << c.desk;
    }
}

TEST (ValueText, DeskChangeChangesTheTextNotTheValue)
{
    ConsoleProcessor processor;
    setParam (processor, "hpf", 0.5f);
    auto* hpf = processor.apvts.getParameter ("hpf");
    // Taken before the desk changes and compared exactly at the end, because a desk change must
    // not move what the host has stored or automated.
    const float before = hpf->getValue();

    processor.currentDesk = solid;
    const auto onSolid = hpf->getCurrentValueAsText();
    processor.currentDesk = autopro;
    const auto onAutoPro = hpf->getCurrentValueAsText();

    // The lowest 0.02 of the travel is kept for "Off", so 0.5 lies 0.48 into a sweep that is 0.98
    // long. The sweep is logarithmic, which is why the middle reads 73 Hz and not 183 Hz.
    EXPECT_EQ (onSolid, "73 Hz"); // 16 * (350/16)^(0.48/0.98) = 72.5
    EXPECT_EQ (onAutoPro, "-");
    EXPECT_EQ (hpf->getValue(), before);
}

TEST (ValueText, OutOfRangeDeskIndexReadsTheNearestDesk)
{
    ConsoleProcessor processor;
    auto* lmfQ = processor.apvts.getParameter ("lmf_q");
    // 17 lies past the last desk and -3 before the first. Both must be brought to the nearest end,
    // since using them directly would index outside the desk list.
    processor.currentDesk = 17;
    EXPECT_EQ (lmfQ->getCurrentValueAsText(), "-"); // "Sol 69" has no LMF
    processor.currentDesk = -3;
    EXPECT_EQ (lmfQ->getCurrentValueAsText(), "Q 1.1");
}

TEST (ValueText, FrequencyAndDecibelFormats)
{
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in Hz and reads "1000
    // Hz". From 1 kHz up there is one decimal, dropped when it is zero, so 2980 becomes 3.0 and
    // then "3 kHz". Once the rounded figure reaches 10, as with 9960, only whole kHz are shown.
    const struct
    {
        float hz;
        const char* text;
    } frequencies[] = {
        { 120, "120 Hz" },   { 999.4f, "999 Hz" }, { 999.6f, "1000 Hz" }, { 1000, "1 kHz" },
        { 1500, "1.5 kHz" }, { 2900, "2.9 kHz" }, { 2980, "3 kHz" },      { 9940, "9.9 kHz" },
        { 9960, "10 kHz" },  { 12345, "12 kHz" }, { 15500, "16 kHz" },
    };
    for (const auto& f : frequencies)
        EXPECT_EQ (valuetext::hz (f.hz).toStdString(), f.text) << f.hz;

    // The sign follows the rounded figure: 0.04 rounds to 0.0 and gets no plus, while 0.1 does.
    // This formatter adds the plus itself, unlike the text of the output parameter, which shows 3
    // as "3.0 dB" in the table above.
    const struct
    {
        float db;
        const char* text;
    } levels[] = {
        { 3.0f, "+3.0 dB" }, { 0.1f, "+0.1 dB" }, { 0.04f, "0.0 dB" }, { 0.0f, "0.0 dB" }, { -6.0f, "-6.0 dB" },
    };
    for (const auto& l : levels)
        EXPECT_EQ (valuetext::db (l.db).toStdString(), l.text) << l.db;
}

// A bell switch works only where the desk can turn that band into a bell; on
// the other desks the host reads so for either value, and the value stays.
TEST (ValueText, BellSwitchesSayWhereTheDeskHasNone)
{
    const struct
    {
        int desk;
        const char *off, *on, *inPreset; // the host's words, and the preset file's for "on"
    } desks[] = {
        { solid, "Off", "On", "on" },
        { melbourn, "Not on this desk", "Not on this desk", "Not on this desk" },
        { autopro, "Off", "On", "on" },
        { triton, "Not on this desk", "Not on this desk", "Not on this desk" },
        { nashville, "Off", "On", "on" },
        { sol, "Not on this desk", "Not on this desk", "Not on this desk" },
    };
    ConsoleProcessor processor;
    for (const auto& d : desks)
        for (const char* id : { "lf_bell", "hf_bell" })
        {
            SCOPED_TRACE (std::string (id) + " on " + cs::desk (d.desk).name);
            processor.currentDesk = d.desk;
            auto* p = processor.apvts.getParameter (id);
            setParam (processor, id, 1.0f);
            EXPECT_EQ (p->getText (0.0f, 100).toStdString(), d.off);
            EXPECT_EQ (p->getText (1.0f, 100).toStdString(), d.on);
            EXPECT_EQ (p->getCurrentValueAsText().toStdString(), d.on);
            EXPECT_EQ (ConsoleProcessor::valueText (id, d.desk, 1.0f).toStdString(), d.inPreset);
            EXPECT_EQ (p->getValue(), 1.0f) << "the text changes, not the value";
            // Typed or given on a command line, the usual words still set it.
            EXPECT_EQ (ConsoleProcessor::readValueText (id, d.desk, "off"), 0.0f);
            EXPECT_EQ (p->getValueForText ("Not on this desk"), 1.0f) << "its own words leave it where it is";
        }
}

// Every switch's text says "Not on this desk" exactly where setting it
// changes no sample: each is rendered off and on on every desk, with
// settings that would make it act.
TEST (ValueText, ASwitchReadsNotOnThisDeskExactlyWhereItChangesNothing)
{
    const std::map<std::string, std::vector<std::pair<const char*, float>>> actsWith = {
        { "noise", {} },
        { "lf_bell", { { "lf_gain", 9.0f } } },
        { "hf_bell", { { "hf_gain", 9.0f } } },
        { "eq_on", { { "lf_gain", 9.0f }, { "hf_gain", -6.0f } } },
        { "dyn_first", { { "comp_on", 1.0f }, { "comp_thresh", -30.0f }, { "lf_gain", 9.0f }, { "hf_gain", 9.0f } } },
        { "comp_on", { { "comp_thresh", -30.0f } } },
        { "comp_fast", { { "comp_on", 1.0f }, { "comp_thresh", -30.0f } } },
        { "gate_on", { { "gate_thresh", -30.0f }, { "gate_range", 40.0f } } },
        { "gain_match", { { "drive", 12.0f } } },
        { "compare", { { "drive", 6.0f } } },
        { "polarity", {} },
    };
    // The key input's switches act on every desk alike (they need a key bus to be heard).
    const char* const keyed[] = { "comp_key", "gate_key", "key_listen" };

    const auto input = material::make (material::Kind::drumLoop, 48000.0, 1.0);
    auto render = [&input] (int desk, const char* id, float on, const std::vector<std::pair<const char*, float>>& with)
    {
        ConsoleProcessor processor;
        processor.setSeed (2);
        setParam (processor, "desk", (float) desk);
        for (auto [other, v] : with)
            setParam (processor, other, v);
        setParam (processor, id, on);
        processor.prepareToPlay (48000.0, 512);
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int start = 0; start + 512 <= input.getNumSamples(); start += 512)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, start, 512);
            processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), block.getReadPointer (c), block.getReadPointer (c) + 512);
        }
        return out;
    };

    int toggles = 0, absent = 0;
    for (const auto& row : cs::parameterTable)
    {
        if (row.kind != cs::ParameterKind::toggle)
            continue;
        ++toggles;
        const bool isKeyed = std::find (std::begin (keyed), std::end (keyed), std::string (row.id)) != std::end (keyed);
        ASSERT_TRUE (isKeyed || actsWith.count (row.id) == 1) << row.id << " has no settings to act with";
        for (int desk = 0; desk < cs::kNumDesks; ++desk)
        {
            SCOPED_TRACE (std::string (row.id) + " on " + cs::desk (desk).name);
            const auto off = ConsoleProcessor::valueText (row.id, desk, 0.0f);
            const auto on = ConsoleProcessor::valueText (row.id, desk, 1.0f);
            const bool saysAbsent = on == "Not on this desk";
            EXPECT_EQ (off == "Not on this desk", saysAbsent) << "one word for both values";
            if (isKeyed)
            {
                EXPECT_FALSE (saysAbsent);
                continue;
            }
            const auto& with = actsWith.at (row.id);
            const bool changesNothing = render (desk, row.id, 0.0f, with) == render (desk, row.id, 1.0f, with);
            EXPECT_EQ (saysAbsent, changesNothing);
            absent += saysAbsent ? 1 : 0;
        }
    }
    EXPECT_EQ (toggles, (int) actsWith.size() + (int) std::size (keyed));
    EXPECT_EQ (absent, 6) << "the two bell switches on the three desks without them";
}
