#include "ValueReading.h"

#include "ControlMapping.h"
#include "DeskTable.h"
#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace valuetext
{

namespace
{
// Lower case, no spaces, a typographic minus as '-'; anything else outside
// ASCII becomes a character no unit contains.
std::string squeeze (const juce::String& text)
{
    std::string out;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace (c) || c == 0x00a0 || c == 0x2009 || c == 0x202f)
            continue; // pasted text brings non-breaking and thin spaces too
        if (c == 0x2212)
            out += '-';
        else if (c < 128)
            out += (char) juce::CharacterFunctions::toLowerCase (c);
        else
            out += '\x7f';
    }
    return out;
}

struct Reading
{
    double number = 0.0;
    std::string unit; // what follows the number
};

// A number at the start of squeezed text and what follows it.
std::optional<Reading> split (const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t digitsFrom = i;
    int digits = 0;
    while (i < s.size() && std::isdigit ((unsigned char) s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && std::isdigit ((unsigned char) s[i]); ++i)
            ++digits;
    if (digits == 0)
        return std::nullopt;

    // from_chars ignores the locale and takes no '+'.
    double value = 0.0;
    const auto* first = s.data() + digitsFrom;
    if (std::from_chars (first, s.data() + i, value).ec != std::errc())
        return std::nullopt;
    if (s[0] == '-')
        value = -value;
    return Reading { value, s.substr (i) };
}

// The number of `text` when what follows it is one of `units`, scaled by the unit's factor.
std::optional<double> numberWith (const std::string& text, std::initializer_list<std::pair<const char*, double>> units)
{
    const auto reading = split (text);
    if (! reading || ! std::isfinite (reading->number))
        return std::nullopt;
    for (const auto& [unit, factor] : units)
        if (reading->unit == unit)
            return reading->number * factor;
    return std::nullopt;
}

std::optional<double> hertz (const std::string& text)
{
    const auto f = numberWith (text, { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } });
    return f && *f > 0.0 ? f : std::nullopt;
}

// "q1.5" or "1.5".
std::optional<double> quality (const std::string& text)
{
    return numberWith (text.rfind ('q', 0) == 0 ? text.substr (1) : text, { { "", 1.0 } });
}

// "4:1" or "4"; "limit" is far above any ratio, so the knob goes to its hardest setting.
std::optional<double> ratioOf (const std::string& text)
{
    return text == "limit" ? std::optional<double> (1.0e9) : numberWith (text, { { "", 1.0 }, { ":1", 1.0 } });
}

// "400ms", "0.4s"; a bare number as the texts show it: below 10 as seconds,
// else as milliseconds (no desk releases in under 10 ms or over 10 s).
std::optional<double> seconds (const std::string& text)
{
    if (const auto t = numberWith (text, { { "ms", 0.001 }, { "s", 1.0 } }))
        return t;
    if (const auto bare = numberWith (text, { { "", 1.0 } }))
        return *bare < 10.0 ? *bare : *bare * 0.001;
    return std::nullopt;
}

// The best grid position so far: the nearest value, and the run of equally
// near positions that a stepped control gives.
struct Nearest
{
    double distance = HUGE_VAL;
    int runFrom = -1, runTo = -1;

    void offer (int i, double d)
    {
        if (d < distance - 1e-9)
        {
            distance = d;
            runFrom = runTo = i;
        }
        else if (d <= distance + 1e-9 && runTo == i - 1)
        {
            runTo = i;
        }
    }

    // A run that reaches an end of the knob gives that end, any other its middle.
    std::optional<float> position (int last) const
    {
        if (runFrom < 0)
            return std::nullopt;
        return positionStep * (float) (runFrom == 0 ? 0 : runTo == last ? last : (runFrom + runTo) / 2);
    }
};

// The grid position whose value lies nearest to `target` (as a ratio), among
// the positions where value (position) > 0. Positions whose text is what was
// typed, or reads as the same value, come first, so every text a knob shows
// reads back to itself ("1000 Hz" is 999.5 to 1000 Hz, not the 1 kHz nearest
// to 1000) and a round number lands on its own text ("1000" on "1 kHz", not
// on a "999 Hz" that lies nearer). `reads` reads a squeezed text.
template <typename Value, typename Shows, typename Reads>
std::optional<float> nearestPosition (Value&& value, double target, Shows&& shows, const std::string& typed,
                                      Reads&& reads)
{
    if (! (target > 0.0))
        return std::nullopt;
    const int last = (int) std::lround (1.0 / positionStep);
    Nearest any, showing;
    for (int i = 0; i <= last; ++i)
    {
        const float p = positionStep * (float) i;
        const double v = value (p);
        if (! (v > 0.0))
            continue;
        const double distance = std::abs (std::log (v / target));
        any.offer (i, distance);
        const auto text = squeeze (shows (p));
        if (text == typed)
            showing.offer (i, distance);
        else if (const auto shownValue = reads (text); shownValue && std::abs (*shownValue - target) <= 1e-9 * target)
            showing.offer (i, distance);
    }
    return showing.runFrom >= 0 ? showing.position (last) : any.position (last);
}

} // namespace

