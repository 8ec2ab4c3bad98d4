/*
 * Checks how the processor turns its parameter values into the cs::Params snapshot returned by
 * currentParams(). Values go in through setParam, or through setRaw where a test needs an exact
 * stored number, and are then read back from a fresh snapshot. The tests cover clamping, scaling,
 * switch thresholds, the place of each field and the equality of snapshots.
 */
#include "ProcessorFixture.h"

namespace
{
// Writes a raw value straight into the tree, as a host's odd automation value would land.
void setRaw (ConsoleProcessor& processor, const char* id, float value)
{
    *processor.apvts.getRawParameterValue (id) = value;
}
} // namespace

// The desk index must stay within 0 to 5 whatever is stored. The fraction is dropped, not rounded:
// 2.7 gives 2 and 0.99 gives 0. 1e30 does not fit in an int, and converting it is undefined in
// C++, so the limit has to be applied before the conversion.
TEST (CurrentParams, DeskIsTruncatedAndClamped)
{
    ConsoleProcessor processor;
    const struct
    {
        float raw;
        int desk;
    } cases[] = { { 2.7f, 2 }, { -1.0f, 0 }, { 9.0f, 5 }, { 5.0f, 5 }, { 0.99f, 0 }, { 1e30f, 5 } };
    for (const auto& c : cases)
    {
        setRaw (processor, "desk", c.raw);
        EXPECT_EQ (processor.currentParams().desk, c.desk) << c.raw;
    }
}

// Percentages are divided by 100, so 50 reads as 0.5. A switch stored at exactly 0.5 is still off,
// and 0.51 turns it on.
TEST (CurrentParams, PercentagesBecomeFractionsAndSwitchesNeedMoreThanHalf)
{
    ConsoleProcessor processor;
    setParam (processor, "drift", 100.0f);
    setParam (processor, "crosstalk", 0.0f);
    auto p = processor.currentParams();
    EXPECT_FLOAT_EQ (p.drift, 1.0f);
    EXPECT_EQ (p.crosstalk, 0.0f);

    setParam (processor, "drift", 50.0f);
    EXPECT_FLOAT_EQ (processor.currentParams().drift, 0.5f);

    setRaw (processor, "noise", 0.5f);
    setRaw (processor, "comp_on", 0.51f);
    // A snapshot is a copy and does not follow later writes, so it has to be taken again.
    p = processor.currentParams();
    EXPECT_FALSE (p.noise);
    EXPECT_TRUE (p.compOn);
}

