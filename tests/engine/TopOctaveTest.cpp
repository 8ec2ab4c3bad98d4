// How each desk's EQ and filters keep their shape in the top octave at the
// common rates: against the same setting at 192 kHz, where half the rate is
// far above what anyone hears.
#include "ControlMapping.h"
#include "DeskTable.h"
#include "EqDesign.h"
#include "Voicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double referenceRate = 192000.0;
constexpr int bandCount = 4;
const char* const bandNames[bandCount] = { "LF", "LMF", "HMF", "HF" };

// 20 Hz to 20 kHz, 48 points an octave.
const std::vector<double>& audioBand()
{
    static const std::vector<double> grid = []
    {
        std::vector<double> g;
        for (double f = 20.0; f < 20000.0; f *= std::pow (2.0, 1.0 / 48.0))
            g.push_back (f);
        g.push_back (20000.0);
        return g;
    }();
    return grid;
}

// The knob position nearest a frequency on a band's or filter's range.
float positionFor (const cs::KnobRange& r, double hz)
{
    if (r.steps.count >= 1)
    {
        int best = 0;
        for (int i = 0; i < r.steps.count; ++i)
            if (std::fabs (r.steps.values[i] - hz) < std::fabs (r.steps.values[best] - hz))
                best = i;
        return r.steps.count == 1 ? 0.0f : (float)best / (float)(r.steps.count - 1);
    }
    return (float)std::clamp (std::log (hz / r.min) / std::log (r.max / r.min), 0.0, 1.0);
}

double topOf (const cs::KnobRange& r)
{
    return r.steps.count > 0 ? r.steps.values[r.steps.count - 1] : r.max;
}

struct Case
{
    int desk;
    std::string group, label;
    cs::Params p;
    bool tone = false;
    double gainDb = 0.0;
};

cs::Params flatOn (int desk)
{
    cs::Params p;
    p.desk = desk;
    p.hpf = 0.0f;
    p.lpf = 1.0f;
    for (int i = 0; i < bandCount; ++i)
    {
        p.gain[i] = 0.0f;
        p.freq[i] = 0.5f;
        p.q[i] = 0.5f;
    }
    return p;
}

// Calls fn (desk index, desk, band index, band) for every band a desk has.
template <typename Fn> void forEachBand (Fn&& fn)
{
    for (int di = 0; di < cs::kNumDesks; ++di)
        for (int i = 0; i < bandCount; ++i)
            if (cs::desk (di).bands[i].present)
                fn (di, cs::desk (di), i, cs::desk (di).bands[i]);
}

std::vector<double> gainsFor (const cs::BandSpec& band)
{
    std::vector<double> out;
    for (double g : { 6.0, 12.0, 18.0 })
    {
        const double capped = std::min<double> (g, band.maxGainDb);
        if (std::find (out.begin(), out.end(), capped) == out.end())
            out.push_back (capped);
    }
    std::vector<double> both;
    for (double g : out)
    {
        both.push_back (g);
        both.push_back (-g);
    }
    return both;
}

// Calls fn (case, desk, band index, band, knob position, width) for every
// band of every desk, with and without its bell switch, at knob positions
// `step` apart, the gains `gains` gives for the band and three widths.
template <typename Gains, typename Fn>
void forEachSetting (float step, Gains&& gains, Fn&& fn)
{
    forEachBand (
        [&] (int di, const cs::DeskDef& d, int i, const cs::BandSpec& band)
        {
            for (int bell = 0; bell < (band.shelf && band.bellSwitch ? 2 : 1); ++bell)
                for (float pos = 0.0f; pos <= 1.0001f; pos += step)
                    for (double g : gains (band))
                        for (float w : { 0.0f, 0.5f, 1.0f })
                        {
                            cs::Params p = flatOn (di);
                            p.freq[i] = pos;
                            p.gain[i] = (float) g;
                            p.q[i] = w;
                            p.lfBell = p.hfBell = bell == 1;
                            fn (Case { di, "", "", p, false, cs::bandGainDb (band, (float) g) }, d, i, band, pos, w);
                        }
        });
}

