#include "EqDesign.h"
#include "MatchedDesign.h"
#include "SectionFit.h"
#include "Voicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double fs = 48000.0;

// Every knob flat, both filters off: the designer should add nothing.
cs::Params flat (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.hpf = 0.0f;
    p.lpf = 1.0f;
    p.freq[0] = p.freq[1] = p.freq[2] = p.freq[3] = 0.5f;
    return p;
}

cs::EqDesign only (const cs::Biquad& section)
{
    cs::EqDesign d;
    d.sections[0] = section;
    d.count = 1;
    return d;
}

// |H| of one section evaluated here, independently of magDb.
double sectionDb (const cs::Biquad& s, double f)
{
    const double w = 2.0 * M_PI * f / fs;
    const double nr = s.b0 + s.b1 * std::cos (w) + s.b2 * std::cos (2 * w);
    const double ni = -s.b1 * std::sin (w) - s.b2 * std::sin (2 * w);
    const double dr = 1.0 + s.a1 * std::cos (w) + s.a2 * std::cos (2 * w);
    const double di = -s.a1 * std::sin (w) - s.a2 * std::sin (2 * w);
    return 10.0 * std::log10 ((nr * nr + ni * ni) / (dr * dr + di * di));
}

bool stable (const cs::Biquad& s)
{
    return std::fabs (s.a2) < 1.0 && std::fabs (s.a1) < 1.0 + s.a2;
}
} // namespace

TEST (EqDesign, MagnitudeAgreesWithDirectEvaluation)
{
    cs::EqDesign d;
    d.peak (1000.0, 6.0, 1.0, fs);
    d.shelf (200.0, -4.0, 0.7, false, fs);
    d.cut (5000.0, 3, fs, false);
    for (double f : { 20.0, 200.0, 1000.0, 5000.0, 15000.0 })
    {
        double sum = 0.0;
        for (int k = 0; k < d.count; ++k)
            sum += sectionDb (d.sections[k], f);
        EXPECT_NEAR (d.magDb (f, fs), sum, 1e-9) << f;
    }
    EXPECT_NEAR (only ({ 0.5, 0, 0, 0, 0 }).magDb (1234.0, fs), 20.0 * std::log10 (0.5), 1e-12);
}

TEST (EqDesign, BellsAndShelvesReachTheirGainWhereTheyShould)
{
    const struct
    {
        double gainDb, q, slope, f0;
    } cases[] = { { 6.0, 0.7, 1.0, 100.0 }, { -12.0, 2.5, 0.6, 1000.0 }, { 15.0, 0.5, 0.8, 8000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.f0);
        cs::EqDesign bell, low, high;
        bell.peak (c.f0, c.gainDb, c.q, fs);
        low.shelf (c.f0, c.gainDb, c.slope, false, fs);
        high.shelf (c.f0, c.gainDb, c.slope, true, fs);

        // A bell has its full gain at its centre and none at the ends.
        EXPECT_NEAR (bell.magDb (c.f0, fs), c.gainDb, 1e-9);
        EXPECT_NEAR (bell.magDb (1.0, fs), 0.0, 0.01);
        // A shelf has half its gain at its corner and all of it at its end.
        EXPECT_NEAR (low.magDb (c.f0, fs), c.gainDb / 2.0, 1e-9);
        EXPECT_NEAR (low.magDb (0.0, fs), c.gainDb, 1e-9);
        EXPECT_NEAR (low.magDb (fs / 2.0, fs), 0.0, 1e-9);
        EXPECT_NEAR (high.magDb (c.f0, fs), c.gainDb / 2.0, 1e-9);
        EXPECT_NEAR (high.magDb (fs / 2.0, fs), c.gainDb, 1e-9);
        EXPECT_NEAR (high.magDb (0.0, fs), 0.0, 1e-9);
    }
}

TEST (EqDesign, CutFiltersAreButterworthOfTheirOrder)
{
    for (int order : { 1, 2, 3 })
    {
        SCOPED_TRACE (order);
        cs::EqDesign hp, lp;
        hp.cut (2000.0, order, fs, true);
        lp.cut (500.0, order, fs, false);
        EXPECT_EQ (hp.count, order == 3 ? 2 : 1);

        // -3 dB at the corner, whatever the order.
        EXPECT_NEAR (hp.magDb (2000.0, fs), -3.0103, 0.001);
        EXPECT_NEAR (lp.magDb (500.0, fs), -3.0103, 0.001);

        // Far below the corner each octave takes 6 dB per order.
        const double perOctave = hp.magDb (250.0, fs) - hp.magDb (125.0, fs);
        EXPECT_NEAR (perOctave, 6.02 * order, 0.1);
        EXPECT_NEAR (hp.magDb (20000.0, fs), 0.0, 0.05);
        EXPECT_NEAR (lp.magDb (20.0, fs), 0.0, 0.01);
    }

    cs::EqDesign oddOrder;
    oddOrder.cut (2000.0, 7, fs, true);
    EXPECT_EQ (oddOrder.count, 2) << "an unknown order is third order";
}