// The four gains differ from one another, as do the four frequencies, so two bands exchanged in
// the snapshot would show.
TEST (CurrentParams, EveryFieldComesFromItsParameter)
{
    ConsoleProcessor processor;
    const struct
    {
        const char* id;
        float value;
    } settings[] = {
        { "desk", 3 },          { "drive", 6.5f },        { "noise", 1 },         { "hpf", 0.25f },
        { "lpf", 0.75f },       { "lf_gain", 1.5f },      { "lf_freq", 0.1f },    { "lmf_gain", -2.5f },
        { "lmf_freq", 0.2f },   { "hmf_gain", 3.5f },     { "hmf_freq", 0.3f },   { "hf_gain", -4.5f },
        { "hf_freq", 0.4f },    { "lmf_q", 0.25f },       { "hmf_q", 0.75f },     { "lf_bell", 1 },
        { "hf_bell", 1 },       { "eq_on", 0 },           { "dyn_first", 1 },     { "comp_on", 1 },
        { "comp_thresh", -20 }, { "comp_ratio", 0.6f },   { "comp_release", 0.7f }, { "comp_makeup", 5 },
        { "comp_fast", 1 },     { "gate_on", 1 },         { "gate_thresh", -60 }, { "gate_range", 30 },
        { "drift", 20 },        { "crosstalk", 40 },      { "mix", 60 },          { "output", -7.5f },
        { "gain_match", 1 },    { "compare", 1 },         { "polarity", 1 },      { "comp_key", 1 },
        { "gate_key", 1 },      { "key_listen", 1 },
    };
    // All values are set before the one snapshot is taken, so a parameter that overwrote another's
    // field would be noticed wherever their values differ.
    for (const auto& s : settings)
        setParam (processor, s.id, s.value);

    const auto p = processor.currentParams();
    EXPECT_EQ (p.desk, 3);
    EXPECT_FLOAT_EQ (p.drive, 6.5f);
    EXPECT_TRUE (p.noise);
    EXPECT_FLOAT_EQ (p.hpf, 0.25f);
    EXPECT_FLOAT_EQ (p.lpf, 0.75f);
    // Band order in the arrays is LF, LMF, HMF, HF.
    const float gains[] = { 1.5f, -2.5f, 3.5f, -4.5f };
    const float freqs[] = { 0.1f, 0.2f, 0.3f, 0.4f };
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_FLOAT_EQ (p.gain[b], gains[b]) << b;
        EXPECT_FLOAT_EQ (p.freq[b], freqs[b]) << b;
    }
    EXPECT_EQ (p.q[0], 0.5f); // LF and HF have no width knob
    EXPECT_FLOAT_EQ (p.q[1], 0.25f);
    EXPECT_FLOAT_EQ (p.q[2], 0.75f);
    EXPECT_EQ (p.q[3], 0.5f);
    EXPECT_TRUE (p.lfBell && p.hfBell && p.dynFirst && p.compOn && p.compFast && p.gateOn);
    EXPECT_FALSE (p.eqOn);
    EXPECT_FLOAT_EQ (p.compThresh, -20.0f);
    EXPECT_FLOAT_EQ (p.compRatio, 0.6f);
    EXPECT_FLOAT_EQ (p.compRelease, 0.7f);
    EXPECT_FLOAT_EQ (p.compMakeup, 5.0f);
    EXPECT_FLOAT_EQ (p.gateThresh, -60.0f);
    EXPECT_FLOAT_EQ (p.gateRange, 30.0f);
    // Only drift, crosstalk and mix are scaled here: 20, 40 and 60 become 0.2, 0.4 and 0.6. Ratio
    // and release pass through as 0 to 1 positions, and levels keep their own numbers.
    EXPECT_FLOAT_EQ (p.drift, 0.2f);
    EXPECT_FLOAT_EQ (p.crosstalk, 0.4f);
    EXPECT_FLOAT_EQ (p.mix, 0.6f);
    EXPECT_FLOAT_EQ (p.output, -7.5f);
    EXPECT_TRUE (p.gainMatch && p.compare && p.polarity);
    EXPECT_TRUE (p.compKey && p.gateKey && p.keyListen);
    // The seed comes from the processor itself, not from a row in the settings above.
    EXPECT_EQ (p.seed, (uint32_t) processor.seed());
}

// Equality has to hold between separately taken snapshots and break when a single field changes.
TEST (CurrentParams, TwoSnapshotsWithoutAChangeAreEqual)
{
    ConsoleProcessor processor;
    setParam (processor, "lmf_gain", 4.0f);
    EXPECT_TRUE (processor.currentParams() == processor.currentParams());

    const auto before = processor.currentParams();
    setParam (processor, "hmf_q", 0.9f);
    EXPECT_TRUE (processor.currentParams() != before);
}

// Every row of the table reaches the snapshot, each in its own place: moving
// one parameter away from its default changes the snapshot, and moving it
// back restores it exactly.
TEST (CurrentParams, EveryRowReachesTheSnapshot)
{
    // One processor serves all rows, so the seed stays the same and cannot make two snapshots
    // differ.
    ConsoleProcessor processor;
    const cs::Params defaults = processor.currentParams();
    for (const auto& row : cs::parameterTable)
    {
        // Picks the end of the range, or the start when the default already sits at the end, so
        // the value really moves. A 0 to 100 row with default 100 goes to 0; with default 50 it
        // goes to 100.
        const float away = row.defaultValue == row.end ? row.start : row.end;
        setParam (processor, row.id, away);
        EXPECT_TRUE (processor.currentParams() != defaults) << row.id << " never reaches the snapshot";
        // Each row must be put back before the next one, because every comparison is against the
        // same defaults.
        setParam (processor, row.id, row.defaultValue);
        EXPECT_TRUE (processor.currentParams() == defaults) << row.id;
    }
}