// Bells at 10, 12, 14 and 16 kHz (or the top of a band that stops lower) at
// the desk's widths and gains; shelves at their top frequency; each pass
// filter at its top setting; the fixed tone filters with the bandwidth limit.
std::vector<Case> topOctaveCases()
{
    std::vector<Case> cases;
    char text[160];
    forEachBand (
        [&] (int di, const cs::DeskDef&, int i, const cs::BandSpec& band)
        {
            const double top = topOf (band.freq);
            const std::vector<float> widths = band.qKnob ? std::vector<float> { 0.0f, 1.0f } : std::vector<float> { 0.5f };

            if (! band.shelf || band.bellSwitch)
            {
                std::vector<double> centres =
                    top >= 10000.0 ? std::vector<double> { 10000, 12000, 14000, 16000 } : std::vector<double> { top };
                if (top > 16000.0)
                    centres.push_back (top);
                std::vector<float> done;
                for (double centre : centres)
                {
                    const float pos = positionFor (band.freq, centre);
                    const float hz = band.freq.at (pos);
                    if (std::find (done.begin(), done.end(), hz) != done.end())
                        continue;
                    done.push_back (hz);
                    for (float w : widths)
                        for (double g : gainsFor (band))
                        {
                            cs::Params p = flatOn (di);
                            p.freq[i] = pos;
                            p.gain[i] = (float)g;
                            p.q[i] = w;
                            p.lfBell = i == 0;
                            p.hfBell = i == 3;
                            const double dB = cs::bandGainDb (band, (float)g);
                            std::snprintf (text, sizeof text, "%s bell %.0f Hz %+.0f dB width %.0f", bandNames[i], hz,
                                           dB, w);
                            cases.push_back ({ di, std::string (bandNames[i]) + " bell", text, p, false, dB });
                        }
                }
            }
            if (band.shelf)
            {
                const float pos = positionFor (band.freq, top);
                for (double g : gainsFor (band))
                {
                    cs::Params p = flatOn (di);
                    p.freq[i] = pos;
                    p.gain[i] = (float)g;
                    const double dB = cs::bandGainDb (band, (float)g);
                    std::snprintf (text, sizeof text, "%s shelf %.0f Hz %+.0f dB", bandNames[i], band.freq.at (pos),
                                   dB);
                    cases.push_back ({ di, std::string (bandNames[i]) + " shelf", text, p, false, dB });
                }
            }
        });
    for (int di = 0; di < cs::kNumDesks; ++di)
    {
        const cs::DeskDef& d = cs::desk (di);
        if (d.hpf.present)
        {
            cs::Params p = flatOn (di);
            p.hpf = 1.0f;
            std::snprintf (text, sizeof text, "high-pass %.0f Hz", cs::highPassHz (d.hpf, 1.0f));
            cases.push_back ({ di, "high-pass", text, p });
        }
        if (d.lpf.present)
        {
            cs::Params p = flatOn (di);
            p.lpf = 0.98f;
            std::snprintf (text, sizeof text, "low-pass %.0f Hz order %d", cs::lowPassHz (d.lpf, 0.98f), d.lpf.order);
            cases.push_back ({ di, "low-pass", text, p });
        }
        cases.push_back ({ di, "tone", "tone filters and bandwidth", flatOn (di), true });
    }
    return cases;
}

cs::EqDesign designOf (const Case& c, double rate, int voicing)
{
    cs::Params p = c.p;
    p.voicing = voicing;
    cs::EqDesign e;
    if (c.tone)
        e.buildTone (cs::desk (c.desk), rate, voicing, cs::desk (c.desk).pre.bandwidthHz);
    else
        e.build (p, rate, nullptr, 0);
    return e;
}

// The largest difference in dB, over the audio band, between the design at
// `rate` and at 192 kHz. Before voicing 1 the bandwidth limit is a one-pole
// outside the designs, added here as the channel plays it.
double worstAgainstReference (const Case& c, double rate, int voicing)
{
    const cs::EqDesign e = designOf (c, rate, voicing);
    const cs::EqDesign reference = designOf (c, referenceRate, voicing);
    const double bandwidthHz = cs::desk (c.desk).pre.bandwidthHz;
    auto onePoleDb = [&] (double f, double fs)
    {
        if (! c.tone || voicing >= 1 || ! (bandwidthHz > 0.0))
            return 0.0;
        const double k = std::exp (-2.0 * M_PI * std::min (bandwidthHz, 0.49 * fs) / fs);
        const double w = 2.0 * M_PI * f / fs;
        return 10.0 * std::log10 ((1 - k) * (1 - k) / (1.0 - 2.0 * k * std::cos (w) + k * k));
    };
    double worst = 0.0;
    for (double f : audioBand())
    {
        const double error = (e.magDb (f, rate) + onePoleDb (f, rate)) -
                             (reference.magDb (f, referenceRate) + onePoleDb (f, referenceRate));
        if (std::fabs (error) > std::fabs (worst))
            worst = error;
    }
    return worst;
}

double limitFor (const Case& c)
{
    return std::fabs (c.gainDb) >= 17.5 ? 1.0 : 0.5;
}

