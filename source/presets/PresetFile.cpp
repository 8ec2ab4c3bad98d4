/*
 * Turns preset values into the lines of a text file and back. Writing checks nothing, while
 * reading goes line by line through one gate after another: size, encoding, the format line, then
 * for each setting its ID, a repeat, the number and its range. The first failure drops everything
 * read so far and leaves one message. numberText and readNumber both use the charconv functions,
 * so a locale with a decimal comma changes neither side.
 */
#include "PresetFile.h"

#include "ParameterTable.h"
#include "StrictUtf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace presets
{

namespace
{
const juce::String formatKey = "tamsel-vuvezed-preset";
constexpr int formatVersion = 1;

// What a file says is echoed in messages, so only as much of it as a line shows.
juce::String shown (const juce::String& text)
{
    return text.length() > 40 ? text.substring (0, 40) + "..." : text;
}

juce::String rangeText (const cs::ParameterRow& row)
{
    return numberText (row.start) + " .. " + numberText (row.end);
}

// Why `value` cannot be this parameter's; empty when it can.
juce::String valueProblem (const cs::ParameterRow& row, double value)
{
    // Both ends belong to the range. The value is finite by now, as readNumber lets nothing else
    // through; a NaN would pass both comparisons.
    if (value < row.start || value > row.end)
        return "is outside " + rangeText (row);
    if (row.kind != cs::ParameterKind::real && value != std::floor (value))
        return "is not one of " + (row.kind == cs::ParameterKind::toggle ? juce::String ("0 and 1") : rangeText (row));
    return {};
}
} // namespace

juce::String numberText (float value)
{
    char text[32];
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

std::optional<double> readNumber (const juce::String& text)
{
    // from_chars alone would take "inf" and "nan"; the digit test drops texts such as "-" or "e".
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE") || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    const auto utf8 = text.toStdString();
    const char* begin = utf8.data() + (utf8[0] == '+' ? 1 : 0);
    if (begin != utf8.data() && (*begin == '+' || *begin == '-'))
        return std::nullopt; // "+-5"
    double value = 0.0;
    // Text left over is a failure: "1.2.3" stops at the second point. "1e999" comes back as an
    // error.
    const auto [end, error] = std::from_chars (begin, utf8.data() + utf8.size(), value);
    if (error != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String presetFileText (const std::vector<Value>& values, const std::function<juce::String (const Value&)>& describe)
{
    juce::String text;
    text << "# TAMSEL Vuvezed preset: one parameter a line, ID = value in the parameter's own\n"
         << "# units (as vuvezed-render --list-params lists them). After a '#', what the desk\n"
         << "# shows, for reading only.\n"
         << formatKey << " = " << formatVersion << "\n";
    for (const auto& v : values)
    {
        auto line = v.id + " = " + numberText (v.value);
        if (const auto comment = describe ? describe (v) : juce::String(); comment.isNotEmpty())
            line = line.paddedRight (' ', 26) + "# " + comment;
        text << line << "\n";
    }
    return text;
}

PresetFileReading readPresetFile (const void* data, size_t size)
{
    PresetFileReading reading;
    auto refuse = [&reading] (juce::String why)
    {
        // Settings from earlier lines go too, so a reading with a problem never carries values.
        reading.values.clear();
        reading.problem = std::move (why);
        return reading;
    };

    if (size > maxPresetFileBytes)
        return refuse ("it is larger than " + juce::String ((int) (maxPresetFileBytes / 1024)) + " KiB");
    const auto* bytes = static_cast<const char*> (data);
    if (size == 0 || bytes == nullptr)
        return refuse ("it is empty");
    // A zero byte is valid UTF-8, so it needs its own test.
    if (std::memchr (bytes, 0, size) != nullptr || ! isStrictUtf8 (bytes, size))
        return refuse ("it is not text");

    auto text = juce::String::fromUTF8 (bytes, (int) size);
    // Left in, a byte order mark would keep a first line that is only a comment from being empty.
    if (text.startsWithChar (juce::juce_wchar (0xfeff)))
        text = text.substring (1);
    juce::StringArray lines;
    lines.addLines (text);

    bool sawFormat = false;
    // The line each parameter was set on, by table index; lines count from 1, so 0 means not yet.
    std::vector<int> lineOf ((size_t) cs::numParameters, 0);
    for (int n = 1; n <= lines.size(); ++n)
    {
        const auto line = lines[n - 1].upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;
        const auto where = "line " + juce::String (n) + ": ";
        if (! line.containsChar ('='))
            return refuse (sawFormat ? where + "expected 'ID = value'" : "it is not a TAMSEL Vuvezed preset");
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = line.fromFirstOccurrenceOf ("=", false, false).trim();

        if (! sawFormat)
        {
            // The first line with content must be the format line. Its version is compared as
            // text, so "1.0" is refused.
            if (key != formatKey)
                return refuse ("it is not a TAMSEL Vuvezed preset");
            if (valueText != juce::String (formatVersion))
                return refuse ("it is in format " + shown (valueText).quoted() + ", which this version cannot read");
            sawFormat = true;
            continue;
        }

        const int index = cs::parameterIndex (key.toStdString());
        if (index < 0)
            return refuse (where + "no parameter has the ID " + shown (key).quoted ('\''));
        const auto& row = cs::parameterTable[index];
        if (lineOf[(size_t) index] != 0)
            return refuse (where + key + " is given twice (first on line " + juce::String (lineOf[(size_t) index]) + ")");
        const auto value = readNumber (valueText);
        if (! value)
            return refuse (where + key + " = " + shown (valueText) + " is not a number");
        if (const auto problem = valueProblem (row, *value); problem.isNotEmpty())
            return refuse (where + key + " = " + shown (valueText) + " " + problem);
        lineOf[(size_t) index] = n;
        // Kept in the file's order, under the table's ID. Parameters the file leaves out are not
        // added.
        reading.values.push_back ({ row.id, (float) *value });
    }
    // Reached with a file of blank lines and comments. The format line alone is enough for a good
    // reading with no values.
    if (! sawFormat)
        return refuse ("it is not a TAMSEL Vuvezed preset");
    return reading;
}

} // namespace presets
