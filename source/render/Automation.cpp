/*
 * Turns the --at options into a list of parameter changes, each tied to a sample of the file being
 * rendered. A time's text is parsed first, into a ScriptPoint; scheduling then gives every point a
 * sort key, sorts, and only afterwards reads the values, because what a value means can depend on
 * a desk change that plays before it. When the sample rate is not yet known, the caller must first
 * ask whether the order can be settled without it.
 */
#include "Automation.h"

#include "ConsoleProcessor.h"
#include "ParameterSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isWholeNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// "2", "2.5", ".5", "2.": digits with at most one point, and at least one digit.
bool isPlainNumber (const juce::String& text)
{
    // Without a point both searches give -1 and agree; in "1.2.3" they give 1 and 3, so it is
    // refused.
    return text.containsOnly ("0123456789.") && text.indexOfChar ('.') == text.lastIndexOfChar ('.')
           && text.containsAnyOf ("0123456789");
}

bool isTime (const juce::String& text)
{
    // The count before "smp" must be whole: "2.5smp" and a bare "smp" both fail.
    return isPlainNumber (text) || (text.endsWith ("smp") && isWholeNumber (text.dropLastCharacters (3)));
}

juce::String lengthText (juce::int64 length, double rate)
{
    return juce::String ((double) length / rate, 3) + " s (" + juce::String (length) + " samples at "
           + juce::String (rate, 0) + " Hz)";
}
} // namespace

std::optional<ScriptPoint> parseScriptTime (const juce::String& text, juce::String& error)
{
    if (text.startsWith ("-") && isTime (text.substring (1)))
    {
        error = "--at " + text + ": a time cannot be negative; the render starts at 0";
        return std::nullopt;
    }
    if (! isTime (text))
    {
        error = "--at takes a time in seconds (2.5) or in samples of the input's rate (96000smp), then a setting, not '"
                + text + "'";
        return std::nullopt;
    }
    ScriptPoint point;
    point.time = text;
    if (text.endsWith ("smp"))
    {
        // Leading zeros go first, so that the length counts only digits that matter; "0smp" leaves
        // an empty text, which reads as 0.
        const auto digits = text.dropLastCharacters (3).trimCharactersAtStart ("0");
        // Beyond 18 digits no file is that long, and the count would not fit.
        point.samples = digits.length() > 18 ? std::numeric_limits<juce::int64>::max() : digits.getLargeIntValue();
    }
    else
        point.seconds = text.getDoubleValue();
    return point;
}

bool scriptOrderKnownWithoutRate (const std::vector<ScriptPoint>& points)
{
    const bool anyDesk = std::any_of (points.begin(), points.end(), [] (const ScriptPoint& p) { return p.id == "desk"; });
    const auto inSamples = std::count_if (points.begin(), points.end(), [] (const ScriptPoint& p) { return p.samples.has_value(); });
    // Mixed units matter only with a desk change among the points: 1 second comes before 48000smp
    // at 44100 Hz (sample 44100) but after it at 96000 Hz.
    return ! anyDesk || inSamples == 0 || inSamples == (long) points.size();
}

bool scheduleScript (juce::AudioProcessor& processor, const std::vector<ScriptPoint>& points, std::optional<double> rate,
                     juce::int64 length, const juce::File& input, std::vector<ScheduledChange>& schedule,
                     juce::String& error)
{
    schedule.clear();
    // Without a rate, the time as typed orders the points; the caller knows
    // that this is the order at every rate.
    std::vector<std::pair<double, ScheduledChange>> timed;
    for (const auto& point : points)
    {
        ScheduledChange change;
        change.point = point;
        double key = point.samples ? (double) *point.samples : point.seconds;
        if (rate)
        {
            const double exact = point.samples ? (double) *point.samples : point.seconds * *rate;
            // Checked before rounding, as llround has no defined result beyond the 64-bit range; a
            // time that large becomes the maximum, which the length test then refuses.
            change.sample = exact < 9.0e18 ? (juce::int64) std::llround (exact) : std::numeric_limits<juce::int64>::max();
            if (change.sample >= length)
            {
                // The last sample is the latest a change can still be heard from.
                error = point.asTyped() + " is past the end of '" + input.getFullPathName() + "', which lasts "
                        + lengthText (length, *rate) + "; the latest time is " + juce::String (length - 1) + "smp";
                return false;
            }
            // Sorting by the rounded sample makes points that land on one sample tie, and the
            // stable sort keeps ties as given: at 48000 Hz, 0.00002 seconds (0.96) and 1smp are
            // both sample 1.
            key = (double) change.sample;
        }
        timed.emplace_back (key, change);
    }
    std::stable_sort (timed.begin(), timed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    auto* console = dynamic_cast<ConsoleProcessor*> (&processor);
    // The desk is followed in this local copy, starting from the processor's current one, or 0 for
    // another kind of processor.
    int desk = console != nullptr ? console->currentDesk.load() : 0;
    for (auto& [key, change] : timed)
    {
        juce::String why;
        const auto plain = readParameterSetting (processor, change.point.id, change.point.value, desk, why);
        if (! plain)
        {
            // In a file's render, which file: the order, and so the desk, may depend on its rate.
            error = (input != juce::File() ? "'" + input.getFullPathName() + "': " : juce::String()) + change.point.asTyped()
                    + ": " + why;
            // The points accepted so far stay in the schedule, so it may be used only after a true
            // result.
            return false;
        }
        change.parameter = parameterIndex (processor, change.point.id);
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[change.parameter]);
        change.plain = *plain;
        // The render hands over this 0 to 1 form, so the desk below is worked out from it and not
        // from the typed value.
        change.normalised = param->convertTo0to1 (*plain);
        // Later values are read on the desk they will play on.
        if (change.point.id == "desk")
            desk = cs::deskIndexFromValue (param->convertFrom0to1 (change.normalised));
        schedule.push_back (change);
    }
    return true;
}
