#include "ParameterTable.h"
#include "PresetFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Feeds arbitrary bytes to the user preset reader, as a damaged, hand-edited
// or hostile file would. Besides crashes and sanitizer reports, it fails when
// a reading that is used holds an ID no parameter has, an ID twice, or a value
// the parameter cannot take, and when the values written out again do not
// read back as the same values to the bit.
namespace
{
[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "preset_fuzzer: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

void checkValues (const std::vector<presets::Value>& values)
{
    std::vector<bool> seen ((size_t) cs::numParameters, false);
    for (const auto& v : values)
    {
        const int index = cs::parameterIndex (v.id.toStdString());
        if (index < 0)
            fail ("an unknown ID was read:", v.id);
        if (seen[(size_t) index])
            fail ("an ID was read twice:", v.id);
        seen[(size_t) index] = true;
        const auto& row = cs::parameterTable[index];
        if (! std::isfinite (v.value))
            fail ("a value that is not finite was read for", v.id);
        if (v.value < row.start || v.value > row.end)
            fail ("a value outside its range was read for", v.id + " = " + juce::String (v.value));
        if (row.kind != cs::ParameterKind::real && v.value != std::floor (v.value))
            fail ("a switch or choice between its steps was read for", v.id + " = " + juce::String (v.value));
    }
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto reading = presets::readPresetFile (data, size);
    if (! reading.ok())
    {
        // A file is used whole or not at all.
        if (! reading.values.empty())
            fail ("a refused file kept values");
        return 0;
    }
    checkValues (reading.values);

    // Comments as the processor writes them, so that the padded form is read back too.
    const auto text = presets::presetFileText (reading.values, [] (const presets::Value& v) { return v.id + " #"; });
    const auto utf8 = text.toStdString();
    const auto again = presets::readPresetFile (utf8.data(), utf8.size());
    if (! again.ok())
        fail ("a written preset does not read back:", again.problem + "\n" + text);
    if (again.values.size() != reading.values.size())
        fail ("a written preset reads back with a different number of values:", text);
    for (size_t k = 0; k < again.values.size(); ++k)
        if (again.values[k].id != reading.values[k].id || ! sameBits (again.values[k].value, reading.values[k].value))
            fail ("a written preset reads back as other values:",
                  reading.values[k].id + " = " + juce::String (reading.values[k].value, 9) + ", then "
                      + again.values[k].id + " = " + juce::String (again.values[k].value, 9));
    return 0;
}