TEST (EqDesign, FrequenciesStopAtFortyFivePercentOfTheRate)
{
    // "Nashville 32" HF as a bell at 20 kHz, at 44.1 kHz: designed at 19845 Hz.
    cs::Params p = flat (4);
    p.gain[3] = 10.0f;
    p.freq[3] = 1.0f;
    p.hfBell = true;
    cs::EqDesign d, expected;
    d.build (p, 44100.0, nullptr, 0);
    expected.peak (19845.0, 10.0, 0.6f, 44100.0); // the desk's Q is stored as a float
    ASSERT_EQ (d.count, 1);
    EXPECT_DOUBLE_EQ (d.sections[0].b0, expected.sections[0].b0);
    EXPECT_DOUBLE_EQ (d.sections[0].a1, expected.sections[0].a1);
    EXPECT_NEAR (d.magDb (19845.0, 44100.0), 10.0, 1e-9);
}

TEST (EqDesign, SteppedGainsSnapAndNarrowAsTheyBoost)
{
    // "AutoPro 550": gains 2/4/6/9/12 dB; Q = 0.35 + 0.11 |g|.
    const struct
    {
        float gain;
        double applied; // 0: band skipped
    } cases[] = { { 2.9f, 2 }, { 3.0f, 2 }, { 3.1f, 4 }, { 1.0f, 0 }, { -10.4f, -9 }, { -10.6f, -12 }, { 0.005f, 0 } };

    for (const auto& c : cases)
    {
        cs::Params p = flat (2);
        p.gain[1] = c.gain; // LMF bell
        cs::EqDesign d;
        d.build (p, fs, nullptr, 0);
        if (c.applied == 0)
        {
            EXPECT_EQ (d.count, 0) << c.gain;
            continue;
        }
        ASSERT_EQ (d.count, 1) << c.gain;
        const double f0 = 1500.0; // position 0.5 of 400/800/1500/3000/5000
        EXPECT_NEAR (d.magDb (f0, fs), c.applied, 1e-9) << c.gain;

        cs::EqDesign expected;
        expected.peak (f0, c.applied, 0.35 + 0.11 * std::fabs (c.applied), fs);
        EXPECT_DOUBLE_EQ (d.sections[0].a2, expected.sections[0].a2) << c.gain;
    }
}

TEST (EqDesign, ShelvesBringTheirCompanionBell)
{
    // "Melbourn 80" LF +8 dB at 110 Hz: shelf (S 0.8) plus -2.4 dB at 286 Hz, Q 1.1.
    cs::Params p = flat (1);
    p.gain[0] = 8.0f;
    p.freq[0] = 2.0f / 3.0f; // third of the four steps
    cs::EqDesign d;
    d.build (p, fs, nullptr, 0);
    ASSERT_EQ (d.count, 2);

    cs::EqDesign shelf, bell;
    shelf.shelf (110.0, 8.0, 0.8f, false, fs);
    bell.peak (110.0 * 2.6, -8.0 * 0.3f, 1.1, fs);
    EXPECT_NEAR (only (d.sections[0]).magDb (110.0, fs), 4.0, 1e-6);
    EXPECT_DOUBLE_EQ (d.sections[0].b1, shelf.sections[0].b1);
    EXPECT_NEAR (only (d.sections[1]).magDb (286.0, fs), -2.4, 1e-6); // 110 x 2.6, 8 x 0.3
    EXPECT_DOUBLE_EQ (d.sections[1].a1, bell.sections[0].a1);
    EXPECT_DOUBLE_EQ (d.sections[1].b0, bell.sections[0].b0);
}

