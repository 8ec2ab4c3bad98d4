/*
 * Pins down what a host sees of the plug-in's parameters: their order, ids, names, ranges,
 * defaults and JUCE types, and the texts the choices show and accept. One table holds the expected
 * rows, and the first test walks it in step with the processor's own list, so a row's position is
 * checked as much as its contents. The other tests cover the choice names, the reading of typed
 * quality values and the switches' starting positions. Each test builds its own processor and
 * changes nothing on it, so the values read are those of a new instance.
 */
#include "ProcessorFixture.h"

#include <string>

namespace
{
enum Kind
{
    choice,
    real,
    toggle
};

// Filled by position, so the field order must match the rows below. The last two fields have
// defaults, which lets most rows stop at the label; a row that gives a middle has to write out
// automatable first.
struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    // In plain units, not the host's 0 to 1. For a choice these are indexes, so six desks run from
    // 0 to 5 in steps of 1.
    float start, end, interval, defaultValue;
    const char* label;
    bool automatable = true;
    float middle = 0.0f; // the value at the knob's middle; 0 for an even range
};

// The host's view of the parameters, in host order.
const Expected expected[] = {
    { "desk", "Desk", choice, 0, 5, 1, 0, "" },
    { "drive", "Drive", real, -12, 24, 0.1f, 0, "dB" },
    { "noise", "Vuvezed Hiss", toggle, 0, 1, 1, 0, "" },
    { "hpf", "High-Pass", real, 0, 1, 0.001f, 0, "" },
    { "lpf", "Low-Pass", real, 0, 1, 0.001f, 1, "" },
    { "lf_gain", "LF Gain", real, -18, 18, 0.1f, 0, "dB" },
    { "lf_freq", "LF Freq", real, 0, 1, 0.001f, 0.3f, "" },
    { "lmf_gain", "LMF Gain", real, -18, 18, 0.1f, 0, "dB" },
    { "lmf_freq", "LMF Freq", real, 0, 1, 0.001f, 0.4f, "" },
    { "hmf_gain", "HMF Gain", real, -18, 18, 0.1f, 0, "dB" },
    { "hmf_freq", "HMF Freq", real, 0, 1, 0.001f, 0.5f, "" },
    { "hf_gain", "HF Gain", real, -18, 18, 0.1f, 0, "dB" },
    { "hf_freq", "HF Freq", real, 0, 1, 0.001f, 0.6f, "" },
    { "lmf_q", "LMF Width", real, 0, 1, 0.001f, 0.5f, "" },
    { "hmf_q", "HMF Width", real, 0, 1, 0.001f, 0.5f, "" },
    { "lf_bell", "LF Bell", toggle, 0, 1, 1, 0, "" },
    { "hf_bell", "HF Bell", toggle, 0, 1, 1, 0, "" },
    { "eq_on", "EQ In", toggle, 0, 1, 1, 1, "" },
    { "dyn_first", "Dynamics Before EQ", toggle, 0, 1, 1, 0, "" },
    { "comp_on", "Compressor In", toggle, 0, 1, 1, 0, "" },
    { "comp_thresh", "Comp Threshold", real, -40, 0, 0.1f, -12, "dB" },
    { "comp_ratio", "Comp Ratio", real, 0, 1, 0.001f, 0.35f, "" },
    { "comp_release", "Comp Release", real, 0, 1, 0.001f, 0.4f, "" },
    { "comp_fast", "Comp Fast Attack", toggle, 0, 1, 1, 0, "" },
    { "comp_makeup", "Comp Makeup", real, 0, 20, 0.1f, 0, "dB" },
    { "gate_on", "Gate In", toggle, 0, 1, 1, 0, "" },
    { "gate_thresh", "Gate Threshold", real, -80, -10, 0.1f, -50, "dB" },
    { "gate_range", "Gate Range", real, 0, 60, 0.1f, 20, "dB" },
    { "drift", "Drift", real, 0, 100, 0.1f, 50, "%" },
    { "crosstalk", "Crosstalk", real, 0, 100, 0.1f, 30, "%" },
    { "mix", "Mix", real, 0, 100, 0.1f, 100, "%" },
    { "output", "Output", real, -24, 24, 0.1f, 0, "dB" },
    { "gain_match", "Gain Match", toggle, 0, 1, 1, 0, "" },
    { "compare", "Compare (Dry)", toggle, 0, 1, 1, 0, "" },
    { "polarity", "Polarity Invert", toggle, 0, 1, 1, 0, "" }, // after the rest, so older songs' places hold
    // Settings of how finely to work: set by hand, never automated.
    { "quality", "Quality", choice, 0, 2, 1, 0, "", false },
    { "render_quality", "Offline Quality", choice, 0, 3, 1, 3, "", false },
    // The key input's switches.
    { "comp_key", "Comp Key Input", toggle, 0, 1, 1, 0, "" },
    { "gate_key", "Gate Key Input", toggle, 0, 1, 1, 0, "" },
    { "key_listen", "Detector Listen", toggle, 0, 1, 1, 0, "" },
    // The gate's timing in milliseconds, the short ends given more of the turn.
    { "gate_release", "Gate Release", real, 5, 4000, 0.1f, 120, "", true, 150 },
    { "gate_hold", "Gate Hold", real, 0, 2000, 0.1f, 30, "", true, 100 },
};
} // namespace

