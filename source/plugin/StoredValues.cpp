#include "StoredValues.h"

#include "PresetFile.h"
#include "StateNames.h"

#include <charconv>
#include <cmath>

namespace storedValues
{

namespace
{
// Songs are written by us as text; trees made in code hold numbers.
std::optional<double> numberIn (const juce::var& stored)
{
    if (stored.isString())
        return presets::readNumber (stored.toString().trim()); // a hand-edited " 9.0 " is 9
    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        if (const double v = stored; std::isfinite (v))
            return v;
    return std::nullopt;
}
} // namespace

Reading read (const juce::ValueTree& element, const cs::ParameterRow& row)
{
    if (! element.hasProperty (stateNames::value))
        return {};
    const auto number = numberIn (element.getProperty (stateNames::value));
    if (! number)
        return { Reading::damaged };
    // Values are written from floats, so a stored end of the range may read a hair beyond it.
    const double slack = 1.0e-5 * ((double) row.end - (double) row.start);
    if (*number < (double) row.start - slack || *number > (double) row.end + slack)
        return { Reading::damaged };
    return { Reading::usable, (float) juce::jlimit ((double) row.start, (double) row.end, *number) };
}

std::optional<int64_t> wholeNumber (const juce::var& stored, int64_t lo, int64_t hi)
{
    if (stored.isInt() || stored.isInt64())
    {
        const auto v = static_cast<juce::int64> (stored);
        return v >= lo && v <= hi ? std::optional<int64_t> (v) : std::nullopt;
    }
    if (! stored.isString())
        return std::nullopt;
    const auto text = stored.toString().trim().toStdString();
    const bool negative = ! text.empty() && text[0] == '-' && lo < 0;
    const char* first = text.data() + (negative ? 1 : 0);
    const char* last = text.data() + text.size();
    if (first == last || last - first > 18)
        return std::nullopt;
    for (const char* c = first; c != last; ++c)
        if (*c < '0' || *c > '9')
            return std::nullopt;
    int64_t v = 0;
    std::from_chars (first, last, v); // at most 18 digits: never overflows
    v = negative ? -v : v;
    return v >= lo && v <= hi ? std::optional<int64_t> (v) : std::nullopt;
}

juce::String described (const juce::String& name, const juce::var& stored)
{
    auto text = stored.toString();
    if (text.length() > 40)
        text = text.substring (0, 40) + "...";
    // What a song says may hold anything: only printable characters reach a message.
    juce::String shown;
    for (auto c : text)
        shown << (c >= 0x20 && c != 0x7f ? juce::String::charToString (c) : juce::String ("?"));
    return name + " (\"" + shown + "\")";
}

bool isParameterIdShape (const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= 64
           && id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.");
}

} // namespace storedValues
