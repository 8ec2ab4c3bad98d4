/*
 * Turns a desk's control settings into a cascade of biquad sections and works out what that
 * cascade does to a given frequency. A build empties the cascade, sets the voicing, lends itself
 * the design in use through `earlier`, and then has the cut, peak and shelf designers append
 * sections in signal order. Each designer first writes its inputs down as a recipe and takes the
 * earlier section if owner and recipe agree; otherwise it designs a bilinear section, a matched
 * one or a mix, as matchedShare decides from voicing and frequency. The response functions
 * multiply the sections up to `count`, so they are valid once a build has finished.
 */
#include "EqDesign.h"

#include "ControlMapping.h"
#include "DeskTable.h"
#include "MatchedDesign.h"
#include "Voicing.h"

#include <cmath>
#include <complex>
#include <limits>

namespace cs
{

namespace
{
constexpr double twoPi = 2.0 * 3.14159265358979323846;

// Every formula sees at most 0.45 of the sample rate, so corners near or above
// Nyquist stay stable instead of folding over.
double omega (double frequency, double sampleRate) noexcept
{
    // At 48 kHz the cap is 21600 Hz, so a 30 kHz corner is designed as 21.6 kHz. Only the bilinear
    // formulas go through here; the matched designs and the recipes get the frequency uncapped.
    const double f = frequency < 0.45 * sampleRate ? frequency : 0.45 * sampleRate;
    return twoPi * f / sampleRate;
}

Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // A Biquad stores no a0: dividing it out makes it an implied 1, which the response functions
    // rely on. The order here is b0, b1, b2, a1, a2, and a0 must not be zero.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

namespace
{
// The kinds of section a recipe names.
namespace recipe
{
constexpr int32_t bell = 1, lowShelf = 2, highShelf = 3, bandwidth = 4;
constexpr int32_t cut (int order, bool highPass, bool second) noexcept
{
    // Orders 1, 2 and 3 give 12 to 15, 16 to 19 and 20 to 23, clear of the kinds above. The second
    // section of an order-2 high-pass is 8 + 8 + 2 + 1 = 19, that of an order-3 one 23, so
    // changing the order never reuses the wrong section.
    return 8 + 4 * order + (highPass ? 2 : 0) + (second ? 1 : 0);
}
} // namespace recipe
} // namespace

namespace
{
// The bilinear designs the channel first sounded with.
Biquad bilinearFirstOrder (double w0, bool highPass) noexcept
{
    // The tangent undoes the bilinear transform's frequency warping, so the corner lands on w0
    // itself. At a quarter of the rate k is 1, giving a1 = 0 and a low-pass of b0 = b1 = 0.5.
    const double k = std::tan (w0 / 2.0);
    Biquad s;
    s.a1 = (k - 1.0) / (k + 1.0);
    s.b0 = highPass ? 1.0 / (1.0 + k) : k / (1.0 + k);
    s.b1 = highPass ? -1.0 / (1.0 + k) : k / (1.0 + k);
    return s;
}

Biquad bilinearSecondOrder (double w0, double alpha, bool highPass) noexcept
{
    // Callers pass alpha as sin (w0) / (2 Q). The numerators are scaled for unity gain at 0 Hz in
    // the low-pass and at half the rate in the high-pass.
    const double cosw = std::cos (w0);
    if (highPass)
        return normalised ((1.0 + cosw) / 2.0, -(1.0 + cosw), (1.0 + cosw) / 2.0, 1.0 + alpha, -2.0 * cosw,
                           1.0 - alpha);
    return normalised ((1.0 - cosw) / 2.0, 1.0 - cosw, (1.0 - cosw) / 2.0, 1.0 + alpha, -2.0 * cosw, 1.0 - alpha);
}

Biquad bilinearPeak (double w0, double gainDb, double q) noexcept
{
    // Half the gain in dB, because it acts twice: the numerator takes alpha * a and the
    // denominator alpha / a, which makes a squared at the centre. For 6 dB a is about 1.413 and
    // the peak about 1.995. A cut of the same size swaps the two, so it exactly mirrors the boost.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double cosw = std::cos (w0);
    return normalised (1.0 + alpha * a, -2.0 * cosw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosw, 1.0 - alpha / a);
}

Biquad bilinearShelf (double w0, double gainDb, double slope, bool high) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double cosw = std::cos (w0);
    // Slope 1 leaves the square root of 2. A positive slope up to 1 keeps the radicand at 2 or
    // more; a steeper one lowers it, and it must not fall below zero.
    const double alpha = std::sin (w0) / 2.0 * std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
    const double twoSqrtAAlpha = 2.0 * std::sqrt (a) * alpha;