std::optional<float> readDb (const juce::String& text)
{
    const auto v = numberWith (squeeze (text), { { "", 1.0 }, { "db", 1.0 } });
    return v ? std::optional<float> ((float) *v) : std::nullopt;
}

std::optional<float> readPercent (const juce::String& text)
{
    const auto v = numberWith (squeeze (text), { { "", 1.0 }, { "%", 1.0 } });
    return v ? std::optional<float> ((float) *v) : std::nullopt;
}

std::optional<float> readSwitch (const juce::String& text)
{
    const auto s = squeeze (text);
    for (const char* on : { "on", "1", "true", "yes" })
        if (s == on)
            return 1.0f;
    for (const char* off : { "off", "0", "false", "no" })
        if (s == off)
            return 0.0f;
    return std::nullopt;
}

std::optional<float> readDesk (const juce::String& text)
{
    const auto s = squeeze (text);
    for (int i = 0; i < cs::kNumDesks; ++i)
        if (s == squeeze (cs::desk (i).name))
            return (float) i;
    return std::nullopt;
}

std::optional<float> readChoice (const char* const* names, int count, const juce::String& text)
{
    const auto s = squeeze (text);
    if (s.empty())
        return std::nullopt;
    for (int i = 0; i < count; ++i)
    {
        const auto name = squeeze (names[i]);
        const auto bracket = name.find ('(');
        if (s == name || (bracket != std::string::npos
                          && (s == name.substr (0, bracket) || "(" + s + ")" == name.substr (bracket))))
            return (float) i;
    }
    return std::nullopt;
}

std::optional<float> readHighPass (const cs::DeskDef& desk, const juce::String& text)
{
    if (! desk.hpf.present)
        return std::nullopt;
    const auto s = squeeze (text);
    if (s == "off")
        return 0.0f;
    const auto f = hertz (s);
    return f ? nearestPosition ([&] (float p) { return cs::highPassHz (desk.hpf, p); }, *f,
                                [&] (float p) { return highPass (desk, p); }, s, hertz)
             : std::nullopt;
}

std::optional<float> readLowPass (const cs::DeskDef& desk, const juce::String& text)
{
    if (! desk.lpf.present)
        return std::nullopt;
    const auto s = squeeze (text);
    if (s == "off")
        return 1.0f;
    const auto f = hertz (s);
    return f ? nearestPosition ([&] (float p) { return cs::lowPassHz (desk.lpf, p); }, *f,
                                [&] (float p) { return lowPass (desk, p); }, s, hertz)
             : std::nullopt;
}

std::optional<float> readBandGain (const cs::DeskDef& desk, int band, const juce::String& text)
{
    const auto& b = desk.bands[juce::jlimit (0, 3, band)];
    const auto g = readDb (text);
    if (! b.present || ! g)
        return std::nullopt;
    return cs::bandGainDb (b, *g);
}

std::optional<float> readBandFreq (const cs::DeskDef& desk, int band, const juce::String& text)
{
    const auto& b = desk.bands[juce::jlimit (0, 3, band)];
    const auto s = squeeze (text);
    const auto f = hertz (s);
    if (! b.present || ! f)
        return std::nullopt;
    return nearestPosition ([&] (float p) { return b.freq.at (p); }, *f, [&] (float p) { return bandFreq (desk, band, p); },
                            s, hertz);
}

std::optional<float> readBandWidth (const cs::DeskDef& desk, int band, const juce::String& text)
{
    const auto& b = desk.bands[juce::jlimit (0, 3, band)];
    if (! b.present || b.proportionalQ || ! b.qKnob)
        return std::nullopt; // "-", "Auto" and "Fixed" have no knob to set
    const auto s = squeeze (text);
    const auto q = quality (s);
    return q ? nearestPosition ([&] (float p) { return cs::widthQ (b, p); }, *q,
                                [&] (float p) { return bandWidth (desk, band, p); }, s, quality)
             : std::nullopt;
}

std::optional<float> readRatio (const cs::DeskDef& desk, const juce::String& text)
{
    const auto s = squeeze (text);
    const auto r = ratioOf (s);
    return r ? nearestPosition ([&] (float p) { return desk.comp.ratio.at (p); }, *r,
                                [&] (float p) { return ratio (desk, p); }, s, ratioOf)
             : std::nullopt;
}

std::optional<float> readMilliseconds (const juce::String& text)
{
    const auto ms = numberWith (squeeze (text), { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } });
    return ms && *ms >= 0.0 ? std::optional<float> ((float) *ms) : std::nullopt;
}

std::optional<float> readRelease (const cs::DeskDef& desk, const juce::String& text)
{
    const auto s = squeeze (text);
    if (s == "auto")
        return desk.comp.autoRelease ? std::optional<float> (1.0f) : std::nullopt;
    const auto t = seconds (s);
    return t ? nearestPosition ([&] (float p) { return cs::releaseSeconds (desk.comp, p); }, *t,
                                [&] (float p) { return release (desk, p); }, s, seconds)
             : std::nullopt;
}

} // namespace valuetext