TEST (EqDesign, BellSwitchReplacesTheShelfAndItsCompanion)
{
    // "Solid 4E" HF: shelf with a 0.12 companion, or a Q 0.8 bell with BELL on.
    cs::Params p = flat (0);
    p.gain[3] = 6.0f;
    p.freq[3] = 0.0f; // 1500 Hz
    cs::EqDesign shelved, belled, expected;
    shelved.build (p, fs, nullptr, 0);
    p.hfBell = true;
    belled.build (p, fs, nullptr, 0);
    expected.peak (1500.0, 6.0, 0.8f, fs);

    EXPECT_EQ (shelved.count, 2);
    ASSERT_EQ (belled.count, 1);
    EXPECT_DOUBLE_EQ (belled.sections[0].b2, expected.sections[0].b2);
    EXPECT_NEAR (belled.magDb (1500.0, fs), 6.0, 1e-9);
}

TEST (EqDesign, FiltersStayWhenTheEqIsOut)
{
    cs::Params p = flat (0);
    cs::EqDesign empty;
    empty.build (p, fs, nullptr, 0);
    EXPECT_EQ (empty.count, 0);
    for (double f : { 10.0, 1000.0, 23000.0 })
        EXPECT_EQ (empty.magDb (f, fs), 0.0);

    p.hpf = 0.5f; // third order: two sections
    p.lpf = 0.5f; // second order: one
    p.gain[0] = 5.0f;
    p.gain[2] = -5.0f;
    cs::EqDesign in, out;
    in.build (p, fs, nullptr, 0);
    p.eqOn = false;
    out.build (p, fs, nullptr, 0);
    EXPECT_EQ (in.count, 3 + 2 + 1); // LF shelf with its companion, HMF bell
    EXPECT_EQ (out.count, 3);

    p.hpf = 0.019f;
    p.lpf = 0.981f;
    cs::EqDesign off;
    off.build (p, fs, nullptr, 0);
    EXPECT_EQ (off.count, 0);
}

TEST (EqDesign, ToleranceMovesFrequencyAndScalesGain)
{
    cs::Params p = flat (4); // "Nashville 32" LMF bell
    p.gain[1] = 10.0f;
    p.freq[1] = 0.0f; // 100 Hz
    cs::Tolerances tol;
    tol.eqFreq[1][1] = 1.04f;
    tol.eqGain[1][1] = 0.05f;
    tol.cutMul[1] = 1.02f;

    cs::EqDesign left, right;
    left.build (p, fs, &tol, 0);
    right.build (p, fs, &tol, 1);
    EXPECT_NEAR (left.magDb (100.0, fs), 10.0, 1e-9);
    EXPECT_NEAR (right.magDb (104.0, fs), 10.5, 1e-4);

    p.gain[1] = 0.0f;
    p.hpf = 0.02f; // 20 Hz, second order
    cs::EqDesign hp;
    hp.build (p, fs, &tol, 1);
    EXPECT_NEAR (hp.magDb (20.4, fs), -3.0103, 0.001);
}

TEST (EqDesign, CapacityIsFourteenSections)
{
    cs::EqDesign d;
    for (int i = 0; i < 20; ++i)
        d.peak (100.0 * (i + 1), 1.0, 1.0, fs);
    EXPECT_EQ (d.count, 14);
    cs::EqDesign fourteenth;
    fourteenth.peak (1400.0, 1.0, 1.0, fs);
    EXPECT_DOUBLE_EQ (d.sections[13].a1, fourteenth.sections[0].a1) << "later sections were dropped, not written over";
}

TEST (EqDesign, EveryDeskAtEveryRateStaysStableAtTheExtremes)
{
    for (int voicing : { 0, cs::latestVoicing })
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int desk = 0; desk < 6; ++desk)
            for (float knob : { 0.0f, 1.0f })
                for (float gain : { -18.0f, 18.0f })
                {
                    cs::Params p = flat (desk);
                    p.hpf = knob < 0.5f ? 0.02f : 1.0f;
                    p.lpf = knob < 0.5f ? 0.0f : 0.98f;
                    for (int b = 0; b < 4; ++b)
                    {
                        p.gain[b] = gain;
                        p.freq[b] = knob;
                        p.q[b] = knob;
                    }
                    p.lfBell = p.hfBell = knob > 0.5f;
                    auto tol = cs::Tolerances::make (99, 1.0f);
                    p.voicing = voicing;
                    cs::EqDesign d;
                    d.build (p, rate, &tol, 1);
                    for (int k = 0; k < d.count; ++k)
                        EXPECT_TRUE (stable (d.sections[k]))
                            << rate << " desk " << desk << " section " << k << " voicing " << voicing;
                }
}