    // The high shelf is the low one mirrored about a quarter of the rate: the signs of cosw and of
    // the middle coefficients flip. Either way the gain reaches a squared on the shelf's side and
    // 1 on the other.
    if (high)
        return normalised (a * ((a + 1.0) + (a - 1.0) * cosw + twoSqrtAAlpha),
                           -2.0 * a * ((a - 1.0) + (a + 1.0) * cosw),
                           a * ((a + 1.0) + (a - 1.0) * cosw - twoSqrtAAlpha),
                           (a + 1.0) - (a - 1.0) * cosw + twoSqrtAAlpha, 2.0 * ((a - 1.0) - (a + 1.0) * cosw),
                           (a + 1.0) - (a - 1.0) * cosw - twoSqrtAAlpha);
    return normalised (a * ((a + 1.0) - (a - 1.0) * cosw + twoSqrtAAlpha), 2.0 * a * ((a - 1.0) - (a + 1.0) * cosw),
                       a * ((a + 1.0) - (a - 1.0) * cosw - twoSqrtAAlpha),
                       (a + 1.0) + (a - 1.0) * cosw + twoSqrtAAlpha, -2.0 * ((a - 1.0) + (a + 1.0) * cosw),
                       (a + 1.0) + (a - 1.0) * cosw - twoSqrtAAlpha);
}
} // namespace

double EqDesign::matchedShare (double frequency, double sampleRate) const noexcept
{
    if (voicing < 1)
        return 0.0;
    // Far below half the rate the bilinear design is already the analogue
    // one, and kept; from 1 % to 5 % of the rate it gives way to the match.
    const double t = (frequency / sampleRate - 0.01) / 0.04;
    // Written as a negation so that a NaN also ends here, on the bilinear design.
    if (! (t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // The curve is flat at both ends, so a swept corner enters and leaves the blend without a
    // kink. At 48 kHz the blend runs from 480 to 2400 Hz: 960 Hz gives t = 0.25 and a share of
    // about 0.16, 1440 Hz exactly one half.
    return t * t * (3.0 - 2.0 * t);
}

Biquad EqDesign::blended (const Biquad& bilinear, double share, const Biquad& match) noexcept
{
    // The ends return their design untouched, free of rounding from the mix. Between them, mixing
    // coefficients is sound because the stable (a1, a2) pairs form a triangle: a point between two
    // stable designs is stable too.
    if (share <= 0.0)
        return bilinear;
    if (share >= 1.0)
        return match;
    auto mix = [share] (double x, double y) { return x + share * (y - x); };
    return { mix (bilinear.b0, match.b0), mix (bilinear.b1, match.b1), mix (bilinear.b2, match.b2),
             mix (bilinear.a1, match.a1), mix (bilinear.a2, match.a2) };
}

void EqDesign::cut (double frequency, int order, double sampleRate, bool highPass) noexcept
{
    const double w0 = omega (frequency, sampleRate);
    const double share = matchedShare (frequency, sampleRate);
    // Stays null for order 2. In order 3 it points at the first-order section, which the matched
    // pair is given, so firstOrder must run before secondOrder.
    const Biquad* first = nullptr;

    auto firstOrder = [&]
    {
        const uint8_t by = highPass ? owner::highPassFirst : owner::lowPassFirst;
        const SectionRecipe r { recipe::cut (order, highPass, false), voicing, frequency, 0.0, 0.0, sampleRate };
        if (! keptFromEarlier (r, by))
        {
            const Biquad bilinear = bilinearFirstOrder (w0, highPass);
            append (share > 0.0 ? blended (bilinear, share, matched::firstOrder (frequency, highPass, sampleRate))
                                : bilinear,
                    by, r);
        }
        // Set on both paths, since a kept section has been appended just like a new one.
        first = count > 0 ? &sections[count - 1] : nullptr;
    };

    auto secondOrder = [&] (double alpha, double q)
    {
        const uint8_t by = highPass ? owner::highPassSecond : owner::lowPassSecond;
        // `first` need not be in the recipe: it follows from the same frequency, direction,
        // voicing and rate, and the order within the kind tells whether there is one.
        const SectionRecipe r { recipe::cut (order, highPass, true), voicing, frequency, 0.0, q, sampleRate };
        if (keptFromEarlier (r, by))
            return;
        const Biquad bilinear = bilinearSecondOrder (w0, alpha, highPass);
        append (share > 0.0 ? blended (bilinear, share, matched::secondOrder (frequency, q, highPass, sampleRate, first))
                            : bilinear,
                by, r);
    };

    if (order == 1)
        firstOrder();
    else if (order == 2)
        secondOrder (std::sin (w0) / 1.4142, 1.4142 / 2.0); // Butterworth, Q 0.7071
    else
    {
        // Third-order Butterworth: a first-order section and a Q = 1 pair.
        firstOrder();
        secondOrder (std::sin (w0) * 0.5, 1.0);
    }
}

void EqDesign::peak (double frequency, double gainDb, double q, double sampleRate, uint8_t by) noexcept
{
    // The recipe must hold every input the section depends on. One left out would let a stale
    // section be kept after that input changed.
    const SectionRecipe r { recipe::bell, voicing, frequency, gainDb, q, sampleRate };
    // Pass the plain owner here, without route bits: the search strips them from the earlier
    // sections before comparing. A kept section brings its own routed owner along.
    if (keptFromEarlier (r, by))
        return;
    const double share = matchedShare (frequency, sampleRate);
    if (share <= 0.0)
    {
        append (bilinearPeak (omega (frequency, sampleRate), gainDb, q), by, r);
        return;
    }
    // Route 0 leaves the owner as it is, the same one the pure bilinear section gets. Another
    // route sits above the low five bits: route 1 of owner 8 becomes 40, and filterOf still gives
    // 8.
    int route = 0;
    const Biquad match = matched::peak (frequency, gainDb, q, sampleRate, &route);
    const Biquad section =
        share >= 1.0 ? match : blended (bilinearPeak (omega (frequency, sampleRate), gainDb, q), share, match);
    append (section, owner::byRoute (by, route), r);
}

void EqDesign::shelf (double frequency, double gainDb, double slope, bool high, double sampleRate,
                      uint8_t by) noexcept
{
    const SectionRecipe r { high ? recipe::highShelf : recipe::lowShelf, voicing, frequency, gainDb, slope, sampleRate };
    if (keptFromEarlier (r, by))
        return;
    const double share = matchedShare (frequency, sampleRate);
    if (share <= 0.0)
    {
        append (bilinearShelf (omega (frequency, sampleRate), gainDb, slope, high), by, r);
        return;
    }
    int route = 0;
    const Biquad match = matched::shelf (frequency, gainDb, slope, high, sampleRate, &route);
    const Biquad section = share >= 1.0
                               ? match
                               : blended (bilinearShelf (omega (frequency, sampleRate), gainDb, slope, high), share, match);
    append (section, owner::byRoute (by, route), r);
}

void EqDesign::build (const Params& p, double sampleRate, const Tolerances* tol, int channel,
                      const EqDesign* keep) noexcept
{
    // Emptied before anything is appended, so `keep` must be another design than this one. The
    // voicing too has to be set before addDesk, because the recipes and matchedShare read it.
    count = 0;
    voicing = p.voicing;
    earlier = keep;
    addDesk (p, sampleRate, tol, channel);
    // Cleared so that a copy of this design carries no pointer to one that may be gone.
    earlier = nullptr;
}

void EqDesign::addDesk (const Params& p, double sampleRate, const Tolerances* tol, int channel) noexcept
{
    const DeskDef& d = desk (p.desk);
    const double cutMul = tol != nullptr ? tol->cutMul[channel] : 1.0;

    // The fixed order of high-pass, low-pass and bands lets keptFromEarlier usually find a section
    // at the same index.
    const float hp = highPassHz (d.hpf, p.hpf);
    if (hp > 0.0f)
        cut (hp * cutMul, d.hpf.order, sampleRate, true);

    const float lp = lowPassHz (d.lpf, p.lpf);
    if (lp > 0.0f)
        cut (lp * cutMul, d.lpf.order, sampleRate, false);

    // "EQ out" drops the bands; the filters stay in.
    if (! p.eqOn)
        return;

    // Two sections for each filter and at most two for each band make 12, within the capacity of
    // 14.
    for (int i = 0; i < 4; ++i)
    {
        const BandSpec& band = d.bands[i];
        if (! band.present)
            continue;

        double g = bandGainDb (band, p.gain[i]);
        // Tested before the tolerances, so the knob alone decides whether a band exists. A flat
        // band takes no section and the later ones move up, which the search by owner allows for.
        if (std::fabs (g) < 0.01)
            continue;

        double f = band.freq.at (p.freq[i]);
        if (tol != nullptr)
        {
            f *= tol->eqFreq[channel][i];
            // The gain deviation is relative: 0.05 turns 6 dB into 6.3 dB, and a cut deepens
            // likewise.
            g *= 1.0 + tol->eqGain[channel][i];
        }

        const bool bellSwitchOn = i == 0 ? p.lfBell : p.hfBell;
        const bool isBell = ! band.shelf || (band.bellSwitch && bellSwitchOn);

        if (isBell)
        {
            double q = band.qKnob ? widthQ (band, p.q[i]) : band.fixedQ;
            // Replaces the knob's or the fixed Q, using the gain after tolerances: 6 dB gives
            // 1.01, 12 dB gives 1.67.
            if (band.proportionalQ)
                q = 0.35 + 0.11 * std::fabs (g); // narrows as it boosts or cuts
            // A shelf switched to a bell is another filter: it enters afresh.
            peak (f, g, q, sampleRate, band.shelf ? owner::bandAsBell (i) : owner::band (i));
            continue;
        }

        const bool high = i == 3;
        // Remembered to see whether the shelf went in: append drops a section when the cascade is
        // full, and the bump must not stand without its shelf. With a shelfDip of 0.1, a high
        // shelf of +6 dB at 10 kHz gets -0.6 dB at 4.5 kHz.
        const int before = count;
        shelf (f, g, band.shelfSlope, high, sampleRate, owner::band (i));

        // A gentle opposite bump just beyond the shelf's corner.
        if (count > before && band.shelfDip > 0.0f)
            peak (high ? f * 0.45 : f * 2.6, -g * band.shelfDip, 1.1, sampleRate, owner::companion (i));
    }
}

void EqDesign::buildTone (const DeskDef& d, double sampleRate, int32_t soundVoicing, double bandwidthHz,
                          const EqDesign* keep) noexcept
{
    count = 0;
    voicing = soundVoicing;
    earlier = keep;
    for (int i = 0; i < 3; ++i)
    {
        const ToneFilter& t = d.toneFilters[i];
        if (! (std::fabs (t.gainDb) > 0.01f))
            continue;
        // Type 0 is a bell, 2 a high shelf and any other a low shelf. The shelves ignore t.q and
        // use a fixed slope of 0.8.
        if (t.type == 0)
            peak (t.freqHz, t.gainDb, t.q, sampleRate, owner::tone (i));
        else
            shelf (t.freqHz, t.gainDb, 0.8, t.type == 2, sampleRate, owner::tone (i));
    }
    if (bandwidthIsASection (voicing) && bandwidthHz > 0.0)
    {
        // Matched at any frequency, without the blend that cut would apply, and so with no share
        // in the recipe to consider.
        const SectionRecipe r { recipe::bandwidth, voicing, bandwidthHz, 0.0, 0.0, sampleRate };
        if (! keptFromEarlier (r, owner::bandwidth))
            append (matched::firstOrder (bandwidthHz, false, sampleRate), owner::bandwidth, r);
    }
    earlier = nullptr;
}

std::complex<double> EqDesign::response (double frequency, double sampleRate) const noexcept
{
    // One sample of delay at this frequency, a point on the unit circle; the sections' transfer
    // functions are evaluated there and multiplied.
    const std::complex<double> z1 = std::polar (1.0, -twoPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const Biquad& s = sections[k];
        h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    }
    return h;
}

double EqDesign::magDb (double frequency, double sampleRate) const noexcept
{
    if (count == 0)
        return 0.0;

    const std::complex<double> z1 = std::polar (1.0, -twoPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    double power = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const Biquad& s = sections[k];
        const std::complex<double> h = (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
        const double m = std::norm (h);
        // A pole on the unit circle or a broken coefficient is reported as infinity rather than
        // passing a NaN on to the caller.
        if (! std::isfinite (m))
            return std::numeric_limits<double>::infinity();
        power *= m;
    }
    // The power is already squared, hence 10 and not 20. The small term keeps the logarithm
    // finite: a power of exactly zero reads -300 dB.
    return 10.0 * std::log10 (power + 1e-30);
}

} // namespace cs
