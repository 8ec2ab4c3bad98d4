/*
 * Checks the constant table of desks that the engine reads its settings from. One test covers the
 * lookup, one the rules that must hold for each desk, and the others compare chosen entries with
 * expected figures. A changed number in the table may break just the figures, while a broken rule
 * affects code that depends on it for any desk.
 */
#include "DeskTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// Any int is a valid index: below 0 gives the first desk, above 5 the last. The extreme ints are
// there because arithmetic on the index before clamping could overflow.
TEST (DeskTable, IndexIsClampedToTheSixDesks)
{
    const struct
    {
        int index;
        const char* name;
    } cases[] = {
        { INT_MIN, "Solid 4E" }, { -1, "Solid 4E" },    { 0, "Solid 4E" },    { 1, "Melbourn 80" },
        { 2, "AutoPro 550" },    { 3, "Triton A" },      { 4, "Nashville 32" }, { 5, "Sol 69" },
        { 6, "Sol 69" },         { 1000, "Sol 69" },     { INT_MAX, "Sol 69" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (std::string (cs::desk (c.index).name), c.name) << "index " << c.index;
}

// Facts every reader of the table relies on, checked over all six desks.
TEST (DeskTable, DataKeepsItsInvariants)
{
    for (int d = 0; d < cs::kNumDesks; ++d)
    {
        const auto& desk = cs::desk (d);
        SCOPED_TRACE (desk.name);

        // Bands 0 and 3 exist as shelves on each desk; the middle two may be missing, so readers
        // have to look at present first.
        EXPECT_TRUE (desk.bands[0].present && desk.bands[0].shelf);
        EXPECT_TRUE (desk.bands[3].present && desk.bands[3].shelf);

        for (int b = 0; b < 4; ++b)
        {
            const auto& band = desk.bands[b];
            if (! band.present)
                continue;
            EXPECT_TRUE (! band.qKnob || b == 1 || b == 2) << "band " << b;
            EXPECT_GT (band.maxGainDb, 0.0f);
            // Steps are stored as positive amounts in rising order. Zero and the cuts are not
            // listed: the gain mapping supplies them, so a 0 or a negative entry here would be
            // wrong.
            for (int i = 0; i < band.gainSteps.count; ++i)
            {
                EXPECT_GT (band.gainSteps.values[i], 0.0f);
                if (i > 0)
                    EXPECT_GT (band.gainSteps.values[i], band.gainSteps.values[i - 1]);
            }
            // The lower end matters only where the control is continuous; with steps the values
            // come from the list, and min is not checked.
            if (band.freq.steps.count == 0)
                EXPECT_GT (band.freq.min, 0.0f) << "band " << b;
            // The width knob sweeps Q logarithmically, which cannot start from zero.
            if (band.qKnob)
                EXPECT_GT (band.minQ, 0.0f);
        }

        for (const auto* cut : { &desk.hpf, &desk.lpf })
            if (cut->present)
            {
                EXPECT_TRUE (cut->order >= 1 && cut->order <= 3);
                if (cut->freq.steps.count == 0)
                    EXPECT_GT (cut->freq.min, 0.0f);
            }

        if (desk.comp.ratio.steps.count == 0)
            EXPECT_GT (desk.comp.ratio.min, 0.0f);
        if (desk.comp.releaseS.steps.count == 0)
            EXPECT_GT (desk.comp.releaseS.min, 0.0f);
    }
}

// A few facts per desk from the desks' data sheets, one row each.
TEST (DeskTable, DesksMatchTheirDataSheets)
{
    const struct
    {
        int index;
        bool hasHpf, hasLpf, hasLmf, hasHmf;
        int hpfOrder;
        // For a desk without a high-pass the order and this corner are 0 and are not compared.
        float hpfTop;  // highest high-pass corner
        float hfFirst; // HF frequency at position 0
        float ratioTop;
        bool autoRelease;
        float noiseFloorDb;
        float bandwidthHz;
    } rows[] = {
        { 0, true, true, true, true, 3, 350, 1500, 20, false, -88, 0 },
        { 1, true, false, true, false, 3, 300, 12000, 6, true, -86, 26000 },
        { 2, false, false, true, false, 0, 0, 5000, 10, false, -87, 0 },
        { 3, true, true, true, true, 3, 200, 8000, 20, false, -85, 0 },
        { 4, true, true, true, true, 2, 500, 2000, 10, true, -92, 0 },
        { 5, true, false, false, true, 2, 200, 10000, 20, false, -84, 18000 },
    };
    for (const auto& r : rows)
    {
        const auto& d = cs::desk (r.index);
        SCOPED_TRACE (d.name);
        EXPECT_EQ (d.hpf.present, r.hasHpf);
        EXPECT_EQ (d.lpf.present, r.hasLpf);
        EXPECT_EQ (d.bands[1].present, r.hasLmf);
        EXPECT_EQ (d.bands[2].present, r.hasHmf);
        if (r.hasHpf)
        {
            EXPECT_EQ (d.hpf.order, r.hpfOrder);
            // Position 1 goes straight to the frequency range here, without the off zone that the
            // knob mapping adds.
            EXPECT_FLOAT_EQ (d.hpf.freq.at (1.0f), r.hpfTop);
        }
        EXPECT_FLOAT_EQ (d.bands[3].freq.at (0.0f), r.hfFirst);
        EXPECT_FLOAT_EQ (d.comp.ratio.at (1.0f), r.ratioTop);
        EXPECT_EQ (d.comp.autoRelease, r.autoRelease);
        EXPECT_FLOAT_EQ (d.noiseFloorDb, r.noiseFloorDb);
        EXPECT_FLOAT_EQ (d.pre.bandwidthHz, r.bandwidthHz);
    }
}

TEST (DeskTable, ToneFiltersKeepTypeFrequencyGainAndQ)
{
    // "Melbourn 80": a low shelf, a high shelf and a bell.
    const auto& t = cs::desk (1).toneFilters;
    // The types are 1 for a low shelf, 2 for a high shelf and 0 for a bell. The checks go by
    // index, so they also pin the order of the filters in the table.
    EXPECT_EQ (t[0].type, 1);
    EXPECT_FLOAT_EQ (t[0].freqHz, 70);
    EXPECT_FLOAT_EQ (t[0].gainDb, 0.6f);
    EXPECT_FLOAT_EQ (t[0].q, 0.8f);
    EXPECT_EQ (t[1].type, 2);
    EXPECT_FLOAT_EQ (t[1].gainDb, -0.5f);
    EXPECT_EQ (t[2].type, 0);
    EXPECT_FLOAT_EQ (t[2].freqHz, 250);
}
