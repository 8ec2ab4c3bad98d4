#include "ParameterSettings.h"

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "IdSuggestions.h"
#include "ParameterTable.h"
#include "ValueReading.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// Text in the parameter's own units ("+30 dB" for a gain, "150%" for the mix)
// as the number it says, before any desk's limits; nothing for other texts.
std::optional<float> inOwnUnits (const juce::RangedAudioParameter& param, const juce::String& text)
{
    const auto label = param.getLabel();
    if (label == "dB")
        return valuetext::readDb (text);
    if (label == "%")
        return valuetext::readPercent (text);
    return std::nullopt;
}

juce::String rangeText (const juce::RangedAudioParameter& param)
{
    const auto& range = param.getNormalisableRange();
    auto label = param.getLabel();
    // Times carry their unit in their text rather than a label.
    for (const auto& row : cs::parameterTable)
        if (param.getParameterID() == row.id && row.text == cs::ValueText::milliseconds)
            label = "ms";
    return juce::String (range.start, 0) + " .. " + juce::String (range.end, 0)
           + (label.isEmpty() || label == "%" ? label : " " + label);
}

bool parseNumber (const juce::String& text, float& value)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (parsed))
        return false;
    value = static_cast<float> (parsed);
    return true;
}
} // namespace

std::optional<float> readParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                                           int desk, juce::String& error)
{
    auto* param = findParameter (processor, id);
    if (param == nullptr)
    {
        error = unknownParameterMessage (id, parameterIds (processor));
        return std::nullopt;
    }
    const auto& range = param->getNormalisableRange();
    auto outsideRange = [&] (float v) { return v < range.start || v > range.end; };
    auto* console = dynamic_cast<ConsoleProcessor*> (&processor);
    // What the parameter shows on that desk; the parameter's own text when it is the desk in use.
    const bool deskInUse = console == nullptr || console->currentDesk.load() == desk;
    auto shownText = [&] (float plain)
    {
        return deskInUse ? param->getText (param->convertTo0to1 (plain), 100) : ConsoleProcessor::valueText (id, desk, plain);
    };

    // A bare number keeps its meaning, the plain value; text with a unit or a
    // word is read as the desk shows it ("2 kHz", "Off", "4:1").
    float value = 0.0f;
    if (! parseNumber (text, value))
    {
        // The range does not depend on how the value is written: "+30 dB" is
        // refused as 30 is. Within it the desk applies its own limits, as it
        // does for text typed in a host.
        if (const auto own = inOwnUnits (*param, text); own && outsideRange (*own))
        {
            error = "value " + text + " for '" + id + "' is outside its range " + rangeText (*param);
            return std::nullopt;
        }
        const auto read = console != nullptr ? ConsoleProcessor::readValueText (id, desk, text) : std::nullopt;
        if (! read)
        {
            if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            {
                error = "'" + id + "' is a switch: give 0/1, on/off or true/false, not '" + text + "'";
                return std::nullopt;
            }
            error = "cannot read '" + text + "' for '" + id + "' on " + cs::desk (desk).name;
            // A control the desk lacks shows a word that no value reads back from.
            const auto shown = deskInUse ? param->getCurrentValueAsText()
                                         : shownText (range.convertFrom0to1 (param->getValue()));
            if (console != nullptr && ! ConsoleProcessor::readValueText (id, desk, shown))
                error << ": that desk has no knob for " << param->getName (100) << " (it shows '" << shown
                      << "'); a plain number still sets the value the other desks use";
            else
                error << " (give a number in its own units or a value as --list-params shows it)";
            return std::nullopt;
        }
        value = *read;
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr && value != 0.0f && value != 1.0f)
    {
        error = "'" + id + "' is a switch: give 0/1, on/off or true/false, not '" + text + "'";
        return std::nullopt;
    }

    if (outsideRange (value))
    {
        error = "value " + text + " for '" + id + "' is outside its range " + rangeText (*param);
        // A knob position given as what the knob shows: say how to write that.
        const bool position = dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr && range.start == 0.0f
                              && range.end == 1.0f;
        if (console != nullptr && position)
            if (const auto read = ConsoleProcessor::readValueText (id, desk, text))
                error << " (a knob position; as the desk shows it: " << id << "=\"" << shownText (*read) << "\")";
        return std::nullopt;
    }
    return value;
}

bool applyParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                            juce::String& error)
{
    auto* console = dynamic_cast<ConsoleProcessor*> (&processor);
    const int desk = console != nullptr ? console->currentDesk.load() : 0;
    const auto value = readParameterSetting (processor, id, text, desk, error);
    if (! value)
        return false;
    auto* param = findParameter (processor, id);
    param->setValueNotifyingHost (param->convertTo0to1 (*value));
    return true;
}

int parameterIndex (juce::AudioProcessor& processor, const juce::String& id)
{
    const auto& params = processor.getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]))
            if (ranged->getParameterID() == id)
                return i;
    return -1;
}

juce::StringArray parameterIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    return ids;
}