TEST (ParameterLayout, HostSeesFortyTwoParametersInOrder)
{
    ConsoleProcessor processor;
    const auto& params = processor.getParameters();
    // Stops the test on a mismatch, because the loop below runs to the processor's count and
    // indexes the table with it.
    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        // The id and the range belong to the ranged class, not to the base pointer the processor
        // hands out.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID().toStdString(), e.id);
        EXPECT_EQ (p->getName (100).toStdString(), e.name);
        EXPECT_EQ (p->getLabel().toStdString(), e.label);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->isAutomatable(), e.automatable);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        if (e.middle > 0.0f)
        {
            // Skewed: the knob's middle sits at the value asked for, its short end moves finely.
            EXPECT_LT (range.skew, 1.0f);
            // JUCE maps a turn of 0.5 to start + (end - start) * 0.5^(1 / skew). For gate_release,
            // 150 lies 145 / 3995 = 0.036 of the way up, which takes a skew of about 0.21.
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), e.middle, 0.05f);
        }
        else
        {
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
        }
        // The default comes back normalised and is converted first: comp_thresh at -12 in -40 to 0
        // is held as 0.7.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // The raw value is already in plain units, and shows that a new instance really starts at
        // the default.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (e.id)->load(), e.defaultValue);

        // The range checks can't tell these apart: a float from 0 to 1 in steps of 1 would pass as
        // a toggle.
        switch (e.kind)
        {
            case choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
            case real: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case toggle: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
        }
    }
}

TEST (ParameterLayout, DeskChoicesAreTheSixDesksInIndexOrder)
{
    ConsoleProcessor processor;
    auto* desk = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("desk"));
    ASSERT_NE (desk, nullptr);
    // The order counts as well as the names, since the parameter's value is the index: 3 selects
    // Triton A.
    EXPECT_EQ (desk->choices,
               juce::StringArray ({ "Solid 4E", "Melbourn 80", "AutoPro 550", "Triton A", "Nashville 32", "Sol 69" }));
    EXPECT_EQ (desk->getCurrentValueAsText(), "Solid 4E");
}

TEST (ParameterLayout, QualityChoicesReadByNameWordOrFactor)
{
    ConsoleProcessor processor;
    auto* quality = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("quality"));
    auto* offline = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("render_quality"));
    ASSERT_NE (quality, nullptr);
    ASSERT_NE (offline, nullptr);
    EXPECT_EQ (quality->choices, juce::StringArray ({ "Standard (2x)", "High (4x)", "Clean (8x)" }));
    // The extra first entry shifts the rest up by one, so Clean is 2 in the real-time list and 3
    // here.
    EXPECT_EQ (offline->choices, juce::StringArray ({ "As in real time", "Standard (2x)", "High (4x)", "Clean (8x)" }));
    EXPECT_EQ (quality->getCurrentValueAsText(), "Standard (2x)");
    EXPECT_EQ (offline->getCurrentValueAsText(), "Clean (8x)");

    const struct
    {
        const char* text;
        // The index each list should give for the text. Indexes start at 0, so -1 can't be
        // mistaken for one.
        float quality, offline; // -1: not read
    } cases[] = {
        { "Clean (8x)", 2, 3 }, { "clean", 2, 3 },     { "8X", 2, 3 },   { " high ( 4x ) ", 1, 2 },
        { "standard", 0, 1 },   { "As in real time", -1, 0 }, { "16x", -1, -1 }, { "", -1, -1 },
    };
    // The same text goes to both parameters, as the answers differ: "clean" gives 2 and 3, while
    // "As in real time" is refused by the first and gives 0 for the second. Case and stray spaces
    // don't matter.
    for (const auto& c : cases)
    {
        const auto q = ConsoleProcessor::readValueText ("quality", 0, c.text);
        const auto o = ConsoleProcessor::readValueText ("render_quality", 0, c.text);
        EXPECT_EQ (q.value_or (-1.0f), c.quality) << c.text;
        EXPECT_EQ (o.value_or (-1.0f), c.offline) << c.text;
    }
}

TEST (ParameterLayout, EqInIsTheOnlySwitchThatStartsOn)
{
    ConsoleProcessor processor;
    int switches = 0;
    for (auto* p : processor.getParameters())
    {
        if (auto* b = dynamic_cast<juce::AudioParameterBool*> (p))
        {
            ++switches;
            // Compares two truths, so it fails both when eq_on starts off and when another switch
            // starts on.
            EXPECT_EQ (b->get(), b->getParameterID() == "eq_on") << b->getParameterID();
        }
    }
    // Keeps the loop from passing without having checked anything, and matches the toggle rows of
    // the table; a new switch has to be added in both places.
    EXPECT_EQ (switches, 14);
}