// Every matched section, over rates, corners up to beyond the rate, gains,
// widths and slopes far past any desk's: finite, stable, and a bell or shelf
// of minimum phase (its cut is the inverse of its boost).
TEST (EqDesign, MatchedSectionsStayStableFarBeyondTheDesks)
{
    int designs = 0;
    auto check = [&] (const cs::Biquad& s, bool minimumPhase, const char* what, double f, double rate, double x)
    {
        ++designs;
        const bool finite = std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2)
                            && std::isfinite (s.a1) && std::isfinite (s.a2);
        const bool zerosInside = s.b0 > 0.0 && std::fabs (s.b2 / s.b0) <= 1.0 + 1e-9
                                 && std::fabs (s.b1 / s.b0) <= 1.0 + s.b2 / s.b0 + 1e-9;
        ASSERT_TRUE (finite && stable (s) && (! minimumPhase || zerosInside))
            << what << " at " << f << " Hz, " << rate << " Hz, " << x;
    };
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
        for (double f = 10.0; f < 1.2 * rate; f *= 1.37)
        {
            for (double g : { -24.0, -12.0, -3.0, -0.3, -0.011, 0.011, 0.3, 3.0, 12.0, 24.0 })
            {
                for (double q : { 0.3, 0.7, 1.5, 4.0, 30.0 })
                    check (cs::matched::peak (f, g, q, rate), true, "bell", f, rate, g * 100 + q);
                for (double slope : { 0.3, 0.6, 1.0, 1.2 })
                    for (bool high : { false, true })
                        check (cs::matched::shelf (f, g, slope, high, rate), true, "shelf", f, rate, g * 100 + slope);
            }
            for (bool highPass : { false, true })
            {
                const cs::Biquad first = cs::matched::firstOrder (f, highPass, rate);
                check (first, false, "first order", f, rate, highPass);
                for (double q : { 0.5, 0.7071, 1.0 })
                    check (cs::matched::secondOrder (f, q, highPass, rate, highPass ? nullptr : &first), false,
                           "second order", f, rate, q);
            }
        }
    EXPECT_GT (designs, 30000);
}

// A redesign that keeps the sections whose inputs came again is, bit for
// bit, the design made afresh: over random moves of every knob, switch,
// desk, voicing and rate, one after another.
TEST (EqDesign, KeepingUnchangedSectionsGivesTheFreshDesign)
{
    uint32_t state = 2024;
    auto next = [&state] (float lo, float hi)
    {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float) (state >> 8) / 16777216.0f;
    };
    cs::Params p = flat (0);
    cs::EqDesign kept;
    double rate = fs;
    for (int step = 0; step < 3000; ++step)
    {
        // Mostly one knob at a time, as automation moves them.
        switch ((int) next (0.0f, 9.0f))
        {
            case 0: p.gain[(int) next (0.0f, 3.99f)] = next (-18.0f, 18.0f); break;
            case 1: p.freq[(int) next (0.0f, 3.99f)] = next (0.0f, 1.0f); break;
            case 2: p.q[(int) next (0.0f, 3.99f)] = next (0.0f, 1.0f); break;
            case 3: p.hpf = next (0.0f, 1.0f); break;
            case 4: p.lpf = next (0.0f, 1.0f); break;
            case 5: p.lfBell = ! p.lfBell; p.hfBell = next (0.0f, 1.0f) > 0.5f; break;
            case 6: p.desk = (int) next (0.0f, 5.99f); break;
            case 7: p.voicing = next (0.0f, 1.0f) > 0.5f ? cs::latestVoicing : 0; break;
            default: rate = next (0.0f, 1.0f) > 0.5f ? 44100.0 : 96000.0; break;
        }
        const auto tol = cs::Tolerances::make (5, 0.7f);
        cs::EqDesign fresh, again;
        fresh.build (p, rate, &tol, 0);
        again.build (p, rate, &tol, 0, &kept);
        ASSERT_EQ (again.count, fresh.count) << step;
        for (int k = 0; k < fresh.count; ++k)
        {
            ASSERT_EQ (again.owners[k], fresh.owners[k]) << step;
            ASSERT_EQ (std::memcmp (&again.sections[k], &fresh.sections[k], sizeof (cs::Biquad)), 0)
                << "step " << step << ", section " << k;
        }
        kept = again;
    }
}

// The designs' own sine, from its series, against the library's.
TEST (EqDesign, TheFitsPhiIsTheLibrarysSineSquared)
{
    for (double rate : { 44100.0, 192000.0 })
        for (double f = 0.01; f < 0.6 * rate; f *= 1.003)
        {
            const double library = std::pow (std::sin (M_PI * f / rate), 2.0);
            EXPECT_NEAR (cs::matched::phiOf (f, rate), library, 2e-15 * library) << f << " Hz at " << rate;
        }
}
