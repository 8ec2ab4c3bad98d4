#pragma once

#include "Biquad.h"
#include "DeskTypes.h"
#include "Params.h"
#include "Tolerances.h"

#include <complex>
#include <cstdint>

namespace cs
{

// Which filter or band a section belongs to, so that a redesign can hand each
// section's memory on to the same section of the next design.
namespace owner
{
constexpr uint8_t none = 0; // never matched: starts from silence
constexpr uint8_t highPassFirst = 1, highPassSecond = 2, lowPassFirst = 3, lowPassSecond = 4;
constexpr uint8_t band (int i) noexcept { return (uint8_t) (8 + 2 * i); }      // the band's shelf or bell
constexpr uint8_t companion (int i) noexcept { return (uint8_t) (9 + 2 * i); } // the bump beside a shelf
constexpr uint8_t bandAsBell (int i) noexcept { return (uint8_t) (24 + i); } // a shelf band switched to a bell
constexpr uint8_t tone (int i) noexcept { return (uint8_t) (16 + i); }
constexpr uint8_t bandwidth = 20; // the preamp's bandwidth limit, from voicing 1 a section of its own
// The same filter made by another of the matched designs' routes: another
// section, faded to rather than handed the memory of the first.
constexpr uint8_t byRoute (uint8_t by, int route) noexcept { return by == none ? none : (uint8_t) (by | (route << 5)); }
constexpr uint8_t filterOf (uint8_t by) noexcept { return (uint8_t) (by & 31); }
} // namespace owner

// What one section was designed from: a redesign keeps, unchanged, every
// section whose inputs come again, so a moving knob redesigns only its band.
struct SectionRecipe
{
    int32_t kind, voicing;
    double frequency, gainDb, shape, sampleRate;

    bool operator== (const SectionRecipe&) const = default;
};

// A cascade of at most 14 sections: a desk's high-pass and low-pass filters
// followed by its EQ bands, for one side of one channel. Owns no memory, so it
// is built on the stack and copied into place on the audio thread.
struct EqDesign
{
    static constexpr int capacity = 14;

    Biquad sections[capacity];
    uint8_t owners[capacity] = {};
    SectionRecipe recipes[capacity]; // only the first `count` are set
    int32_t count = 0;
    // The version of the sound (Voicing.h): from 1, sections that would be
    // cramped by half the rate follow their analogue prototypes instead.
    int32_t voicing = 0;

    // Designs the desk of p with its filters and bands. With tol, side
    // `channel`'s component deviations are applied; without, the ideal desk.
    // A section of `earlier` (the design in use) with the same owner and
    // recipe is taken as it is rather than designed again.
    void build (const Params& p, double sampleRate, const Tolerances* tol, int channel,
                const EqDesign* earlier = nullptr) noexcept;

    // Appends a Butterworth high- or low-pass of order 1, 2 or 3 (anything else is 3).
    void cut (double frequency, int order, double sampleRate, bool highPass) noexcept;

    // Appends a peaking (bell) section of quality q.
    void peak (double frequency, double gainDb, double q, double sampleRate, uint8_t by = owner::none) noexcept;

    // Appends a low or high shelf of slope S.
    void shelf (double frequency, double gainDb, double slope, bool high, double sampleRate,
                uint8_t by = owner::none) noexcept;

    // The desk's fixed tone filters (no tolerances), at `sampleRate`. From
    // voicing 1 the preamp's bandwidth limit, a first-order low-pass at
    // `bandwidthHz` (none at 0), is a section here too.
    void buildTone (const DeskDef& desk, double sampleRate, int32_t voicing = 0, double bandwidthHz = 0.0,
                    const EqDesign* earlier = nullptr) noexcept;

    // Complex response of the whole cascade at `frequency`; 1 when empty.
    std::complex<double> response (double frequency, double sampleRate) const noexcept;

    // Magnitude of the whole cascade at `frequency`, in dB; exactly 0 when empty.
    double magDb (double frequency, double sampleRate) const noexcept;

private:
    void append (const Biquad& section, uint8_t by, const SectionRecipe& recipe = { 0, 0, 0.0, 0.0, 0.0, 0.0 }) noexcept;
    // Appends the section `earlier` designed from the same recipe for the
    // same owner, if it has one.
    bool keptFromEarlier (const SectionRecipe& recipe, uint8_t by) noexcept;
    void addDesk (const Params& p, double sampleRate, const Tolerances* tol, int channel) noexcept;
    const EqDesign* earlier = nullptr; // only while building
    // How much of a section at `frequency` is the matched design rather than
    // the bilinear one: 0 on voicing 0, and far below half the rate.
    double matchedShare (double frequency, double sampleRate) const noexcept;
    static Biquad blended (const Biquad& bilinear, double share, const Biquad& match) noexcept;
};

inline void EqDesign::append (const Biquad& section, uint8_t by, const SectionRecipe& recipe) noexcept
{
    if (count < capacity)
    {
        owners[count] = by;
        recipes[count] = recipe;
        sections[count++] = section;
    }
}

inline bool EqDesign::keptFromEarlier (const SectionRecipe& recipe, uint8_t by) noexcept
{
    if (earlier == nullptr || by == owner::none)
        return false;
    // A section mostly sits where it sat before; each filter has one place.
    int k = count < earlier->count && owner::filterOf (earlier->owners[count]) == by ? count : 0;
    while (k < earlier->count && owner::filterOf (earlier->owners[k]) != by)
        ++k;
    if (k == earlier->count || ! (earlier->recipes[k] == recipe))
        return false;
    append (earlier->sections[k], earlier->owners[k], recipe);
    return true;
}

} // namespace cs