// With VUVEZED_TOP_OCTAVE_TABLE=1, the worst case per desk and kind of band.
void printTable (const std::vector<Case>& cases)
{
    if (std::getenv ("VUVEZED_TOP_OCTAVE_TABLE") == nullptr)
        return;
    struct Worst
    {
        double v[4] = { 0, 0, 0, 0 };
        std::string label;
    };
    std::map<std::pair<int, std::string>, Worst> table;
    for (const Case& c : cases)
    {
        Worst& w = table[{ c.desk, c.group }];
        const double e[4] = { worstAgainstReference (c, 44100.0, 0), worstAgainstReference (c, 48000.0, 0),
                             worstAgainstReference (c, 44100.0, 1), worstAgainstReference (c, 48000.0, 1) };
        for (int k = 0; k < 4; ++k)
            if (std::fabs (e[k]) > std::fabs (w.v[k]))
            {
                w.v[k] = e[k];
                if (k == 2)
                    w.label = c.label;
            }
    }
    std::printf ("| desk | band | voicing 0: 44.1 / 48 kHz | voicing 1: 44.1 / 48 kHz | worst on voicing 1 |\n");
    std::printf ("|---|---|---|---|---|\n");
    for (const auto& [key, w] : table)
        std::printf ("| %s | %s | %+.2f / %+.2f | %+.2f / %+.2f | %s |\n", cs::desk (key.first).name,
                     key.second.c_str(), w.v[0], w.v[1], w.v[2], w.v[3], w.label.c_str());
}
} // namespace

TEST (TopOctave, EveryBandFollowsItsShapeAtTheCommonRates)
{
    const std::vector<Case> cases = topOctaveCases();
    printTable (cases);
    ASSERT_GT (cases.size(), 100u);
    for (const Case& c : cases)
        for (double rate : { 44100.0, 48000.0 })
        {
            const double error = worstAgainstReference (c, rate, cs::latestVoicing);
            EXPECT_LE (std::fabs (error), limitFor (c))
                << cs::desk (c.desk).name << ", " << c.label << " at " << rate << " Hz: " << error << " dB";
        }
}

// The fault this voicing mends, so that the cases above measure something.
TEST (TopOctave, TheFirstVoicingCrampsTheTopOctave)
{
    double worst = 0.0;
    for (const Case& c : topOctaveCases())
        worst = std::max (worst, std::fabs (worstAgainstReference (c, 44100.0, 0)));
    EXPECT_GT (worst, 5.0);
}

// A band whose design already followed its shape at 192 kHz within 0.05 dB
// is left where it was, to 0.05 dB at any frequency.
TEST (TopOctave, BandsThatAlreadyFollowedStayWhereTheyWere)
{
    int followed = 0;
    auto everyGain = [] (const cs::BandSpec&) { return std::vector<double> { 3, -3, 6, -6, 12, -12, 18, -18 }; };
    forEachSetting (0.05f, everyGain,
                    [&] (const Case& c, const cs::DeskDef& d, int i, const cs::BandSpec& band, float pos, float w)
                    {
                        if (band.freq.at (pos) > 3000.0f)
                            return;
                        for (double rate : { 44100.0, 48000.0 })
                        {
                            if (std::fabs (worstAgainstReference (c, rate, 0)) >= 0.05)
                                continue;
                            ++followed;
                            const cs::EqDesign before = designOf (c, rate, 0);
                            const cs::EqDesign after = designOf (c, rate, cs::latestVoicing);
                            double moved = 0.0;
                            for (double f : audioBand())
                                moved = std::max (moved, std::fabs (after.magDb (f, rate) - before.magDb (f, rate)));
                            EXPECT_LE (moved, 0.05) << d.name << " " << bandNames[i] << " at " << band.freq.at (pos)
                                                    << " Hz, " << c.gainDb << " dB, width " << w << ", " << rate << " Hz";
                        }
                    });
    EXPECT_GT (followed, 500);
}

// Not only at the listed corners: every band of every desk, across its whole
// range of frequency, at the desk's widths and gains, keeps within the same
// bounds (a fit near half the rate can swing where its points do not look).
TEST (TopOctave, EveryBandFollowsAcrossItsWholeRange)
{
    forEachSetting (0.02f, gainsFor,
                    [&] (const Case& c, const cs::DeskDef& d, int i, const cs::BandSpec& band, float pos, float w)
                    {
                        for (double rate : { 44100.0, 48000.0 })
                            EXPECT_LE (std::fabs (worstAgainstReference (c, rate, cs::latestVoicing)), limitFor (c))
                                << d.name << " " << bandNames[i] << (c.p.lfBell ? " bell" : "") << " at "
                                << band.freq.at (pos) << " Hz, " << c.gainDb << " dB, width " << w << ", " << rate
                                << " Hz";
                    });
}
